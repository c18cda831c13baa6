#include "support/error_texts.h"

#include <winsock2.h>

#include <windows.h>

namespace corvela::test {

namespace {

// The system's own message for the number (its texts differ between Windows releases and Wine), then the
// number the layer must have reported.
std::string system_text(DWORD code) {
  wchar_t* buffer = nullptr;
  const DWORD length =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring text = length != 0 ? std::wstring(buffer, length) : L"Unknown error";
  if (buffer != nullptr) LocalFree(buffer);
  while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ')) text.pop_back();
  std::string utf8(static_cast<std::size_t>(WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                                                nullptr, 0, nullptr, nullptr)),
                   '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(),
                      static_cast<int>(utf8.size()), nullptr, nullptr);
  return utf8 + " (os error " + std::to_string(code) + ")";
}

}  // namespace

std::string connection_refused_text() { return system_text(WSAECONNREFUSED); }
std::string send_timed_out_text() { return system_text(WSAETIMEDOUT); }
std::string network_unreachable_text() { return system_text(WSAENETUNREACH); }
std::string no_name_server_text() { return system_text(WSATRY_AGAIN); }  // EAI_AGAIN
// Windows reports the reset or the abort it causes; Wine, whose send waits under SO_SNDTIMEO, reports the
// reset as that wait's time-out.
bool is_reset_write_text(const std::string& text) {
  return text == system_text(WSAECONNRESET) || text == system_text(WSAECONNABORTED) ||
         text == system_text(WSAETIMEDOUT);
}

}  // namespace corvela::test
