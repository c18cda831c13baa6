// Our own URL pattern cases beside the conformance data: the four origins the host grants, with
// the callers the access gate sees; hostile pattern and URL text; the regular-expression rewriting
// for std::wregex; and the direct text/wildcard matching checked against std::wregex.

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "url/pattern.h"
#include "url/pattern_component.h"

namespace corvela::url {
namespace {

const std::string kCloudHost = CORVELA_CLOUD_HOST;

// How the manifest compiles a granted origin: the constructor string, then absent or empty search
// and hash become "*", and an absent, empty or "/" pathname becomes "*".
std::expected<UrlPattern, std::string> compile_grant(const std::string& text) {
  auto init = parse_constructor_string(text);
  if (!init) return std::unexpected(init.error());
  if (!init->search || init->search->empty()) init->search = "*";
  if (!init->hash || init->hash->empty()) init->hash = "*";
  if (!init->pathname || init->pathname->empty() || *init->pathname == "/") init->pathname = "*";
  return UrlPattern::create(*init);
}

std::vector<UrlPattern> grant_patterns() {
  std::vector<UrlPattern> patterns;
  for (const std::string& text : {"https://" + kCloudHost + "/*", "https://*." + kCloudHost + "/*",
                                  std::string("http://localhost:*"), std::string("http://127.0.0.1:*")}) {
    auto p = compile_grant(text);
    EXPECT_TRUE(p.has_value()) << text << ": " << (p ? "" : p.error());
    if (p) patterns.push_back(std::move(*p));
  }
  return patterns;
}

// Which grant (1 to 4) admits the caller, 0 for none.
int admitting_grant(const std::vector<UrlPattern>& patterns, const std::string& url) {
  for (std::size_t i = 0; i < patterns.size(); ++i) {
    if (patterns[i].test(url)) return static_cast<int>(i) + 1;
  }
  return 0;
}

TEST(UrlPatternGrants, CompileToTheExpectedComponents) {
  const auto patterns = grant_patterns();
  ASSERT_EQ(patterns.size(), 4U);
  struct Expected {
    const char *protocol, *hostname, *port, *pathname;
  };
  const std::string subdomains = "*." + kCloudHost;
  const std::vector<Expected> expected = {
      {"https", kCloudHost.c_str(), "", "/*"},
      {"https", subdomains.c_str(), "", "/*"},
      {"http", "localhost", "*", "*"},
      {"http", "127.0.0.1", "*", "*"},
  };
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(patterns[i].protocol(), expected[i].protocol);
    EXPECT_EQ(patterns[i].username(), "*");
    EXPECT_EQ(patterns[i].password(), "*");
    EXPECT_EQ(patterns[i].hostname(), expected[i].hostname);
    EXPECT_EQ(patterns[i].port(), expected[i].port);
    EXPECT_EQ(patterns[i].pathname(), expected[i].pathname);
    EXPECT_EQ(patterns[i].search(), "*");
    EXPECT_EQ(patterns[i].hash(), "*");
    EXPECT_FALSE(patterns[i].has_regexp_groups());
  }
}

TEST(UrlPatternGrants, AdmitTheGrantedCallersOnly) {
  const auto patterns = grant_patterns();
  ASSERT_EQ(patterns.size(), 4U);
  const std::string& h = kCloudHost;
  struct Case {
    std::string url;
    int grant;
  };
  const std::vector<Case> cases = {
      {"https://" + h + "/", 1},
      {"https://" + h, 1},
      {"https://" + h + "/panel", 1},
      {"https://" + h + "/pos/venta/7?mesa=3#total", 1},
      {"HTTPS://" + std::string("CORVELA.EXAMPLE") + "/panel", h == "corvela.example" ? 1 : 0},
      {"https://tienda." + h + "/panel", 2},
      {"https://a.b." + h + "/", 2},
      {"http://" + h + "/panel", 0},        // the cloud host over http
      {"https://" + h + ":8443/panel", 0},  // the grant names no port: only the default
      {"https://evil" + h + "/", 0},        // ends with the name, no dot before it
      {"https://" + h + ".evil.test/", 0},  // begins with the name and goes on
      {"https://" + h + "evil.test/", 0},
      {"wss://" + h + "/", 0},
      {"http://localhost/", 3},
      {"http://localhost", 3},
      {"http://localhost:1420/index.html?x=1", 3},
      {"http://localhost:80/", 3},
      {"http://127.0.0.1/", 4},
      {"http://127.0.0.1:8080/panel#a", 4},
      {"http://0x7f.0.0.1:8080/", 4},  // the URL parser canonicalizes the address first
      {"https://localhost/", 0},
      {"https://localhost:1420/", 0},
      {"https://127.0.0.1/", 0},
      {"http://127.0.0.2/", 0},
      {"http://[::1]/", 0},
      {"http://[::1]:8080/", 0},
      {"http://192.168.1.50:8080/panel", 0},
      {"https://192.168.1.50/panel", 0},
      {"https://example.com/", 0},
      {"http://localhost.evil.test/", 0},
      {"ruzudev://localhost/index.html", 0},
      {"file:///etc/passwd", 0},
      {"", 0},
      {"not a url", 0},
      {"https://", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(admitting_grant(patterns, c.url), c.grant) << c.url;
    // The gate holds the sender already parsed; testing the record must agree with the text.
    if (const auto parsed = parse(c.url)) {
      int by_record = 0;
      for (std::size_t i = 0; i < patterns.size() && by_record == 0; ++i) {
        if (patterns[i].test(*parsed)) by_record = static_cast<int>(i) + 1;
      }
      EXPECT_EQ(by_record, c.grant) << c.url;
    }
  }
}

TEST(UrlPatternGrants, ExecReportsTheWildcardGroups) {
  const auto p = compile_grant("https://*." + kCloudHost + "/*");
  ASSERT_TRUE(p);
  const auto r = p->exec("https://a.b." + kCloudHost + "/pos/x?q=1");
  ASSERT_TRUE(r);
  using Groups = std::vector<std::pair<std::string, std::optional<std::string>>>;
  EXPECT_EQ(r->hostname.input, "a.b." + kCloudHost);
  EXPECT_EQ(r->hostname.groups, (Groups{{"0", "a.b"}}));
  EXPECT_EQ(r->pathname.groups, (Groups{{"0", "pos/x"}}));
  EXPECT_EQ(r->search.groups, (Groups{{"0", "q=1"}}));
  EXPECT_EQ(r->port.groups, Groups{});
}

TEST(UrlPatternGrants, OneCompiledPatternServesManyThreads) {
  const auto patterns = grant_patterns();
  ASSERT_EQ(patterns.size(), 4U);
  std::vector<std::thread> threads;
  std::vector<int> wrong(8, 0);
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 2000; ++i) {
        if (admitting_grant(patterns, "https://s" + std::to_string(i) + "." + kCloudHost + "/") != 2) ++wrong[t];
        if (admitting_grant(patterns, "http://127.0.0.2:" + std::to_string(i) + "/") != 0) ++wrong[t];
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(wrong, std::vector<int>(8, 0));
}

TEST(UrlPatternConstructorString, SplitsWithoutCompiling) {
  const auto init = parse_constructor_string("https://*." + kCloudHost + "/*");
  ASSERT_TRUE(init);
  EXPECT_EQ(init->protocol, "https");
  EXPECT_EQ(init->hostname, "*." + kCloudHost);
  EXPECT_EQ(init->port, "");
  EXPECT_EQ(init->pathname, "/*");
  EXPECT_FALSE(init->search.has_value());
  EXPECT_FALSE(init->hash.has_value());

  const auto local = parse_constructor_string("http://localhost:*");
  ASSERT_TRUE(local);
  EXPECT_EQ(local->port, "*");
  EXPECT_FALSE(local->pathname.has_value());

  const auto relative = parse_constructor_string("/panel/*");
  ASSERT_FALSE(relative);
  EXPECT_NE(relative.error().find("URL base"), std::string::npos) << relative.error();

  const auto based = parse_constructor_string("/panel/*", "https://" + kCloudHost);
  ASSERT_TRUE(based);
  EXPECT_EQ(based->base_url, "https://" + kCloudHost);
  EXPECT_EQ(based->pathname, "/panel/*");
}

// Every hostile pattern is refused with a message; none crashes or hangs.
TEST(UrlPatternBadInput, HostilePatternsAreRefused) {
  const std::vector<std::string> patterns = {
      std::string(1 << 20, 'a'),                                              // enormous
      "https://" + std::string(20000, '{') + "x",                             // enormous and unbalanced
      "https://x/" + std::string(5000, '('),                                  // unclosed groups
      "https://x/(" + std::string(200, '(') + "?:a" + std::string(201, ')'),  // capturing inner groups
      "https://x/(" +
          [] {
            std::string s;
            for (int i = 0; i < 100; ++i) s += "(?:";
            return s;
          }() +
          "a" + std::string(101, ')'),                                             // nested deeper than we take
      "https://x/([" + std::string(100, '[') + "a" + std::string(101, ']') + ")",  // deeply nested classes
      "https://x/:id/:id",                                                         // duplicate name
      "https://x/(a{2,1})",
      "https://x/(a{5000})",  // expanded by the compiler
      "https://x/((?<=a)b)",  // lookbehind
      "https://x/(\\p{L}+)",  // property escape
      "https://x/((?i:a))",   // modifier group
      "https://x/(\\k<n>)",
      "https://x/(a**)",
      "https://x/(a{)",
      "https://x/(])",
      "https://x/([a-)",
      "https://x/(\\q{ab})",
      "https://x/([z-a])",
      "https://x/(\\2)",                        // no such group
      std::string("https://x/(\0)", 14) + "(",  // NUL, then an unclosed group
      "ht\xFFtp://x/",                          // invalid UTF-8 in the protocol
      "https://[::1/",
      "https://x\\:y/",
  };
  for (const std::string& text : patterns) {
    const auto p = UrlPattern::create(text);
    EXPECT_FALSE(p.has_value()) << text.substr(0, 80);
    if (!p) {
      EXPECT_FALSE(p.error().empty());
    }
  }
}

TEST(UrlPatternBadInput, UnusualButValidPatternsStillCompile) {
  const auto nested = UrlPattern::create(UrlPatternInit{.pathname = "/(" + [] {
    std::string s;
    for (int i = 0; i < 20; ++i) s += "(?:";
    return s;
  }() + "a" + std::string(20, ')') + ")"});
  ASSERT_TRUE(nested) << nested.error();
  EXPECT_TRUE(nested->test(UrlPatternInit{.pathname = "/a"}));

  // A class as long as a pattern may be: gathered in one pass, one range in the end.
  const auto wide_class = UrlPattern::create(UrlPatternInit{.pathname = "/([" + std::string(15000, 'a') + "b])"});
  ASSERT_TRUE(wide_class) << wide_class.error();
  EXPECT_TRUE(wide_class->test(UrlPatternInit{.pathname = "/b"}));

  const auto nul = UrlPattern::create(std::string("https://x/a\0b", 13));
  ASSERT_TRUE(nul) << nul.error();
  EXPECT_EQ(nul->pathname(), "/a%00b");
  EXPECT_TRUE(nul->test(std::string("https://x/a\0b", 13)));

  const auto bad_utf8 = UrlPattern::create("https://x/\xC3(\xA9");
  ASSERT_FALSE(bad_utf8);  // the lone continuation byte reads as U+FFFD, not ASCII, inside a regexp
}

// URLs that are enormous, carry NUL or invalid UTF-8: a result, never a crash.
TEST(UrlPatternBadInput, HostileUrlsAreJudgedNotFatal) {
  const auto patterns = grant_patterns();
  ASSERT_EQ(patterns.size(), 4U);
  const std::string huge_path(4 << 20, 'a');
  EXPECT_EQ(admitting_grant(patterns, "https://" + kCloudHost + "/" + huge_path), 1);
  // A label longer than DNS allows is still a label to the URL parser (such a host never resolves).
  EXPECT_EQ(admitting_grant(patterns, "https://" + std::string(1 << 20, 'a') + "." + kCloudHost + "/"), 2);
  EXPECT_EQ(admitting_grant(patterns, "https://" + kCloudHost + std::string("/a\0b", 4)), 1);
  EXPECT_EQ(admitting_grant(patterns, "https://" + kCloudHost + "/\xFF\xFE?\xC0#\xED\xA0\x80"), 1);
  EXPECT_EQ(admitting_grant(patterns, std::string("http://local\0host/", 18)), 0);
  EXPECT_EQ(admitting_grant(patterns, "http://localhost:99999/"), 0);
}

// Past kMaxRegexInput code points an expression-matched component does not match; the direct
// paths have no such bound.
TEST(UrlPatternBadInput, LongInputsOnTheExpressionPathDoNotMatch) {
  const auto p = UrlPattern::create(UrlPatternInit{.pathname = "/:segments([a-z]+)*"});
  ASSERT_TRUE(p) << p.error();
  const auto path = [](std::size_t letters) { return "/" + std::string(letters, 'a'); };
  EXPECT_TRUE(p->test(UrlPatternInit{.pathname = path(pattern::kMaxRegexInput - 1)}));
  EXPECT_FALSE(p->test(UrlPatternInit{.pathname = path(pattern::kMaxRegexInput)}));
  EXPECT_FALSE(p->test(UrlPatternInit{.pathname = path(1 << 20)}));
}

TEST(UrlPatternBadInput, CatastrophicBacktrackingGivesUp) {
  const auto p = UrlPattern::create(UrlPatternInit{.pathname = "/((?:a|a)*)b"});
  ASSERT_TRUE(p) << p.error();
  EXPECT_TRUE(p->test(UrlPatternInit{.pathname = "/aaab"}));
  // 2^60 ways to fail; the step budget ends it as no match.
  EXPECT_FALSE(p->test(UrlPatternInit{.pathname = "/" + std::string(60, 'a') + "c"}));
}

// A starred group that can match nothing: the engine may take it again and again without reading
// the input. Every step counts against the budget, so twenty of them followed by "x" end as the
// documented no match, though "/x" does match in the standard (as it does with three).
TEST(UrlPatternBadInput, RepeatedEmptyGroupsGiveUp) {
  const auto starred_groups = [](int count) {
    std::string pathname = "/(";
    for (int i = 0; i < count; ++i) pathname += "(?:.*)*";
    return pathname + ")x";
  };
  const auto few = UrlPattern::create(UrlPatternInit{.pathname = starred_groups(3)});
  ASSERT_TRUE(few) << few.error();
  EXPECT_TRUE(few->test(UrlPatternInit{.pathname = "/x"}));

  const auto many = UrlPattern::create(UrlPatternInit{.pathname = starred_groups(20)});
  ASSERT_TRUE(many) << many.error();
  EXPECT_FALSE(many->test(UrlPatternInit{.pathname = "/x"}));
  EXPECT_FALSE(many->exec(UrlPatternInit{.pathname = "/x"}));
  EXPECT_FALSE(many->test("https://example.com/x"));
}

// The pattern syntax's own wildcards take a code point or more per iteration of "?" or "*", as
// ECMAScript's rule for empty iterations has it: forty "*" (twenty "**") before "x" match at once,
// and an optional wildcard at the end of the input stays undefined.
TEST(UrlPatternRegexp, WildcardIterationsAreNeverEmpty) {
  const auto stars = UrlPattern::create(UrlPatternInit{.pathname = std::string(40, '*') + "x"});
  ASSERT_TRUE(stars) << stars.error();
  EXPECT_TRUE(stars->test(UrlPatternInit{.pathname = "/x"}));
  EXPECT_FALSE(stars->test(UrlPatternInit{.pathname = "/y"}));

  const auto optional = UrlPattern::create(UrlPatternInit{.pathname = "/*{}**?"});
  ASSERT_TRUE(optional) << optional.error();
  const auto result = optional->exec(UrlPatternInit{.pathname = "/ab"});
  ASSERT_TRUE(result);
  ASSERT_EQ(result->pathname.groups.size(), 2U);
  EXPECT_EQ(result->pathname.groups[0].second, "ab");
  EXPECT_EQ(result->pathname.groups[1].second, std::nullopt);
}

struct RegexpCase {
  std::string pathname;
  bool ignore_case;
  std::string input;
  std::optional<std::vector<std::optional<std::string>>> groups;  // nullopt: no match
};

// Regexp groups in the "v" grammar, rewritten for std::wregex.
TEST(UrlPatternRegexp, RewrittenExpressionsMatchAsInTheBrowser) {
  using G = std::vector<std::optional<std::string>>;
  const std::vector<RegexpCase> cases = {
      {"/:id(\\d+)", false, "/42", G{"42"}},
      {"/:id(\\d+)", false, "/4a", std::nullopt},
      {"/:id(\\D+)", false, "/ab", G{"ab"}},
      {"/(\\w+)-(\\W)", false, "/a_1--", G{"a_1", "-"}},
      {"/([\\da-f]{2,4})", false, "/0fa", G{"0fa"}},
      {"/([\\da-f]{2,4})", false, "/0fa12", std::nullopt},
      {"/(a{2,})", false, "/aaaa", G{"aaaa"}},
      {"/(a+?)(a*)", false, "/aaa", G{"a", "aa"}},
      {"/((?:ab|cd)+)", false, "/abcdab", G{"abcdab"}},
      {"/(x(?=y)y)", false, "/xy", G{"xy"}},
      {"/(x(?!y)z)", false, "/xz", G{"xz"}},
      {"/(\\x41\\u0042\\u{43})", false, "/ABC", G{"ABC"}},
      {"/([\\x41-\\x43]+)", false, "/CAB", G{"CAB"}},
      {"/(\\.\\*\\+\\?\\$\\^\\|\\/)", false, "/.*+%3F$%5E|/", std::nullopt},  // "?" and "^" arrive encoded
      {"/(\\.\\*\\+)", false, "/.*+",
       G{"."
         "*+"}},
      {"/([^\\d])", false, "/x", G{"x"}},
      {"/([^\\d])", false, "/7", std::nullopt},
      {"/([\\w--\\d])", false, "/_", G{"_"}},
      {"/([\\w--\\d])", false, "/5", std::nullopt},
      {"/([\\w&&[a-c]])", false, "/b", G{"b"}},
      {"/([\\w&&[a-c]])", false, "/d", std::nullopt},
      {"/([[a-z]--[aeiou]]+)", false, "/xyz", G{"xyz"}},
      {"/([[a-z]--[aeiou]]+)", false, "/xay", std::nullopt},
      {"/([\\-\\&]+)", false, "/-&", G{"-&"}},
      {"/(\\bfoo\\b)", false, "/foo", G{"foo"}},
      {"/(.)", false, "/%0A", std::nullopt},  // three code points, not one
      {"/:name([A-Z]+)", true, "/abc", G{"abc"}},
      {"/:name([A-Z]+)", true, "/AbC", G{"AbC"}},
      {"/:name([^a]+)", true, "/bA", std::nullopt},
      {"/:name([^a]+)", true, "/bc", G{"bc"}},
      {"/(FOO)", true, "/fOo", G{"fOo"}},
      {"/(FOO)", false, "/fOo", std::nullopt},
      {"/((?<first>a)(?<second>b))", false, "/ab", G{"ab"}},
      {"/(\\D+)", true, "/AbC", G{"AbC"}},
      {"/(\\D+)", true, "/A1", std::nullopt},
      {"/([^a-c]+)", true, "/XYZ", G{"XYZ"}},
      {"/([^a-c]+)", true, "/xBz", std::nullopt},
  };
  for (const RegexpCase& c : cases) {
    SCOPED_TRACE(c.pathname + " against " + c.input);
    const auto p = UrlPattern::create(UrlPatternInit{.protocol = "https", .hostname = "x", .pathname = c.pathname},
                                      UrlPatternOptions{c.ignore_case});
    ASSERT_TRUE(p) << p.error();
    EXPECT_TRUE(p->has_regexp_groups());
    const auto r = p->exec("https://x" + c.input);
    ASSERT_EQ(r.has_value(), c.groups.has_value());
    if (!r) continue;
    std::vector<std::optional<std::string>> got;
    for (const auto& [name, value] : r->pathname.groups) got.push_back(value);
    EXPECT_EQ(got, *c.groups);
  }
}

// Ignore case folds pattern and subject alike (simple case folding, as ECMAScript's "u" and "v"
// flags do). URL components arrive percent-encoded, so this is checked on one component directly.
TEST(UrlPatternRegexp, IgnoreCaseFoldsBeyondAscii) {
  const auto passthrough = [](std::u32string_view text) -> std::expected<std::u32string, std::string> {
    return std::u32string(text);
  };
  struct Case {
    const char* pattern;
    const char* input;
    bool matches;
  };
  const std::vector<Case> cases = {
      {"(\\W)", "!", true},
      {"(\\W)", "k", false},
      {"(\\W)", "K", false},
      {"(\\W)", "\u212A", false},  // KELVIN SIGN is a word character here
      {"(\\W)", "\u017F", false},
      {"(\\w)", "\u017F", true},
      {"(\\u03C3)", "\u03A3", true},
      {"(\\u03C3)", "\u03C2", true},  // sigma, capital and final
      {"(\\u00E9)", "\u00C9", true},
      {"([^\\u00E9])", "\u00C9", false},
      {"([\\u00C0-\\u00DE])", "\u00E9", true},
      {"(\\D)", "\u00C9", true},
      {"([^a-c])", "B", false},
      {"([[^a]])", "a", false},
      {"([[^a]])", "A", false},
      {"([[^a]])", "b", true},
      {"([[^a]x])", "A", false},
      {"([\\w--[a-c]])", "B", false},
      {"([\\w--[a-c]])", "D", true},
      {"([[A-Z]&&[^K]])", "k", false},
      {"([[A-Z]&&[^K]])", "\u212A", false},
  };
  pattern::PatternOptions options = pattern::default_options();
  options.ignore_case = true;
  for (const Case& c : cases) {
    const auto component = pattern::compile_component(c.pattern, passthrough, options);
    ASSERT_TRUE(component) << c.pattern << ": " << component.error();
    pattern::RegexBudget budget;
    EXPECT_EQ(component->matches(c.input, budget), c.matches) << c.pattern << " on " << c.input;
  }
}

TEST(UrlPatternRegexp, UnsupportedFeaturesSaySo) {
  for (const char* pathname : {"/((?<=a)b)", "/((?<!a)b)", "/(\\p{Lu})", "/([\\P{Lu}])", "/((?i:a))", "/(\\k<x>)"}) {
    const auto p = UrlPattern::create(UrlPatternInit{.pathname = pathname});
    ASSERT_FALSE(p) << pathname;
    EXPECT_NE(p.error().find("no está disponible"), std::string::npos) << p.error();
  }
}

// The direct matching of text and single wildcards must agree with std::wregex on the same
// expression. A regexp group that spells the wildcard out takes the expression path.
TEST(UrlPatternDirectMatching, AgreesWithTheExpressionEngine) {
  struct Pair {
    pattern::PatternOptions options;
    const char* direct;
    const char* expression;
  };
  const std::vector<Pair> pairs = {
      {pattern::pathname_options(), "/*", "/([^\\n\\r\\u2028\\u2029]*)"},
      {pattern::pathname_options(), "/foo/*.html", "/foo/([^\\n\\r\\u2028\\u2029]*).html"},
      {pattern::pathname_options(), "/:seg", "/:seg([^\\x2F]+?)"},
      {pattern::pathname_options(), "/a/:seg/b", "/a/:seg([^\\x2F]+?)/b"},
      {pattern::hostname_options(), "*.corvela.example", "([^\\n\\r\\u2028\\u2029]*).corvela.example"},
      {pattern::hostname_options(), ":sub.corvela.example", ":sub([^\\x2E]+?).corvela.example"},
      {pattern::default_options(), ":x", ":x([\\s\\S]+?)"},
  };
  const std::vector<std::string> inputs = {"",
                                           "/",
                                           "//",
                                           "/foo/",
                                           "/foo/a.html",
                                           "/foo/.html",
                                           "/a/x/b",
                                           "/a//b",
                                           "/a/x/y/b",
                                           "x.corvela.example",
                                           ".corvela.example",
                                           "a.b.corvela.example",
                                           "corvela.example",
                                           "https",
                                           "HTTPS",
                                           "/\n",
                                           "/a\xE2\x80\xA8",
                                           "/caf\xC3\xA9",
                                           "a.corvela.example."};
  const auto passthrough = [](std::u32string_view text) -> std::expected<std::u32string, std::string> {
    return std::u32string(text);
  };
  for (bool ignore_case : {false, true}) {
    for (const Pair& pair : pairs) {
      pattern::PatternOptions options = pair.options;
      options.ignore_case = ignore_case;
      const auto direct = pattern::compile_component(pair.direct, passthrough, options);
      const auto expression = pattern::compile_component(pair.expression, passthrough, options);
      ASSERT_TRUE(direct) << direct.error();
      ASSERT_TRUE(expression) << expression.error();
      ASSERT_NE(direct->kind, pattern::Component::Kind::Regex) << pair.direct;
      ASSERT_EQ(expression->kind, pattern::Component::Kind::Regex) << pair.expression;
      for (const std::string& input : inputs) {
        pattern::RegexBudget direct_budget;
        pattern::RegexBudget expression_budget;
        EXPECT_EQ(direct->match(input, direct_budget), expression->match(input, expression_budget))
            << pair.direct << " vs " << pair.expression << " on \"" << input << "\" ignore case " << ignore_case;
      }
    }
  }
}

}  // namespace
}  // namespace corvela::url
