// Code-page conversion of both platforms: the same bytes for the same text.
#include "textfile/CodePage.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct ToCase {
  const char* what;
  int32_t codePage;
  std::string bytes;
  std::u16string text;
};

const ToCase kToCases[] = {
    {"Windows-1252 letters and symbols", 1252, "A\xE9\x80\x9F", u"A\u00E9\u20AC\u0178"},
    {"Windows-1252 unassigned bytes map to C1 controls", 1252, "\x81\x8D\x8F\x90\x9D", u"\u0081\u008D\u008F\u0090\u009D"},
    {"Windows-1251", 1251, "\xC0\xFF", u"\u0410\u044F"},
    {"UTF-8", 65001, "\xD0\x96\xF0\x9F\x93\x81", u"\u0416\U0001F4C1"},
    {"UTF-8: an invalid byte becomes U+FFFD", 65001, "a\xFF" "b", u"a\uFFFDb"},
    {"empty input", 1252, "", u""},
};

TEST(CodePage, ToUtf16) {
  for (const auto& c : kToCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(codepage::ToUtf16(c.codePage, c.bytes), c.text);
  }
}

struct FromCase {
  const char* what;
  int32_t codePage;
  std::u16string text;
  std::string bytes;
};

const FromCase kFromCases[] = {
    {"Windows-1252 letters and symbols", 1252, u"A\u00E9\u20AC\u0178", "A\xE9\x80\x9F"},
    {"Windows-1252: characters it lacks become #", 1252, u"x\u4E2Dy\u0416", "x#y#"},
    // Windows gives one default character for each unit of a surrogate pair.
    {"Windows-1252: a character beyond 16 bits", 1252, u"a\U0001F4C1b", "a##b"},
    {"Windows-1252: a lone surrogate", 1252, u"a\xD800" u"b", "a#b"},
    // Characters without a best-fit letter (Windows maps e-acute to e in 1251).
    {"Windows-1251", 1251, u"\u0410\u044F\u4E2D", "\xC0\xFF#"},
    {"UTF-8", 65001, u"\u0416\U0001F4C1", "\xD0\x96\xF0\x9F\x93\x81"},
    {"UTF-8: a lone surrogate becomes U+FFFD", 65001, u"a\xDC00" u"b", "a\xEF\xBF\xBD" "b"},
    {"empty text", 1252, u"", ""},
};

TEST(CodePage, FromUtf16) {
  for (const auto& c : kFromCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(codepage::FromUtf16(c.codePage, c.text), c.bytes);
  }
}

}  // namespace
