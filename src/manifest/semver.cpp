// Semantic Versioning 2.0.0 (https://semver.org/), its grammar followed rule by rule.

#include "manifest/semver.h"

#include <limits>

namespace corvela::manifest {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_identifier_char(char c) { return is_digit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-'; }

std::unexpected<std::string> fail(std::string_view text, std::string_view cause) {
  return std::unexpected("versión \"" + std::string(text) + "\" no válida: " + std::string(cause));
}

// <numeric identifier>: "0" or a digit 1-9 followed by digits, within 64 bits.
std::expected<std::uint64_t, std::string> parse_number(std::string_view part, std::string_view text,
                                                       std::string_view what) {
  if (part.empty()) return fail(text, "falta " + std::string(what));
  std::uint64_t value = 0;
  for (char c : part) {
    if (!is_digit(c)) return fail(text, std::string(what) + " no es un número");
    const auto digit = static_cast<std::uint64_t>(c - '0');
    if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10)
      return fail(text, std::string(what) + " demasiado grande");
    value = value * 10 + digit;
  }
  if (part.size() > 1 && part.front() == '0') return fail(text, std::string(what) + " con ceros a la izquierda");
  return value;
}

// Dot-separated, non-empty identifiers of [0-9A-Za-z-]; pre-release numeric identifiers take no leading zero.
std::expected<void, std::string> check_identifiers(std::string_view part, std::string_view text, bool pre_release) {
  const std::string_view what = pre_release ? "la versión previa" : "los metadatos de compilación";
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = part.find('.', start);
    const std::string_view id =
        part.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    if (id.empty()) return fail(text, "identificador vacío en " + std::string(what));
    bool numeric = true;
    for (char c : id) {
      if (!is_identifier_char(c)) return fail(text, "carácter no permitido en " + std::string(what));
      numeric = numeric && is_digit(c);
    }
    if (pre_release && numeric && id.size() > 1 && id.front() == '0')
      return fail(text, "número con ceros a la izquierda en " + std::string(what));
    if (dot == std::string_view::npos) return {};
    start = dot + 1;
  }
}

}  // namespace

std::expected<SemVer, std::string> parse_semver(std::string_view text) {
  std::string_view rest = text;
  std::string_view build;
  if (const auto plus = rest.find('+'); plus != std::string_view::npos) {
    build = rest.substr(plus + 1);
    rest = rest.substr(0, plus);
    if (auto ok = check_identifiers(build, text, false); !ok) return std::unexpected(ok.error());
  }
  std::string_view pre;
  if (const auto dash = rest.find('-'); dash != std::string_view::npos) {
    pre = rest.substr(dash + 1);
    rest = rest.substr(0, dash);
    if (auto ok = check_identifiers(pre, text, true); !ok) return std::unexpected(ok.error());
  }

  const auto dot1 = rest.find('.');
  const auto dot2 = dot1 == std::string_view::npos ? dot1 : rest.find('.', dot1 + 1);
  if (dot1 == std::string_view::npos) return fail(text, "faltan la versión menor y la de parche");
  if (dot2 == std::string_view::npos) return fail(text, "falta la versión de parche");

  auto major = parse_number(rest.substr(0, dot1), text, "la versión mayor");
  if (!major) return std::unexpected(major.error());
  auto minor = parse_number(rest.substr(dot1 + 1, dot2 - dot1 - 1), text, "la versión menor");
  if (!minor) return std::unexpected(minor.error());
  auto patch = parse_number(rest.substr(dot2 + 1), text, "la versión de parche");
  if (!patch) return std::unexpected(patch.error());

  return SemVer{*major, *minor, *patch, std::string(pre), std::string(build)};
}

}  // namespace corvela::manifest
