// The web-platform-tests URL conformance data, used as it stands: urltestdata.json through the
// parser and the URL API getters, toascii.json through the host parser.

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "url/url.h"

namespace corvela::url {
namespace {

using nlohmann::json;

// A file that can't be opened leaves the text empty, and with exceptions off the parser returns a
// discarded value for empty or malformed text. That value is not an array, so cases_of turns it
// into an empty list instead of throwing while the tests are being registered.
json load(const std::string& name) {
  std::ifstream file(std::string(CORVELA_TEST_DATA_DIR) + "/wpt/" + name, std::ios::binary);
  std::stringstream content;
  content << file.rdbuf();
  return json::parse(content.str(), nullptr, /*allow_exceptions=*/false);
}

struct DataCase {
  std::size_t index;  // position in the file, for the test name
  json data;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// DataCase; without it a failing parameter would print as raw bytes.
void PrintTo(const DataCase& c, std::ostream* os) { *os << c.data.dump(); }

std::vector<DataCase> cases_of(const std::string& name) {
  std::vector<DataCase> cases;
  const json all = load(name);
  if (!all.is_array()) return cases;  // the suite's own check below reports the missing file
  for (std::size_t i = 0; i < all.size(); ++i) {
    // Entries that are not objects are skipped but still use up an index: if entry 0 is a string
    // and entry 1 an object, the first case carries index 1.
    if (all[i].is_object()) cases.push_back({i, all[i]});
  }
  return cases;
}

// "42_http_example_com_a_b": the index keeps names unique, the input keeps them readable.
std::string case_name(std::size_t index, const std::string& input) {
  std::string name = std::to_string(index);
  name += '_';
  for (const char c : input.substr(0, 40)) {
    // GoogleTest takes only letters, digits and underscores here, so input "a b" at index 7 gives
    // "7_a_b". The cast matters because isalnum is undefined for negative values, which bytes
    // above 0x7F can be where char is signed.
    name += std::isalnum(static_cast<unsigned char>(c)) != 0 ? c : '_';
  }
  return name;
}

std::string describe(const json& data) { return data.dump(); }

// The input in a heap buffer of exactly its size, so that the sanitizers catch any read past
// its end (a std::string would hide one behind its terminating NUL).
class ExactBuffer {
 public:
  explicit ExactBuffer(const std::string& text) : size_(text.size()), bytes_(new char[text.size()]) {
    std::memcpy(bytes_.get(), text.data(), text.size());
  }
  // The view is valid only while the buffer lives. The tests pass a temporary, which lasts until
  // the full expression with the parse call ends.
  std::string_view view() const { return {bytes_.get(), size_}; }

 private:
  std::size_t size_;
  std::unique_ptr<char[]> bytes_;
};

class UrlTestData : public ::testing::TestWithParam<DataCase> {};

// An empty or shortened list would just generate fewer parameterized tests, so the exact count is
// what makes lost data fail. It counts objects only; update it together with the data file.
TEST(UrlTestDataFile, HoldsAllCases) { EXPECT_EQ(cases_of("urltestdata.json").size(), 891U); }

TEST_P(UrlTestData, MatchesExpectedComponents) {
  const json& data = GetParam().data;
  const std::string input = data.at("input").get<std::string>();
  std::optional<Url> base;
  if (data.contains("base") && data.at("base").is_string()) {
    base = parse(ExactBuffer(data.at("base").get<std::string>()).view());
    // Stopping here keeps a broken base from passing as no base, which could let an expected
    // failure succeed for the wrong reason.
    ASSERT_TRUE(base.has_value()) << "base does not parse: " << describe(data);
  }
  const std::optional<Url> url = parse(ExactBuffer(input).view(), base ? &*base : nullptr);

  if (data.value("failure", false)) {
    EXPECT_FALSE(url.has_value()) << "parsed as " << (url ? url->href() : "") << "\n" << describe(data);
    // Must return before the component checks, which dereference url and read keys with at(),
    // which throws when a key is absent.
    return;
  }
  ASSERT_TRUE(url.has_value()) << "failed to parse: " << describe(data);
  EXPECT_EQ(url->href(), data.at("href").get<std::string>()) << describe(data);
  if (data.contains("origin")) {
    EXPECT_EQ(url->origin(), data.at("origin").get<std::string>()) << describe(data);
  }
  EXPECT_EQ(url->protocol(), data.at("protocol").get<std::string>()) << describe(data);
  EXPECT_EQ(url->username, data.at("username").get<std::string>()) << describe(data);
  EXPECT_EQ(url->password, data.at("password").get<std::string>()) << describe(data);
  EXPECT_EQ(url->host_getter(), data.at("host").get<std::string>()) << describe(data);
  EXPECT_EQ(url->hostname(), data.at("hostname").get<std::string>()) << describe(data);
  EXPECT_EQ(url->port_string(), data.at("port").get<std::string>()) << describe(data);
  EXPECT_EQ(url->pathname(), data.at("pathname").get<std::string>()) << describe(data);
  EXPECT_EQ(url->search(), data.at("search").get<std::string>()) << describe(data);
  EXPECT_EQ(url->hash(), data.at("hash").get<std::string>()) << describe(data);

  // The serialization is a fixed point: parsing href again gives the same URL.
  const std::optional<Url> again = parse(url->href());
  // The second parse gets no base even if the case had one, so href must be complete by itself.
  ASSERT_TRUE(again.has_value()) << describe(data);
  EXPECT_EQ(again->href(), url->href()) << describe(data);
}

INSTANTIATE_TEST_SUITE_P(Wpt, UrlTestData, ::testing::ValuesIn(cases_of("urltestdata.json")),
                         [](const ::testing::TestParamInfo<DataCase>& info) {
                           return case_name(info.param.index, info.param.data.at("input").get<std::string>());
                         });

class ToAsciiData : public ::testing::TestWithParam<DataCase> {};

TEST(ToAsciiDataFile, HoldsAllCases) { EXPECT_EQ(cases_of("toascii.json").size(), 87U); }

TEST_P(ToAsciiData, HostnameMatchesOrFails) {
  const json& data = GetParam().data;
  const std::string input = data.at("input").get<std::string>();
  const std::optional<Url> url = parse(ExactBuffer("https://" + input + "/x").view());
  // A null output means the host must be refused both inside a URL and by parse_host alone.
  if (data.at("output").is_null()) {
    EXPECT_FALSE(url.has_value()) << "parsed with hostname " << (url ? url->hostname() : "") << "\n" << describe(data);
    EXPECT_FALSE(parse_host(ExactBuffer(input).view(), false).has_value()) << describe(data);
    return;
  }
  const std::string output = data.at("output").get<std::string>();
  ASSERT_TRUE(url.has_value()) << describe(data);
  EXPECT_EQ(url->hostname(), output) << describe(data);
  EXPECT_EQ(url->host_getter(), output) << describe(data);
  EXPECT_EQ(url->pathname(), "/x") << describe(data);
  // A result without a value compares unequal to the string, so a refused host fails here without
  // being dereferenced.
  EXPECT_EQ(parse_host(ExactBuffer(input).view(), false), output) << describe(data);
}

INSTANTIATE_TEST_SUITE_P(Wpt, ToAsciiData, ::testing::ValuesIn(cases_of("toascii.json")),
                         [](const ::testing::TestParamInfo<DataCase>& info) {
                           return case_name(info.param.index, info.param.data.at("input").get<std::string>());
                         });

}  // namespace
}  // namespace corvela::url
