#include "url/host.h"

#include <unicode/uchar.h>
#include <unicode/uidna.h>
#include <unicode/utypes.h>

#include <cstddef>
#include <vector>

#include "text/utf8.h"
#include "url/percent_encode.h"

namespace corvela::url {
namespace {

bool is_ascii(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Where the IDNA mapping table of UTS #46 now differs from the one in ICU 72, for code points ICU 72
// knows: Default_Ignorable characters that were disallowed are ignored, capital letters whose
// small form came after IDNA2003 map to it (U+1E9E to "ß" rather than "ss"), and the five CJK
// compatibility ideographs of Corrigendum #4 map to their corrected forms. A mapping is done
// before ICU's own; the replacement is valid, so ICU leaves it as it is. (U+1806 MONGOLIAN TODO
// SOFT HYPHEN, now valid, cannot be added from outside and stays refused.)
struct IdnaMappingUpdate {
  char32_t first, last;
  char32_t mapped_first;  // `first` maps to this, the next to the next...; 0: ignored
};

constexpr IdnaMappingUpdate kIdnaMappingUpdates[] = {
    {0x04C0, 0x04C0, 0x04CF},   {0x10A0, 0x10C5, 0x2D00},   {0x115F, 0x1160, 0},        {0x17B4, 0x17B5, 0},
    {0x180E, 0x180E, 0},        {0x1E9E, 0x1E9E, 0x00DF},   {0x2061, 0x2063, 0},        {0x206A, 0x206F, 0},
    {0x2132, 0x2132, 0x214E},   {0x2183, 0x2183, 0x2184},   {0x3164, 0x3164, 0},        {0xFFA0, 0xFFA0, 0},
    {0x1D173, 0x1D17A, 0},      {0x2F868, 0x2F868, 0x36FC}, {0x2F874, 0x2F874, 0x5F53}, {0x2F91F, 0x2F91F, 0x243AB},
    {0x2F95F, 0x2F95F, 0x7AEE}, {0x2F9BF, 0x2F9BF, 0x45D7},
};

const IdnaMappingUpdate* idna_mapping_update(char32_t c) {
  if (c < kIdnaMappingUpdates[0].first) return nullptr;
  for (const IdnaMappingUpdate& update : kIdnaMappingUpdates) {
    if (c >= update.first && c <= update.last) return &update;
  }
  return nullptr;
}

// Whether `domain` may hold a code point of the table: every one of them is U+04C0 or above, whose
// UTF-8 form starts with a byte of 0xD3 or more. Most domains have none and go to ICU as they are.
bool may_need_newer_idna_mappings(std::string_view domain) {
  for (const char c : domain) {
    if (static_cast<unsigned char>(c) >= 0xD3) return true;
  }
  return false;
}

// `domain` (valid UTF-8) with the updated mappings applied.
std::string with_newer_idna_mappings(std::string_view domain) {
  std::string out;
  out.reserve(domain.size());
  for (std::size_t i = 0; i < domain.size();) {
    const text::Utf8Sequence sequence = text::decode_utf8(domain, i);
    const IdnaMappingUpdate* update = sequence.valid ? idna_mapping_update(sequence.code_point) : nullptr;
    if (update == nullptr) {
      out.append(domain.substr(i, sequence.length));
    } else if (update->mapped_first != 0) {
      text::append_utf8(out, update->mapped_first + (sequence.code_point - update->first));
    }
    i += sequence.length;
  }
  return out;
}

// UTS #46 with the URL Standard's options: CheckHyphens, UseSTD3ASCIIRules and VerifyDnsLength
// off; CheckBidi and CheckJoiners on; nontransitional processing. ICU reports hyphen and length
// findings as errors regardless, so those bits are ignored below.
const UIDNA* uts46() {
  static const UIDNA* const instance = [] {
    UErrorCode status = U_ZERO_ERROR;
    const UIDNA* idna = uidna_openUTS46(
        UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ | UIDNA_NONTRANSITIONAL_TO_ASCII | UIDNA_NONTRANSITIONAL_TO_UNICODE,
        &status);
    return U_SUCCESS(status) ? idna : nullptr;
  }();
  return instance;
}

constexpr std::uint32_t kIgnoredIdnaErrors = UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG |
                                             UIDNA_ERROR_DOMAIN_NAME_TOO_LONG | UIDNA_ERROR_LEADING_HYPHEN |
                                             UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;

std::optional<std::string> icu_to_ascii(std::string_view domain) {
  const UIDNA* idna = uts46();
  if (idna == nullptr || domain.size() > static_cast<std::size_t>(INT32_MAX / 4)) return std::nullopt;
  std::string out(domain.size() * 2 + 64, '\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    UErrorCode status = U_ZERO_ERROR;
    UIDNAInfo info = UIDNA_INFO_INITIALIZER;
    const int32_t length = uidna_nameToASCII_UTF8(idna, domain.data(), static_cast<int32_t>(domain.size()), out.data(),
                                                  static_cast<int32_t>(out.size()), &info, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR && attempt == 0) {
      out.assign(static_cast<std::size_t>(length) + 1, '\0');
      continue;
    }
    // U_INPUT_TOO_LONG_ERROR: ICU does not Punycode-encode labels of more than 1000 code points.
    if (U_FAILURE(status)) return std::nullopt;
    if ((info.errors & ~kIgnoredIdnaErrors) != 0) return std::nullopt;
    out.resize(static_cast<std::size_t>(length));
    return out;
  }
  return std::nullopt;
}

// Whether the Unicode form of `labels` has a right-to-left character (Bidi class R, AL or AN),
// which makes the whole domain a Bidi domain name whose every label the Bidi rule checks.
bool has_rtl_label(std::string_view labels) {
  const UIDNA* idna = uts46();
  if (idna == nullptr || labels.empty()) return false;
  std::string unicode(labels.size() * 4 + 64, '\0');
  UErrorCode status = U_ZERO_ERROR;
  UIDNAInfo info = UIDNA_INFO_INITIALIZER;
  const int32_t length = uidna_nameToUnicodeUTF8(idna, labels.data(), static_cast<int32_t>(labels.size()),
                                                 unicode.data(), static_cast<int32_t>(unicode.size()), &info, &status);
  if (U_FAILURE(status)) return false;
  const std::string_view decoded(unicode.data(), static_cast<std::size_t>(length));
  for (std::size_t i = 0; i < decoded.size();) {
    const text::Utf8Sequence sequence = text::decode_utf8(decoded, i);
    i += sequence.length;
    if (!sequence.valid) continue;
    const UCharDirection direction = u_charDirection(static_cast<UChar32>(sequence.code_point));
    if (direction == U_RIGHT_TO_LEFT || direction == U_RIGHT_TO_LEFT_ARABIC || direction == U_ARABIC_NUMBER) {
      return true;
    }
  }
  return false;
}

// Length of the label separator at domain[i] (".", or one that UTS #46 maps to it:
// U+3002, U+FF0E, U+FF61), or 0.
std::size_t separator_length(std::string_view domain, std::size_t i) {
  if (domain[i] == '.') return 1;
  const std::string_view rest = domain.substr(i);
  if (rest.starts_with("\xE3\x80\x82") || rest.starts_with("\xEF\xBC\x8E") || rest.starts_with("\xEF\xBD\xA1")) {
    return 3;
  }
  return 0;
}

// Up to this size the whole domain goes to ICU in one call.
constexpr std::size_t kWholeDomainLimit = 64 * 1024;
constexpr std::size_t kChunkSize = 4 * 1024;

// ICU rewrites a domain in place label by label, so its time grows with the square of the
// number of labels it Punycode-encodes. A long domain is therefore converted in runs of whole
// labels. Every UTS #46 check is per label except the Bidi rule, which applies to every label as
// soon as any label is right-to-left: then each run gets a right-to-left label (Hebrew alef)
// appended, so ICU checks its labels as it would in the whole domain, and that label's output is
// dropped again.
std::optional<std::string> uts46_to_ascii(std::string_view domain) {
  if (domain.size() <= kWholeDomainLimit) return icu_to_ascii(domain);

  std::vector<std::string_view> runs;
  std::size_t start = 0;
  for (std::size_t i = 0; i < domain.size();) {
    const std::size_t separator = separator_length(domain, i);
    if (separator != 0 && i - start >= kChunkSize) {
      runs.push_back(domain.substr(start, i - start));
      start = i + separator;
    }
    i += separator != 0 ? separator : 1;
  }
  runs.push_back(domain.substr(start));

  bool bidi_domain = false;
  for (const std::string_view run : runs) {
    if (has_rtl_label(run)) {
      bidi_domain = true;
      break;
    }
  }
  static constexpr std::string_view kRtlLabel = ".\xD7\x90";
  static constexpr std::string_view kRtlLabelAscii = ".xn--4db";
  std::string result;
  result.reserve(domain.size());
  for (std::size_t r = 0; r < runs.size(); ++r) {
    if (r > 0) result += '.';
    if (runs[r].empty()) continue;
    std::optional<std::string> converted;
    if (bidi_domain) {
      converted = icu_to_ascii(std::string(runs[r]) + std::string(kRtlLabel));
      if (!converted || !converted->ends_with(kRtlLabelAscii)) return std::nullopt;
      converted->resize(converted->size() - kRtlLabelAscii.size());
    } else {
      converted = icu_to_ascii(runs[r]);
      if (!converted) return std::nullopt;
    }
    result += *converted;
  }
  return result;
}

}  // namespace

bool is_forbidden_host_code_point(unsigned char c) {
  switch (c) {
    case 0x00:
    case '\t':
    case '\n':
    case '\r':
    case ' ':
    case '#':
    case '/':
    case ':':
    case '<':
    case '>':
    case '?':
    case '@':
    case '[':
    case '\\':
    case ']':
    case '^':
    case '|':
      return true;
    default:
      return false;
  }
}

bool is_forbidden_domain_code_point(unsigned char c) {
  return is_forbidden_host_code_point(c) || c <= 0x1F || c == '%' || c == 0x7F;
}

std::optional<std::string> domain_to_ascii(std::string_view domain) {
  std::string result;
  if (is_ascii(domain)) {
    // The URL Standard only lowercases a domain that is all ASCII, labels beginning with "xn--"
    // included (so "xn--a" stays as it is); UTS #46 sees the other domains only.
    result.assign(domain);
    for (char& c : result) c = ascii_lower(c);
  } else {
    auto converted = may_need_newer_idna_mappings(domain) ? uts46_to_ascii(with_newer_idna_mappings(domain))
                                                          : uts46_to_ascii(domain);
    if (!converted) return std::nullopt;
    result = std::move(*converted);
  }
  if (result.empty()) return std::nullopt;
  for (const char c : result) {
    if (is_forbidden_domain_code_point(static_cast<unsigned char>(c))) return std::nullopt;
  }
  return result;
}

std::optional<std::string> parse_opaque_host(std::string_view input) {
  for (const char c : input) {
    if (is_forbidden_host_code_point(static_cast<unsigned char>(c))) return std::nullopt;
  }
  return percent_encode(input, EncodeSet::C0Control);
}

std::optional<std::string> parse_host(std::string_view input, bool is_opaque) {
  if (!input.empty() && input.front() == '[') {
    if (input.size() < 2 || input.back() != ']') return std::nullopt;
    const auto address = parse_ipv6(input.substr(1, input.size() - 2));
    if (!address) return std::nullopt;
    std::string host = "[";
    return host.append(serialize_ipv6(*address)).append("]");
  }
  if (is_opaque) return parse_opaque_host(input);
  if (input.empty()) return std::nullopt;

  std::string domain = input.find('%') == std::string_view::npos ? std::string(input) : percent_decode(input);
  if (!text::is_valid_utf8(domain)) domain = text::utf8_lossy(domain);
  auto ascii_domain = domain_to_ascii(domain);
  if (!ascii_domain) return std::nullopt;
  if (ends_in_a_number(*ascii_domain)) {
    const auto address = parse_ipv4(*ascii_domain);
    if (!address) return std::nullopt;
    return serialize_ipv4(*address);
  }
  return ascii_domain;
}

}  // namespace corvela::url
