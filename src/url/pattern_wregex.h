// The regular-expression engine of the URL pattern matcher: std::wregex (ECMAScript grammar) behind
// one small face. The translator of url/pattern_regexp.h writes expressions in its syntax; this
// compiles them and runs them over code points. std::wregex's matcher recurses for every input code
// point (about 1 KiB of stack each, 4 KiB under AddressSanitizer) and backtracks without bound, so:
//  - an input longer than kMaxRegexInput code points does not match (512 KiB of stack at most,
//    within the 1 MiB main-thread stack of Windows);
//  - the matches of one test or exec (up to eight components) share a budget of kRegexStepBudget
//    steps, every step of the engine's search counted; a match that finds the budget spent does
//    not match. Spending it all takes about 3 ms of one core of the development machine in the
//    worst case found (a class of 1200 ranges tried at every step of repeated alternatives), well
//    under 1 ms for most expressions (bench_url, BM_OverBudget*). The conformance cases take at
//    most 4200 steps, and the host's own grants never reach the engine;
//  - an expression longer than kMaxRegexLength code units is refused when the pattern is built
//    (the std::regex compiler recurses once per term).
#pragma once

#include <cstddef>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace corvela::url::pattern {

inline constexpr std::size_t kMaxRegexInput = 512;
inline constexpr std::size_t kRegexStepBudget = 100'000;
inline constexpr std::size_t kMaxRegexLength = 4096;

// The steps left to the matches of one test or exec.
struct RegexBudget {
  std::size_t steps_left = kRegexStepBudget;
};

// The code unit that stands for code point `c` in a std::wregex subject or pattern.
wchar_t to_regex_unit(char32_t c);

struct CompiledRegex;  // a std::wregex

// The expression compiled, or the reason it cannot be: too long, refused by std::wregex, or with
// another number of capture groups than `capture_groups`.
std::expected<std::shared_ptr<const CompiledRegex>, std::string> compile_regex(const std::wstring& expression,
                                                                               std::size_t capture_groups);

// Where each capture group matched in the subject (code point offsets, begin and end); nullopt for
// a group that took no part.
using GroupSpans = std::vector<std::optional<std::pair<std::size_t, std::size_t>>>;

// Whether `regex` matches the whole of `subject`; on a match, fills `groups` when it is given.
// An input past kMaxRegexInput is no match, and so is a match that spends all of `budget`.
bool regex_match(const CompiledRegex& regex, std::u32string_view subject, GroupSpans* groups, RegexBudget& budget);

}  // namespace corvela::url::pattern
