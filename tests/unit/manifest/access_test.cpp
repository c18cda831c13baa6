#include "manifest/access.h"

#include <gtest/gtest.h>

namespace corvela::manifest {
namespace {

const std::string kCloud = "corvela.example";

class Gate : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    auto built = build_access_table(kCloud);
    ASSERT_TRUE(built.has_value()) << built.error();
    table_ = *built;
  }
  static std::optional<std::string> check(std::string_view command, std::string_view sender,
                                          std::string_view window = "main", bool host_command = true) {
    return check_command_access(*table_, command, caller_origin(sender), window, window, host_command);
  }
  static inline std::shared_ptr<const AccessTable> table_;
};

TEST_F(Gate, CallersByCommand) {
  struct Case {
    const char* sender;
    bool admitted;
  } callers[] = {
      {"ruzudev://localhost/index.html", true},
      {"ruzudev://localhost/index.html?manual=1", true},
      {"https://corvela.example/panel", true},
      {"https://corvela.example/", true},
      {"https://corvela.example", true},
      {"https://corvela.example/a/b?c=d#e", true},
      {"https://shop.corvela.example/panel", true},
      {"https://a.b.corvela.example/x", true},
      {"https://corvela.example:8443/panel", false},
      {"http://corvela.example/panel", false},
      {"https://evilcorvela.example/panel", false},
      {"https://corvela.example.evil.test/panel", false},
      {"http://localhost/panel", true},
      {"http://localhost:3000/panel?x=1", true},
      {"http://127.0.0.1/", true},
      {"http://127.0.0.1:8080/panel", true},
      {"https://localhost/panel", false},
      {"https://127.0.0.1:8080/panel", false},
      {"http://127.0.0.2:8080/panel", false},
      {"http://[::1]:3000/panel", false},
      {"http://192.168.1.50:8080/panel", false},
      {"https://192.168.1.50/panel", false},
      {"ruzudev://other/index.html", false},
      {"file:///etc/passwd", false},
      {"about:blank", false},
      {"", false},
      {"not a url", false},
  };
  for (const auto& c : callers) {
    for (const char* command : {"print_escpos_silent", "check_server_health", "ruzudev:app|version"}) {
      const bool host = std::string_view(command).find(':') == std::string_view::npos;
      auto verdict = check(command, c.sender, "main", host);
      if (c.admitted) {
        EXPECT_FALSE(verdict.has_value()) << c.sender << " " << command;
      } else {
        ASSERT_TRUE(verdict.has_value()) << c.sender << " " << command;
        EXPECT_EQ(*verdict, "Command " + std::string(command) + " not allowed by ACL");
      }
    }
  }
}

TEST_F(Gate, UnknownNames) {
  // From the local page a name without the prefix passes (the dispatcher then answers "not found"),
  // one with the prefix is refused.
  EXPECT_FALSE(check("no_such_command", "ruzudev://localhost/index.html", "main", false));
  EXPECT_EQ(check("ruzudev:no|such", "ruzudev://localhost/index.html", "main", false),
            "Command ruzudev:no|such not allowed by ACL");
  // From a granted remote origin both are refused.
  EXPECT_EQ(check("no_such_command", "https://corvela.example/panel", "main", false),
            "Command no_such_command not allowed by ACL");
  EXPECT_EQ(check("ruzudev:no|such", "http://localhost:3000/", "main", false),
            "Command ruzudev:no|such not allowed by ACL");
  // Framework commands the grant leaves out are refused for every caller.
  for (const char* sender : {"ruzudev://localhost/index.html", "https://corvela.example/panel"}) {
    EXPECT_TRUE(check("ruzudev:window|hide", sender, "main", false)) << sender;
    EXPECT_TRUE(check("ruzudev:window|close", sender, "main", false)) << sender;
  }
  // The channel-data fetch passes for everybody.
  EXPECT_FALSE(check(kChannelDataFetchCommand, "https://evil.test/", "main", false));
}

TEST_F(Gate, StrangeNamesNeverPassFromOtherOrigins) {
  const std::string names[] = {"",         std::string(1 << 20, 'x'), "print_escpos_silent:", std::string("a\0b", 3),
                               "ruzudev:", "ruzudev:app|name\0",      "PRINT_ESCPOS_SILENT"};
  for (const auto& name : names) {
    EXPECT_TRUE(check(name, "https://evil.test/", "main", false).has_value());
  }
}

TEST_F(Gate, OnlyWindowMain) {
  EXPECT_TRUE(check("print_escpos_silent", "https://corvela.example/panel", "other"));
  EXPECT_TRUE(check("ruzudev:app|name", "https://corvela.example/panel", "mainx", false));
  // The local page reaches the host's commands without a table lookup.
  EXPECT_FALSE(check("print_escpos_silent", "ruzudev://localhost/index.html", "other"));
}

TEST_F(Gate, TableShape) {
  for (std::string_view command : kGrantedFrameworkCommands) {
    auto it = table_->allowed.find(command);
    ASSERT_NE(it, table_->allowed.end());
    ASSERT_EQ(it->second.size(), 5u);
    EXPECT_EQ(it->second[0].context, AccessEntry::Context::Local);
    for (std::size_t i = 1; i < 5; ++i) EXPECT_EQ(it->second[i].context, AccessEntry::Context::Remote);
    EXPECT_EQ(it->second[1].origin->text, "https://corvela.example/*");
    EXPECT_EQ(it->second[2].origin->text, "https://*.corvela.example/*");
    EXPECT_EQ(it->second[3].origin->text, "http://localhost:*");
    EXPECT_EQ(it->second[4].origin->text, "http://127.0.0.1:*");
  }
  EXPECT_TRUE(table_->denied.empty());
  auto entries = resolve_access(*table_, "ruzudev:app|name", "main", "main", caller_origin("http://localhost:1/"));
  ASSERT_TRUE(entries);
  ASSERT_EQ(entries->size(), 1u);
  EXPECT_EQ((*entries)[0]->origin->text, "http://localhost:*");
}

TEST(LabelPatterns, ShellStyle) {
  struct Case {
    const char* pattern;
    const char* label;
    bool matches;
  } cases[] = {
      {"main", "main", true},
      {"main", "mai", false},
      {"main", "mainx", false},
      {"main", "Main", false},
      {"*", "", true},
      {"*", "anything", true},
      {"m*n", "main", true},
      {"m*n", "mains", false},
      {"ma?n", "main", true},
      {"ma?n", "man", false},
      {"[mn]ain", "nain", true},
      {"[!m]ain", "main", false},
      {"[a-c]x", "bx", true},
      {"*a*b*c", "xaxbxc", true},
      {"*a*b*c", "xaxbx", false},
      // A "[" or a leading "]" inside a class is a member of it.
      {"[[]", "[", true},
      {"x[[]y", "x[y", true},
      {"[]]", "]", true},
      {"[![]", "a", true},
  };
  for (const auto& c : cases) {
    LabelPattern p;
    ASSERT_TRUE(compile_label_pattern(c.pattern, p)) << c.pattern;
    EXPECT_EQ(matches_label(p, c.label), c.matches) << c.pattern << " " << c.label;
  }
  LabelPattern p;
  for (const char* unclosed : {"[abc", "[]", "[!]", "[a]x[", "[[]["}) {
    EXPECT_FALSE(compile_label_pattern(unclosed, p)) << unclosed;
  }
}

TEST(LocalPage, SchemeAndHostOnly) {
  EXPECT_TRUE(is_local_page("ruzudev://localhost/index.html"));
  EXPECT_TRUE(is_local_page("ruzudev://localhost:99/other?x#y"));
  EXPECT_FALSE(is_local_page("http://localhost/index.html"));
  EXPECT_FALSE(is_local_page("ruzudev://localhost.evil/index.html"));
  EXPECT_FALSE(is_local_page("ruzudev:localhost"));
}

}  // namespace
}  // namespace corvela::manifest
