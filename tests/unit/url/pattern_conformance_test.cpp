// The web-platform-tests URL pattern conformance data (urlpatterntestdata.json), used as it stands
// and checked the way the web-platform-tests harness checks it: construction errors, the component
// pattern strings (with the harness's defaults for components a case leaves out), test() and
// exec() with every group.

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "url/pattern.h"

namespace corvela::url {
namespace {

using nlohmann::json;

// The file holds lone UTF-16 surrogates ("\ud83d ") on purpose: a browser turns them into U+FFFD
// when the string reaches URLPattern (USVString conversion). The JSON reader refuses them, so they
// are replaced by "\ufffd" here, which is what the browser does.
std::string replace_lone_surrogates(const std::string& text) {
  const auto hex_at = [&](std::size_t i) -> std::optional<unsigned> {
    if (i + 6 > text.size() || text[i] != '\\' || text[i + 1] != 'u') return std::nullopt;
    unsigned value = 0;
    for (std::size_t k = i + 2; k < i + 6; ++k) {
      const char c = text[k];
      if (std::isxdigit(static_cast<unsigned char>(c)) == 0) return std::nullopt;
      // Setting bit 0x20 folds A-F to a-f: 'D' (0x44) becomes 'd' (0x64), and 0x64 - 0x61 + 10 is
      // 13.
      value = value * 16 +
              static_cast<unsigned>(std::isdigit(static_cast<unsigned char>(c)) != 0 ? c - '0' : (c | 0x20) - 'a' + 10);
    }
    return value;
  };
  std::string out;
  out.reserve(text.size());
  // Escapes are looked at inside string literals only; everything between them is copied as it is.
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (!in_string) {
      if (c == '"') in_string = true;
      out += c;
      continue;
    }
    // This quote really ends the string: an escaped one is copied together with its backslash
    // further down and does not get here.
    if (c == '"') {
      in_string = false;
      out += c;
      continue;
    }
    if (c != '\\') {
      out += c;
      continue;
    }
    const auto unit = hex_at(i);
    if (!unit) {  // another escape: copy it whole so that "\\u" is not misread
      out += text.substr(i, 2);
      ++i;
      continue;
    }
    const bool lead = *unit >= 0xD800 && *unit <= 0xDBFF;
    const bool trail = *unit >= 0xDC00 && *unit <= 0xDFFF;
    if (lead) {
      const auto next = hex_at(i + 6);
      if (next && *next >= 0xDC00 && *next <= 0xDFFF) {
        out += text.substr(i, 12);
        i += 11;
        continue;
      }
    }
    out += (lead || trail) ? std::string("\\ufffd") : text.substr(i, 6);
    i += 5;
  }
  return out;
}

// Parsing does not throw: a missing or malformed file gives a discarded value, which is not an
// array, so all_cases() returns an empty list.
json load_cases() {
  std::ifstream file(std::string(CORVELA_TEST_DATA_DIR) + "/wpt/urlpatterntestdata.json", std::ios::binary);
  std::stringstream content;
  content << file.rdbuf();
  return json::parse(replace_lone_surrogates(content.str()), nullptr, /*allow_exceptions=*/false);
}

// The index is the position in the file's array, so a failing case can be looked up there.
struct DataCase {
  std::size_t index;
  json data;
};

void PrintTo(const DataCase& c, std::ostream* os) { *os << "case " << c.index << ": " << c.data["pattern"].dump(); }

std::vector<DataCase> all_cases() {
  std::vector<DataCase> cases;
  const json all = load_cases();
  if (!all.is_array()) return cases;
  for (std::size_t i = 0; i < all.size(); ++i) {
    // Entries that are not objects hold no case. They are skipped but still counted in the index.
    if (all[i].is_object()) cases.push_back({i, all[i]});
  }
  return cases;
}

// These names are used as JSON keys and as selectors for component_of and result_of, so the
// spelling has to agree in all three.
const char* const kComponents[] = {"protocol", "username", "password", "hostname",
                                   "port",     "pathname", "search",   "hash"};

// A member that is absent or not a string stays nullopt, while an empty string is kept as a value.
// Patterns, inputs and the expected inputs of exec() all pass through here, so they are compared
// on equal terms.
UrlPatternInit to_init(const json& object) {
  UrlPatternInit init;
  const auto member = [&](const char* key, std::optional<std::string>& out) {
    if (object.contains(key) && object[key].is_string()) out = object[key].get<std::string>();
  };
  member("protocol", init.protocol);
  member("username", init.username);
  member("password", init.password);
  member("hostname", init.hostname);
  member("port", init.port);
  member("pathname", init.pathname);
  member("search", init.search);
  member("hash", init.hash);
  member("baseURL", init.base_url);
  return init;
}

// Falls back to the hash, so a misspelt name would quietly read that component. The reference
// points into the pattern, which must outlive it.
const std::string& component_of(const UrlPattern& p, const std::string& name) {
  if (name == "protocol") return p.protocol();
  if (name == "username") return p.username();
  if (name == "password") return p.password();
  if (name == "hostname") return p.hostname();
  if (name == "port") return p.port();
  if (name == "pathname") return p.pathname();
  if (name == "search") return p.search();
  return p.hash();
}

// Same fallback as component_of: a name that is not listed gives the hash result.
const UrlPatternComponentResult& result_of(const UrlPatternResult& r, const std::string& name) {
  if (name == "protocol") return r.protocol;
  if (name == "username") return r.username;
  if (name == "password") return r.password;
  if (name == "hostname") return r.hostname;
  if (name == "port") return r.port;
  if (name == "pathname") return r.pathname;
  if (name == "search") return r.search;
  return r.hash;
}

// The getters of the URL API that the harness reads from a base URL, minus their separators.
std::optional<std::string> base_component(const std::string& base, const std::string& name);

// Our API takes (string), (string, base), (string, options), (string, base, options), (init) and
// (init, options). The other argument lists of the file ((init, base), (string, options, base))
// cannot be written against it at all; the browser throws for them.
struct Construction {
  // False when no overload takes the argument list. The pattern then keeps its "not built" error,
  // so run_case has to look at this flag first.
  bool expressible = true;
  std::expected<UrlPattern, std::string> pattern = std::unexpected(std::string("not built"));
};

// Picks the overload from the number and JSON types of the arguments. [string, object] becomes a
// pattern with options and no base; [object, string] has no counterpart and is marked as not
// expressible.
Construction construct(const json& args) {
  Construction c;
  const auto options_of = [](const json& o) {
    UrlPatternOptions options;
    // A missing or non-boolean ignoreCase leaves the default of UrlPatternOptions.
    if (o.contains("ignoreCase") && o["ignoreCase"].is_boolean()) options.ignore_case = o["ignoreCase"].get<bool>();
    return options;
  };
  // An empty argument list is built as an empty init.
  if (args.empty()) {
    c.pattern = UrlPattern::create(UrlPatternInit{});
  } else if (args[0].is_object()) {
    if (args.size() == 1)
      c.pattern = UrlPattern::create(to_init(args[0]));
    else if (args.size() == 2 && args[1].is_object())
      c.pattern = UrlPattern::create(to_init(args[0]), options_of(args[1]));
    else
      c.expressible = false;
  } else {
    // What is not an object has to be a string here: get<std::string>() throws on another type.
    const std::string input = args[0].get<std::string>();
    if (args.size() == 1)
      c.pattern = UrlPattern::create(input);
    else if (args.size() == 2 && args[1].is_string())
      c.pattern = UrlPattern::create(input, args[1].get<std::string>());
    else if (args.size() == 2 && args[1].is_object())
      c.pattern = UrlPattern::create(input, std::nullopt, options_of(args[1]));
    else if (args.size() == 3 && args[1].is_string() && args[2].is_object()) {
      c.pattern = UrlPattern::create(input, args[1].get<std::string>(), options_of(args[2]));
    } else {
      c.expressible = false;
    }
  }
  return c;
}

// What the harness expects of one component's pattern string when the case does not say.
std::string default_component(const json& entry, const std::string& component) {
  // The rules below are tried in order, and the first that applies wins: listed as exactly empty,
  // the init's own value, an earlier component given, the base URL, and finally "*".
  const json& args = entry["pattern"];
  std::optional<std::string> base;
  // An empty baseURL does not count as a base. The second argument is used only when it is a
  // string, since it may also be the options object.
  if (!args.empty() && args[0].is_object() && args[0].contains("baseURL") && args[0]["baseURL"].is_string() &&
      !args[0]["baseURL"].get<std::string>().empty()) {
    base = args[0]["baseURL"].get<std::string>();
  } else if (args.size() > 1 && args[1].is_string()) {
    base = args[1].get<std::string>();
  }
  // For each component, those whose presence in the init stops it from taking its value from the
  // base. With pathname and baseURL given, search becomes "*", but hostname still comes from the
  // base. The map needs all eight names, because at() throws on a missing one.
  static const std::map<std::string, std::vector<std::string>> kEarlier = {
      {"protocol", {}},
      {"hostname", {"protocol"}},
      {"port", {"protocol", "hostname"}},
      {"username", {}},
      {"password", {}},
      {"pathname", {"protocol", "hostname", "port"}},
      {"search", {"protocol", "hostname", "port", "pathname"}},
      {"hash", {"protocol", "hostname", "port", "pathname", "search"}},
  };
  if (entry.contains("exactly_empty_components")) {
    for (const auto& name : entry["exactly_empty_components"]) {
      if (name == component) return "";
    }
  }
  if (!args.empty() && args[0].is_object()) {
    const json& init = args[0];
    // An own value that is an empty string falls through to the rules below.
    if (init.contains(component) && init[component].is_string() && !init[component].get<std::string>().empty()) {
      return init[component].get<std::string>();
    }
    for (const auto& earlier : kEarlier.at(component)) {
      // Presence is enough here: unlike the component's own value above, an earlier one counts
      // even when it is empty.
      if (init.contains(earlier)) return "*";
    }
  }
  // User name and password are not taken from the base. A base that does not parse gives nullopt
  // and ends at "*" as well.
  if (base && component != "username" && component != "password") {
    if (auto value = base_component(*base, component)) return *value;
  }
  return "*";
}

using Failures = std::vector<std::string>;

void check_component_result(const json& entry, const std::string& component, const UrlPatternComponentResult& actual,
                            Failures& failures) {
  const json& expected_match = entry["expected_match"];
  json expected;
  if (expected_match.contains(component) && !expected_match[component].is_null()) {
    expected = expected_match[component];
  } else {
    // Stands in when the case leaves the component out or gives null: empty input with group "0"
    // empty, as a "*" reports when it matches nothing. A component listed as exactly empty has no
    // wildcard and therefore no group.
    expected = {{"input", ""}, {"groups", json::object()}};
    bool exactly_empty = false;
    if (entry.contains("exactly_empty_components")) {
      for (const auto& name : entry["exactly_empty_components"]) exactly_empty = exactly_empty || name == component;
    }
    if (!exactly_empty) expected["groups"]["0"] = "";
  }
  if (actual.input != expected["input"].get<std::string>()) {
    failures.push_back(component + ".input: got \"" + actual.input + "\", want " + expected["input"].dump());
  }
  std::map<std::string, std::optional<std::string>> want;
  for (const auto& [key, value] : expected["groups"].items()) {
    // JSON null means a group that took no part in the match. It becomes nullopt, which differs
    // from a group that matched the empty string.
    want[key] = value.is_null() ? std::nullopt : std::optional<std::string>(value.get<std::string>());
  }
  // Copied into a map so that the order of the groups does not matter.
  const std::map<std::string, std::optional<std::string>> got(actual.groups.begin(), actual.groups.end());
  if (got != want) {
    std::string text;
    for (const auto& [k, v] : got) text += k + "=" + (v ? "\"" + *v + "\"" : std::string("undefined")) + " ";
    failures.push_back(component + ".groups: got { " + text + "}, want " + expected["groups"].dump());
  }
}

// Collects mismatches instead of stopping at the first; an empty list means the case passed. It
// returns early where the later steps would have no pattern or result to work on.
Failures run_case(const json& entry) {
  Failures failures;
  const Construction built = construct(entry["pattern"]);
  // expected_obj is either the string "error" or an object with the component strings to compare.
  const bool want_error = entry.contains("expected_obj") && entry["expected_obj"] == "error";
  if (!built.expressible) {
    // Such an argument list is a TypeError in the browser; our API has no such call.
    if (!want_error) failures.push_back("argument list not expressible, yet the case expects a pattern");
    return failures;
  }
  if (want_error) {
    if (built.pattern) failures.push_back("construction succeeded, an error was expected");
    return failures;
  }
  if (!built.pattern) {
    failures.push_back("construction failed: " + built.pattern.error());
    return failures;
  }
  const UrlPattern& p = *built.pattern;
  // The pattern strings are checked one by one, so a case may name some of them and leave the
  // others to default_component.
  for (const std::string component : kComponents) {
    std::string expected;
    if (entry.contains("expected_obj") && entry["expected_obj"].contains(component)) {
      expected = entry["expected_obj"][component].get<std::string>();
    } else {
      expected = default_component(entry, component);
    }
    if (component_of(p, component) != expected) {
      failures.push_back("pattern " + component + ": got \"" + component_of(p, component) + "\", want \"" + expected +
                         "\"");
    }
  }
  // A case without expected_match tests construction alone. One with null goes on, because it
  // expects test() and exec() to find no match.
  if (!entry.contains("expected_match")) return failures;

  const json inputs = entry.contains("inputs") ? entry["inputs"] : json::array();
  const json& expected_match = entry["expected_match"];
  bool tested = false;
  std::optional<UrlPatternResult> result;
  // Missing or empty inputs are run as an empty init. In each branch test() and exec() get the
  // same arguments and are held to the same expectation.
  if (inputs.empty()) {
    tested = p.test(UrlPatternInit{});
    result = p.exec(UrlPatternInit{});
  } else if (inputs[0].is_object() && inputs.size() == 1) {
    tested = p.test(to_init(inputs[0]));
    result = p.exec(to_init(inputs[0]));
  } else if (inputs[0].is_string() && inputs.size() == 1) {
    tested = p.test(inputs[0].get<std::string>());
    result = p.exec(inputs[0].get<std::string>());
  } else if (inputs[0].is_string() && inputs.size() == 2 && inputs[1].is_string()) {
    tested = p.test(inputs[0].get<std::string>(), inputs[1].get<std::string>());
    result = p.exec(inputs[0].get<std::string>(), inputs[1].get<std::string>());
  } else {
    // (init, base): a TypeError in the browser, no overload of ours takes it.
    if (expected_match != "error") failures.push_back("input list not expressible, yet the case expects a result");
    return failures;
  }
  // An object means a match. Anything else, null included, wants false from test() and no result
  // from exec().
  const bool want_match = expected_match.is_object();
  if (tested != want_match) failures.push_back(std::string("test() gave ") + (tested ? "true" : "false"));
  if (result.has_value() != want_match) {
    failures.push_back(std::string("exec() gave ") + (result ? "a result" : "null"));
    // Past this point the result is dereferenced, so a disagreement about its presence ends the
    // case.
    return failures;
  }
  if (!want_match) return failures;

  // Unless the case says otherwise, exec() has to hand back the inputs it was given.
  const json expected_inputs = expected_match.contains("inputs") ? expected_match["inputs"] : inputs;
  if (result->inputs.size() != expected_inputs.size()) {
    failures.push_back("exec() inputs: got " + std::to_string(result->inputs.size()) + " entries");
  } else {
    for (std::size_t i = 0; i < expected_inputs.size(); ++i) {
      const UrlPatternInput& got = result->inputs[i];
      if (expected_inputs[i].is_string()) {
        // The kind must agree as well as the content: a string input has to come back as a string,
        // not as an init.
        if (!std::holds_alternative<std::string>(got) ||
            std::get<std::string>(got) != expected_inputs[i].get<std::string>()) {
          failures.push_back("exec() inputs[" + std::to_string(i) + "] differs");
        }
        continue;
      }
      // Compared after to_init, so members it does not read play no part.
      if (!std::holds_alternative<UrlPatternInit>(got) ||
          std::get<UrlPatternInit>(got) != to_init(expected_inputs[i])) {
        failures.push_back("exec() inputs[" + std::to_string(i) + "] differs");
      }
    }
  }
  for (const std::string component : kComponents)
    check_component_result(entry, component, result_of(*result, component), failures);
  return failures;
}

// GoogleTest wants names of letters, digits and underscores. The index keeps them unique after the
// cut at 48 characters: case 0 with [{"pathname":"/foo/bar"}] becomes 0____pathname____foo_bar___.
std::string case_name(const DataCase& c) {
  std::string name = std::to_string(c.index) + "_";
  for (const char ch : c.data["pattern"].dump().substr(0, 48)) {
    // The cast matters for bytes above 0x7F: isalnum on a negative char is undefined.
    name += std::isalnum(static_cast<unsigned char>(ch)) != 0 ? ch : '_';
  }
  return name;
}

class UrlPatternTestData : public ::testing::TestWithParam<DataCase> {};

// Guards the suite below, which would have no cases to run if the data file were missing or
// unreadable. The number has to be changed along with the file.
TEST(UrlPatternTestDataFile, HoldsAllCases) { EXPECT_EQ(all_cases().size(), 369U); }

// Neither create(init, base) nor exec(init, base) exists: the browser's TypeError for these
// argument lists is a compile error here.
template <typename Input, typename Base>
concept CanCreateWithBase = requires(Input input, Base base) { UrlPattern::create(input, base); };
template <typename Input, typename Base>
concept CanExecWithBase = requires(const UrlPattern& p, Input input, Base base) { p.exec(input, base); };
// The positive checks give the negative ones their meaning: a concept that held for no types at
// all would satisfy those too.
static_assert(CanCreateWithBase<std::string_view, std::string_view>);
static_assert(!CanCreateWithBase<UrlPatternInit, std::string_view>);
static_assert(CanExecWithBase<std::string_view, std::string_view>);
static_assert(!CanExecWithBase<UrlPatternInit, std::string_view>);

TEST_P(UrlPatternTestData, BehavesAsTheStandardSays) {
  const DataCase& c = GetParam();
  // Mismatches are joined into one message with the case's JSON, so a single run shows everything
  // wrong with it.
  const Failures failures = run_case(c.data);
  std::string text;
  for (const auto& f : failures) text += "\n  " + f;
  EXPECT_TRUE(failures.empty()) << "case " << c.index << ": " << c.data.dump() << text;
}

// Makes one test of each case, so they can be filtered and fail separately. all_cases() reads the
// file again for this, apart from the count check above.
INSTANTIATE_TEST_SUITE_P(Wpt, UrlPatternTestData, ::testing::ValuesIn(all_cases()),
                         [](const ::testing::TestParamInfo<DataCase>& info) { return case_name(info.param); });

}  // namespace
}  // namespace corvela::url

// Out of the anonymous namespace only for its length: the URL getters the harness reads.
#include "url/url.h"

namespace corvela::url {
namespace {
// Defines the function declared earlier: within one translation unit the unnamed namespace is the
// same one when reopened.
std::optional<std::string> base_component(const std::string& base, const std::string& name) {
  const auto url = parse(base);
  // A base that does not parse gives nullopt, which default_component turns into "*".
  if (!url) return std::nullopt;
  if (name == "protocol") return url->scheme;
  if (name == "hostname") return url->hostname();
  if (name == "port") return url->port_string();
  if (name == "pathname") return url->pathname();
  // An absent query or fragment reads as empty, so the expected pattern string is "" and not "*".
  if (name == "search") return url->query.value_or("");
  if (name == "hash") return url->fragment.value_or("");
  return std::nullopt;
}
}  // namespace
}  // namespace corvela::url
