#include "support/error_texts.h"

namespace corvela::test {

std::string connection_refused_text() { return "Connection refused (os error 111)"; }  // ECONNREFUSED
std::string send_timed_out_text() { return "Connection timed out (os error 110)"; }    // ETIMEDOUT
std::string reset_write_text() { return "Broken pipe (os error 32)"; }                 // EPIPE

}  // namespace corvela::test
