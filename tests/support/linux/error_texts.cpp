#include "support/error_texts.h"

namespace corvela::test {

std::string connection_refused_text() { return "Connection refused (os error 111)"; }              // ECONNREFUSED
std::string send_timed_out_text() { return "Connection timed out (os error 110)"; }                // ETIMEDOUT
bool is_reset_write_text(const std::string& text) { return text == "Broken pipe (os error 32)"; }  // EPIPE

}  // namespace corvela::test
