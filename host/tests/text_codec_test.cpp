#include "core/text_codec.hpp"

#include <gtest/gtest.h>

namespace {

using tolvex::core::percent_decode;
using tolvex::core::utf8_lossy;

TEST(PercentDecode, DecodesOnlyWellFormedEscapes) {
  EXPECT_EQ(percent_decode("a%20b%2f%2F"), "a b//");
  EXPECT_EQ(percent_decode("%"), "%");
  EXPECT_EQ(percent_decode("%4"), "%4");
  EXPECT_EQ(percent_decode("%zz%41"), "%zzA");
  EXPECT_EQ(percent_decode("%00"), std::string(1, '\0'));
}

TEST(Utf8Lossy, ReplacesEachMaximalInvalidSubpart) {
  const std::string fffd = "\xEF\xBF\xBD";
  EXPECT_EQ(utf8_lossy(std::string_view("plain \xC3\xA9 \xF0\x9F\x98\x80")), "plain \xC3\xA9 \xF0\x9F\x98\x80");
  EXPECT_EQ(utf8_lossy(std::string_view("\xff")), fffd);
  EXPECT_EQ(utf8_lossy(std::string_view("\xE2\x82")), fffd);  // truncated sequence: one
  EXPECT_EQ(utf8_lossy(std::string_view("\xE2\x82x")), fffd + "x");
  EXPECT_EQ(utf8_lossy(std::string_view("\xC0\xAF")), fffd + fffd);             // overlong
  EXPECT_EQ(utf8_lossy(std::string_view("\xED\xA0\x80")), fffd + fffd + fffd);  // surrogate
  EXPECT_EQ(utf8_lossy(std::string_view("\xF4\x90\x80\x80")), fffd + fffd + fffd + fffd);
}

}  // namespace
