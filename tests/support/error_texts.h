#pragma once
// The system's texts for the socket failures the tests provoke, as the socket layer writes them: one set per
// system (linux/error_texts.cpp, windows/error_texts.cpp).

#include <string>

namespace corvela::test {

std::string connection_refused_text();   // a connect to a port nothing listens on
std::string send_timed_out_text();       // a send that outlasts its time-out
std::string network_unreachable_text();  // a connect with no route to the host
std::string no_name_server_text();       // a name look-up with no name server to ask
// A send into a connection the peer has reset.
bool is_reset_write_text(const std::string& text);

}  // namespace corvela::test
