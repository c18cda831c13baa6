#pragma once
// UTF-8 and UTF-16 at the edge of the Win32 calls, and the system's description of an error number.

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

namespace corvela::platform::win32 {

inline std::wstring to_wide(std::string_view text) {
  if (text.empty()) return {};
  const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size);
  return out;
}

// Unpaired surrogates become U+FFFD.
inline std::string to_utf8(std::wstring_view text) {
  if (text.empty()) return {};
  const int size =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr, nullptr);
  return out;
}

// Nothing when the text is not valid UTF-16.
inline std::optional<std::string> to_utf8_strict(std::wstring_view text) {
  if (text.empty()) return std::string();
  const int size = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()),
                                       nullptr, 0, nullptr, nullptr);
  if (size <= 0) return std::nullopt;
  std::string out(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()), out.data(), size,
                      nullptr, nullptr);
  return out;
}

// Which language the system's message is asked in. English keeps a text predictable where the caller's
// contract says so; it falls back to the system's language where English messages are not installed.
enum class ErrorLanguage { System, English };

// "<the system's message> (os error <n>)", the way the standard library writes a system error.
inline std::string describe_error(DWORD code, ErrorLanguage language = ErrorLanguage::System) {
  constexpr DWORD flags = FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
  wchar_t* buffer = nullptr;
  DWORD length = 0;
  if (language == ErrorLanguage::English) {
    length = FormatMessageW(flags, nullptr, code, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US),
                            reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  }
  if (length == 0) {
    length = FormatMessageW(flags, nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  }
  std::wstring text = length != 0 && buffer != nullptr ? std::wstring(buffer, length) : std::wstring(L"Unknown error");
  if (buffer != nullptr) LocalFree(buffer);
  while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ')) text.pop_back();
  return to_utf8(text) + " (os error " + std::to_string(code) + ")";
}

}  // namespace corvela::platform::win32
