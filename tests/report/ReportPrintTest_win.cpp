// "Print..." for real under Wine: the system's print dialog answered by the
// test, the job printed by the test bed's PDF printer, the PDF's text and layout.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/support/DialogDriver_win.h"
#include "tests/support/WinTestEnv_win.h"
#include "core/Text.h"
#include "report/ReportLines.h"
#include "report/ReportPrinter_win.h"

using namespace testing_win;

namespace {

struct Word {
  double xMin, yMin, xMax, yMax;
  std::string text;
};

struct Page {
  double width = 0, height = 0;
  std::vector<Word> words;
};

// A word of `pdftotext -bbox` output as plain text: its entities decoded, and
// the soft hyphen text extraction reads for the printer's hyphen glyph taken as "-".
std::string PlainWord(const std::string& html) {
  static constexpr std::pair<std::string_view, std::string_view> kSpellings[] = {
      {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"\xC2\xAD", "-"}};
  std::string plain;
  plain.reserve(html.size());
  for (size_t i = 0; i < html.size();) {
    bool replaced = false;
    for (const auto& [spelled, meant] : kSpellings) {
      if (html.compare(i, spelled.size(), spelled) == 0) {
        plain += meant;
        i += spelled.size();
        replaced = true;
        break;
      }
    }
    if (!replaced) plain += html[i++];
  }
  return plain;
}

// The pages and words of `pdftotext -bbox` output.
std::vector<Page> ParseBbox(const std::string& html) {
  std::vector<Page> pages;
  static const std::regex tag(
      R"re(<page width="([0-9.]+)" height="([0-9.]+)">|<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
  for (auto it = std::sregex_iterator(html.begin(), html.end(), tag); it != std::sregex_iterator(); ++it) {
    const std::smatch& m = *it;
    if (m[1].matched) {
      pages.push_back({std::stod(m[1]), std::stod(m[2]), {}});
    } else if (!pages.empty()) {
      pages.back().words.push_back(
          {std::stod(m[3]), std::stod(m[4]), std::stod(m[5]), std::stod(m[6]), PlainWord(m[7])});
    }
  }
  return pages;
}

std::vector<std::string> WordsOf(const std::vector<std::u16string>& lines) {
  std::vector<std::string> words;
  for (const auto& line : lines) {
    std::istringstream in(text::ToUtf8(line));
    for (std::string word; in >> word;) words.push_back(word);
  }
  return words;
}

// The printed lines of a page, top to bottom, each left to right: words
// grouped by their top (text extraction itself reads the page in columns).
std::vector<std::vector<Word>> LinesOf(const Page& page) {
  std::map<long, std::vector<Word>> byTop;
  for (const Word& word : page.words) byTop[std::lround(word.yMin * 10)].push_back(word);
  std::vector<std::vector<Word>> lines;
  for (auto& [top, words] : byTop) {
    std::sort(words.begin(), words.end(), [](const Word& a, const Word& b) { return a.xMin < b.xMin; });
    lines.push_back(words);
  }
  return lines;
}

// How many line steps from the page's first printed line to its last, plus one.
long LineSlots(const Page& page, double step) {
  const auto lines = LinesOf(page);
  return std::lround((lines.back()[0].yMin - lines.front()[0].yMin) / step) + 1;
}

struct Printout {
  bool printed = false;
  std::vector<std::wstring> strays;
  std::string info, fonts;
  std::vector<Page> pages;
  std::string failure;
};

class ReportPrintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_scratch = ScratchFolder(L"print_" + std::to_wstring(GetCurrentProcessId()));
    m_marker = "C:\\printcheck" + std::to_string(GetCurrentProcessId()) + "x" + std::to_string(GetTickCount64());
  }
  void TearDown() override { RemoveTree(m_scratch); }

  std::vector<std::u16string> Lines(int rowCount) const {
    std::vector<ListRow> rows = {{u".", u"30,000"}};
    const std::u16string folder = text::FromUtf8(m_marker);
    for (int i = 1; i < rowCount; ++i) {
      rows.push_back({folder + u"\\folder" + text::Decimal(static_cast<uint64_t>(i)), text::Decimal(1000u + i)});
    }
    // A name over 60 columns takes two printed lines.
    rows.push_back({folder + u"\\" + std::u16string(70, u'n'), u"1,234,567"});
    return report::BuildReportLines(u"Folder:", folder, rows, u"Total:", 123456789);
  }

  // Prints the lines with OK pressed in the print dialog and reads the PDF back.
  Printout Print(const std::vector<std::u16string>& lines) {
    Printout out;
    const std::wstring stamp = m_scratch + L"stamp";
    WriteFileBytes(stamp, "");
    Sleep(1100);  // file times of a second's resolution: the PDF must be newer
    {
      Answerer answerer([](DWORD thread) {
        HWND dialog = WaitForDialog(thread);
        if (dialog == nullptr) return;
        PressButton(dialog, IDOK);
        WaitUntilGone(dialog);
      });
      out.printed = report::PrintReport(nullptr, lines);
      out.strays = answerer.Finish();
    }
    int status = -1;
    const std::string log = RunHostShell("sh '" TALLYRA_SOURCE_DIR "/tests/report/pdf-extract.sh' '" + m_marker + "' '" +
                                             UnixPath(stamp) + "' '" + UnixPath(m_scratch) + "' 120",
                                         &status, 180000);
    if (status != 0) {
      out.failure = log;
      return out;
    }
    out.info = ReadFileBytes(m_scratch + L"info.txt");
    out.fonts = ReadFileBytes(m_scratch + L"fonts.txt");
    out.pages = ParseBbox(ReadFileBytes(m_scratch + L"bbox.html"));
    return out;
  }

  static int JobCount() {
    int status = -1;
    const std::string out = RunHostShell("lpstat -W all -o PDF | wc -l", &status);
    return status == 0 ? std::atoi(out.c_str()) : -1;
  }

  // What every printout holds: the report's words in order, one fixed-pitch
  // font, every page starting at the same top, none running into the bottom margin.
  static void ExpectReportLayout(const Printout& out, const std::vector<std::u16string>& lines) {
    std::vector<std::string> printed;
    for (const Page& page : out.pages) {
      for (const auto& line : LinesOf(page)) {
        for (const Word& word : line) printed.push_back(word.text);
      }
    }
    EXPECT_EQ(printed, WordsOf(lines));

    EXPECT_TRUE(std::regex_search(out.fonts, std::regex("Courier|Mono", std::regex::icase))) << out.fonts;
    const Word& first = out.pages[0].words[0];
    const double pitch = (first.xMax - first.xMin) / static_cast<double>(first.text.size());
    for (const Page& page : out.pages) {
      for (const Word& word : page.words) {
        EXPECT_NEAR((word.xMax - word.xMin) / static_cast<double>(word.text.size()), pitch, 0.01) << word.text;
      }
    }

    // The document's name is empty.
    EXPECT_TRUE(std::regex_search(out.info, std::regex("(^|\n)Title: *\n"))) << out.info;

    for (const Page& page : out.pages) {
      ASSERT_FALSE(page.words.empty());
      EXPECT_NEAR(page.words[0].yMin, first.yMin, 0.01) << "every page starts at the top margin";
      EXPECT_NEAR(page.words[0].xMin, first.xMin, 0.01) << "every line starts at the left margin";
      for (const Word& word : page.words) {
        EXPECT_LE(word.yMax + 2, page.height - 130 + 0.5) << "a line ran into the bottom margin: " << word.text;
      }
    }
  }

  std::wstring m_scratch;
  std::string m_marker;  // letters and digits only: part of every printed path
};

TEST_F(ReportPrintTest, ShortListPrintsOnOnePage) {
  const std::vector<std::u16string> lines = Lines(3);
  const Printout out = Print(lines);
  ASSERT_TRUE(out.printed);
  ASSERT_TRUE(out.failure.empty()) << out.failure;
  EXPECT_TRUE(out.strays.empty());
  EXPECT_NE(out.info.find("Pages:           1\n"), std::string::npos) << out.info;
  ASSERT_EQ(out.pages.size(), 1u);
  ExpectReportLayout(out, lines);
}

TEST_F(ReportPrintTest, LongListContinuesOnFurtherPages) {
  const std::vector<std::u16string> lines = Lines(200);
  const Printout out = Print(lines);
  ASSERT_TRUE(out.printed);
  ASSERT_TRUE(out.failure.empty()) << out.failure;
  ASSERT_GT(out.pages.size(), 1u);
  ExpectReportLayout(out, lines);
  // The empty line after the heading keeps its place as a blank line.
  const auto firstPage = LinesOf(out.pages[0]);
  const double step = firstPage[2][0].yMin - firstPage[1][0].yMin;  // two rows in a row
  EXPECT_NEAR(firstPage[1][0].yMin - firstPage[0][0].yMin, 2 * step, 0.05) << "the empty line after the heading";
  // Pages are filled alike: every page but the last holds as many lines as the first.
  for (size_t i = 1; i + 1 < out.pages.size(); ++i) {
    EXPECT_EQ(LineSlots(out.pages[i], step), LineSlots(out.pages[0], step)) << "page " << i;
  }
}

// Cancel prints nothing; the print dialog opens centred on its owner, not at its corner.
TEST_F(ReportPrintTest, CancelPrintsNothing) {
  const int before = JobCount();
  ASSERT_GE(before, 0);
  const HWND owner = CreateWindowExW(0, L"STATIC", L"Tallyra", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 150, 120, 760, 560,
                                     nullptr, nullptr, nullptr, nullptr);
  RECT ownerRect{};
  GetWindowRect(owner, &ownerRect);
  RECT placed{};
  bool printed = true;
  {
    Answerer answerer([&placed](DWORD thread) {
      HWND dialog = WaitForDialog(thread);
      if (dialog == nullptr) return;
      GetWindowRect(dialog, &placed);
      PressButton(dialog, IDCANCEL);
      WaitUntilGone(dialog);
    });
    printed = report::PrintReport(owner, Lines(3));
    EXPECT_TRUE(answerer.Finish().empty());
  }
  DestroyWindow(owner);
  EXPECT_FALSE(printed);
  EXPECT_NEAR((placed.left + placed.right) / 2, (ownerRect.left + ownerRect.right) / 2, 1);
  EXPECT_NEAR((placed.top + placed.bottom) / 2, (ownerRect.top + ownerRect.bottom) / 2, 1);
  Sleep(2000);
  EXPECT_EQ(JobCount(), before);
}

}  // namespace
