#include "peripherals/base64.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace corvela::peripherals {
namespace {

using ::testing::HasSubstr;

std::vector<std::uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

// An encoder of our own, straight from RFC 4648, to check the decoder against on random data.
std::string encode(const std::vector<std::uint8_t>& data) {
  static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < data.size(); i += 3) {
    const std::size_t n = std::min<std::size_t>(3, data.size() - i);
    std::uint32_t v = 0;
    for (std::size_t k = 0; k < 3; ++k) v = (v << 8) | (k < n ? data[i + k] : 0);
    for (std::size_t k = 0; k < 4; ++k) out += k <= n ? alphabet[(v >> (18 - 6 * k)) & 63] : '=';
  }
  return out;
}

struct Valid {
  std::string text;
  std::string decoded;
};

TEST(Base64Decode, AcceptsCanonicalTexts) {
  // RFC 4648 section 10 test vectors, and texts that use the two last symbols of the alphabet.
  const std::vector<Valid> cases{
      {"", ""},
      {"Zg==", "f"},
      {"Zm8=", "fo"},
      {"Zm9v", "foo"},
      {"Zm9vYg==", "foob"},
      {"Zm9vYmE=", "fooba"},
      {"Zm9vYmFy", "foobar"},
      {"+/+/", "\xFB\xFF\xBF"},
      {"G0AbYQBIb2xhCgoKCh1WQgA=", std::string("\x1B@\x1B"
                                               "a"
                                               "\x00"
                                               "Hola\n\n\n\n\x1DVB\x00",
                                               17)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto decoded = decode_base64(c.text);
    ASSERT_TRUE(decoded.has_value()) << decoded.error();
    EXPECT_EQ(*decoded, bytes_of(c.decoded));
  }
}

TEST(Base64Decode, RoundTripsRandomDataOfEveryTailLength) {
  std::mt19937 random(4648);
  for (std::size_t size = 0; size < 200; ++size) {
    std::vector<std::uint8_t> data(size);
    for (auto& b : data) b = static_cast<std::uint8_t>(random());
    const auto decoded = decode_base64(encode(data));
    ASSERT_TRUE(decoded.has_value()) << size << ": " << decoded.error();
    ASSERT_EQ(*decoded, data) << size;
  }
}

struct Invalid {
  std::string text;
  std::string fault;  // part of the description
};

TEST(Base64Decode, RefusesEveryNonCanonicalForm) {
  const std::vector<Invalid> cases{
      // missing padding: a length that is not a multiple of 4
      {"Zg", "longitud 2 no es múltiplo de 4"},
      {"Zm8", "longitud 3 no es múltiplo de 4"},
      {"Zm9vYg", "longitud 6 no es múltiplo de 4"},
      {"Z", "longitud 1 no es múltiplo de 4 (falta el relleno '=')"},
      // white space and line breaks are not part of the alphabet, wherever they are
      {"Zm9v\nYmFy", "carácter no válido 0x0A en la posición 4"},
      {"Zm9v YmFy", "carácter no válido 0x20 en la posición 4"},
      {"Zm9vYmFy\r\n", "carácter no válido 0x0D en la posición 8"},
      {"\tZm9v", "carácter no válido 0x09 en la posición 0"},
      // other alphabets and stray characters
      {"Zm9v-_8=", "carácter no válido '-' en la posición 4"},
      {"Zm9v*A==", "carácter no válido '*' en la posición 4"},
      {"Zm\xC3\xA9v", "carácter no válido 0xC3 en la posición 2"},
      {std::string("Zm\0v", 4), "carácter no válido 0x00 en la posición 2"},
      // padding where it does not belong, or more of it than the data needs
      {"Zg==Zg==", "relleno '=' fuera de lugar en la posición 2"},
      {"Z===", "relleno '=' fuera de lugar en la posición 1"},
      {"====", "relleno '=' fuera de lugar en la posición 0"},
      {"Zm=v", "relleno '=' fuera de lugar en la posición 2"},
      {"Zm9v=", "relleno '=' fuera de lugar en la posición 4"},
      {"Zg===", "relleno '=' fuera de lugar en la posición 2"},
      {"Zg=", "longitud 3 no es múltiplo de 4"},
      // unused bits of the last symbol set: another spelling of the same bytes
      {"Zh==", "bits sobrantes distintos de cero en el último carácter, posición 1"},
      {"Zm9=", "bits sobrantes distintos de cero en el último carácter, posición 2"},
      {"Zm9vYh==", "posición 5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto decoded = decode_base64(c.text);
    ASSERT_FALSE(decoded.has_value());
    EXPECT_THAT(decoded.error(), HasSubstr(c.fault));
  }
}

TEST(Base64Decode, FaultInALongTextNamesItsPosition) {
  std::string text = encode(std::vector<std::uint8_t>(3000, 0x55));
  text[2345] = '.';
  const auto decoded = decode_base64(text);
  ASSERT_FALSE(decoded.has_value());
  EXPECT_EQ(decoded.error(), "carácter no válido '.' en la posición 2345");
}

}  // namespace
}  // namespace corvela::peripherals
