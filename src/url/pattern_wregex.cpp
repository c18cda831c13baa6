// GCC 12 reports std::function members of libstdc++'s regex automaton as maybe uninitialized
// when the code is instrumented by the sanitizers, a false positive; this file builds std::wregex.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include "url/pattern_wregex.h"

#include <iterator>
#include <regex>

#include "text/utf8.h"

namespace corvela::url::pattern {

struct CompiledRegex {
  std::wregex regex;
};

namespace {

struct StepBudgetExceeded {};

// The budget of the match running on this thread, for the iterators the engine makes from nothing;
// null outside a match.
thread_local std::size_t* current_budget = nullptr;

// The subject iterator handed to std::regex_match, and the engine's measure of effort. Each step
// of its search does something with an iterator (reads the input, compares a position with the
// ends, copies one into a group or a repetition record; a lookahead also makes a record per state
// of the automaton), save for taking one branch of an alternation, and alternations cannot loop
// on their own. So every operation on an iterator is one step, also in the repeated empty groups
// that never read the input, and once the budget is spent the match stops. Each iterator carries
// the budget; only one made from nothing finds it through the thread (that is slower).
class BudgetIterator {
 public:
  using iterator_category = std::bidirectional_iterator_tag;
  using value_type = wchar_t;
  using difference_type = std::ptrdiff_t;
  using pointer = const wchar_t*;
  using reference = const wchar_t&;

  BudgetIterator() : budget_(current_budget) { spend(); }
  BudgetIterator(const wchar_t* position, std::size_t* budget) : position_(position), budget_(budget) {}
  BudgetIterator(const BudgetIterator& other) : position_(other.position_), budget_(other.budget_) { spend(); }
  BudgetIterator& operator=(const BudgetIterator& other) {
    position_ = other.position_;
    if (other.budget_ != nullptr) budget_ = other.budget_;
    spend();
    return *this;
  }
  ~BudgetIterator() = default;

  reference operator*() const {
    spend();
    return *position_;
  }
  BudgetIterator& operator++() {
    spend();
    ++position_;
    return *this;
  }
  BudgetIterator operator++(int) {
    BudgetIterator old = *this;
    ++*this;
    return old;
  }
  BudgetIterator& operator--() {
    spend();
    --position_;
    return *this;
  }
  BudgetIterator operator--(int) {
    BudgetIterator old = *this;
    --*this;
    return old;
  }
  bool operator==(const BudgetIterator& other) const {
    (budget_ != nullptr ? *this : other).spend();
    return position_ == other.position_;
  }
  const wchar_t* base() const { return position_; }

 private:
  void spend() const {
    if (budget_ == nullptr) return;  // made outside a match
    if (*budget_ == 0) throw StepBudgetExceeded{};
    --*budget_;
  }

  const wchar_t* position_ = nullptr;
  std::size_t* budget_ = nullptr;
};

// Lends the budget to the iterators for the length of one match.
class BudgetScope {
 public:
  explicit BudgetScope(std::size_t& budget) { current_budget = &budget; }
  BudgetScope(const BudgetScope&) = delete;
  BudgetScope& operator=(const BudgetScope&) = delete;
  ~BudgetScope() { current_budget = nullptr; }
};

}  // namespace

wchar_t to_regex_unit(char32_t c) {
  if constexpr (sizeof(wchar_t) < 4) {
    // 16-bit wchar_t (Windows): code points past the BMP all stand for U+FFFD, in the pattern and
    // in the input alike.
    if (c > 0xFFFF) return static_cast<wchar_t>(text::kReplacementCharacter);
  }
  return static_cast<wchar_t>(c);
}

std::expected<std::shared_ptr<const CompiledRegex>, std::string> compile_regex(const std::wstring& expression,
                                                                               std::size_t capture_groups) {
  if (expression.size() > kMaxRegexLength) return std::unexpected("la expresión regular del patrón es demasiado larga");
  std::shared_ptr<const CompiledRegex> compiled;
  try {
    compiled =
        std::make_shared<const CompiledRegex>(CompiledRegex{std::wregex(expression, std::regex_constants::ECMAScript)});
  } catch (const std::regex_error&) {
    return std::unexpected("la expresión regular del patrón no es válida o es demasiado compleja");
  }
  if (compiled->regex.mark_count() != capture_groups) {
    return std::unexpected("la expresión regular del patrón no es válida");
  }
  return compiled;
}

bool regex_match(const CompiledRegex& regex, std::u32string_view subject, GroupSpans* groups, RegexBudget& budget) {
  if (subject.size() > kMaxRegexInput) return false;
  std::wstring units;
  units.reserve(subject.size());
  for (const char32_t c : subject) units.push_back(to_regex_unit(c));
  const BudgetIterator first(units.data(), &budget.steps_left);
  const BudgetIterator last(units.data() + units.size(), &budget.steps_left);
  std::match_results<BudgetIterator> m;
  try {
    const BudgetScope scope(budget.steps_left);
    if (!std::regex_match(first, last, m, regex.regex)) return false;
  } catch (const StepBudgetExceeded&) {
    return false;
  }
  if (groups == nullptr) return true;
  groups->reserve(regex.regex.mark_count());
  for (std::size_t i = 1; i <= regex.regex.mark_count() && i < m.size(); ++i) {
    if (!m[i].matched) {
      groups->emplace_back(std::nullopt);
      continue;
    }
    groups->emplace_back(std::pair{static_cast<std::size_t>(m[i].first.base() - units.data()),
                                   static_cast<std::size_t>(m[i].second.base() - units.data())});
  }
  return true;
}

}  // namespace corvela::url::pattern
