// UTF-8 round trips (including bytes that are not UTF-8), case mapping and trimming.
#include "core/Text.h"

#include <gtest/gtest.h>

TEST(Text, Utf8RoundTripsAnyBytes) {
  const std::string cases[] = {"", "plain", "caf\xc3\xa9", "\xf0\x9f\x93\x81 folder", "bad\xff\xfe", "\xc3", "\xed\xa0\x80",
                               "\xc0\xaf"};
  for (const auto& bytes : cases) {
    EXPECT_EQ(text::ToUtf8(text::FromUtf8(bytes)), bytes) << bytes;
  }
  EXPECT_EQ(text::FromUtf8("caf\xc3\xa9"), u"caf\u00e9");
  EXPECT_EQ(text::FromUtf8("\xf0\x9f\x93\x81").size(), 2u);  // one code point outside the BMP, two units
}

TEST(Text, AsciiUpperTouchesOnlyAsciiLetters) {
  EXPECT_EQ(text::AsciiUpper(u"c:\\apps\\tallyra.exe \u00e9"), u"C:\\APPS\\TALLYRA.EXE \u00e9");
}

TEST(Text, TrimAndDecimal) {
  EXPECT_EQ(text::Trim(u" \t a b \r\n"), u"a b");
  EXPECT_EQ(text::TrimRight(u"D:\\ "), u"D:\\");
  EXPECT_EQ(text::Decimal(0), u"0");
  EXPECT_EQ(text::Decimal(18446744073709551615ull), u"18446744073709551615");
}
