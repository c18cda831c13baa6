#include "support/error_texts.h"

namespace corvela::test {

std::string connection_refused_text() { return "Connection refused (os error 111)"; }              // ECONNREFUSED
std::string send_timed_out_text() { return "Connection timed out (os error 110)"; }                // ETIMEDOUT
std::string network_unreachable_text() { return "Network is unreachable (os error 101)"; }         // ENETUNREACH
std::string no_name_server_text() { return "Temporary failure in name resolution"; }               // EAI_AGAIN
bool is_reset_write_text(const std::string& text) { return text == "Broken pipe (os error 32)"; }  // EPIPE

}  // namespace corvela::test
