// "Print..." for real under Wine: the system's print dialog answered by the
// test, the job printed by the test bed's PDF printer, the PDF's text and layout.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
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
#include "win/ErrorText.h"
#include "core/WideText.h"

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
  std::wstring message, caption;  // of the message box the print ended with, if any
  std::vector<std::wstring> strays;
  std::string info, fonts;
  std::string pdf;  // the job's PDF itself
  std::vector<Page> pages;
  std::string failure;
};

class ReportPrintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_scratch = ScratchFolder(L"print_" + std::to_wstring(GetCurrentProcessId()));
    m_marker = "C:\\printcheck" + std::to_string(GetCurrentProcessId()) + "x" + std::to_string(GetTickCount64());
    m_owner = CreateWindowExW(0, L"STATIC", L"Tallyra", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr, nullptr,
                              nullptr);
  }
  void TearDown() override {
    DestroyWindow(m_owner);
    RemoveTree(m_scratch);
  }

  static constexpr const char16_t* kFailedText = u"The report could not be printed.";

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
    out.printed = PrintWithOk(lines, {}, false, out) == report::PrintOutcome::kPrinted;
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
    out.pdf = ReadFileBytes(m_scratch + L"job.pdf");
    out.pages = ParseBbox(ReadFileBytes(m_scratch + L"bbox.html"));
    return out;
  }

  // The Print command with OK pressed in the print dialog; with `answerMessage`
  // the message box that follows is read (out.message) and closed. Any other
  // window the command opens is a stray (out.strays).
  report::PrintOutcome PrintWithOk(const std::vector<std::u16string>& lines, const report::PrintSpooler& spooler,
                                   bool answerMessage, Printout& out) {
    report::PrintOutcome outcome = report::PrintOutcome::kCancelled;
    Answerer answerer([&out, answerMessage](DWORD thread) {
      HWND dialog = WaitForDialog(thread);
      if (dialog == nullptr) return;
      PressButton(dialog, IDOK);
      WaitUntilGone(dialog);
      if (!answerMessage) return;
      HWND box = WaitForDialog(thread, {dialog}, 60000);
      if (box == nullptr) return;
      out.message = StaticTexts(box);
      out.caption = TextOf(box);
      PressButton(box, IDOK);
      WaitUntilGone(box);
    });
    outcome = report::PrintReport(m_owner, lines, kFailedText, spooler);
    out.strays = answerer.Finish();
    return outcome;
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
  HWND m_owner = nullptr;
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
    printed = report::PrintReport(owner, Lines(3), kFailedText) != report::PrintOutcome::kCancelled;
    EXPECT_TRUE(answerer.Finish().empty());
  }
  DestroyWindow(owner);
  EXPECT_FALSE(printed);
  EXPECT_NEAR((placed.left + placed.right) / 2, (ownerRect.left + ownerRect.right) / 2, 1);
  EXPECT_NEAR((placed.top + placed.bottom) / 2, (ownerRect.top + ownerRect.bottom) / 2, 1);
  Sleep(2000);
  EXPECT_EQ(JobCount(), before);
}

// The glyphs a font of the PDF names in its encoding, in the order of their
// codes ("g" and the glyph's number in hex, as the printer driver names
// glyphs of a font without names of its own), with the font's name without
// its subset prefix: for the fonts the PDF has no Unicode map for.
std::vector<std::pair<std::string, std::vector<std::string>>> UnmappedFontGlyphs(const std::string& pdf) {
  std::vector<std::pair<std::string, std::vector<std::string>>> fonts;
  static const std::regex font(R"re(<<\s*/BaseFont\s*/[A-Z]{6}\+([A-Za-z0-9-]+)([^>]*)>>)re");
  for (auto it = std::sregex_iterator(pdf.begin(), pdf.end(), font); it != std::sregex_iterator(); ++it) {
    const std::string dict = (*it)[2];
    std::smatch encoding;
    if (dict.find("/ToUnicode") != std::string::npos ||
        !std::regex_search(dict, encoding, std::regex(R"re(/Encoding\s+(\d+)\s+0\s+R)re"))) {
      continue;
    }
    std::smatch differences;
    const std::regex object("(^|\\s)" + encoding[1].str() + R"re(\s+0\s+obj\s*<<[^>]*/Differences\s*\[\s*0\s*([^\]]*)\])re");
    if (!std::regex_search(pdf, differences, object)) continue;
    std::vector<std::string> glyphs;
    std::istringstream names(differences[2].str());
    for (std::string name; std::getline(names, name, '/');) {
      name.erase(name.find_last_not_of(" \r\n") + 1);
      if (!name.empty()) glyphs.push_back(name);
    }
    fonts.emplace_back((*it)[1], glyphs);
  }
  return fonts;
}

int CALLBACK CollectFaceName(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM faces) {
  reinterpret_cast<std::vector<std::wstring>*>(faces)->push_back(font->lfFaceName);
  return 1;
}

// The glyph names of `text` in the installed font whose name, without spaces, is `pdfName`.
std::vector<std::string> GlyphNames(const std::string& pdfName, const std::u16string& text) {
  const HDC screen = GetDC(nullptr);
  std::vector<std::wstring> faces;
  LOGFONTW all = {};
  all.lfCharSet = DEFAULT_CHARSET;
  EnumFontFamiliesExW(screen, &all, CollectFaceName, reinterpret_cast<LPARAM>(&faces), 0);
  std::vector<std::string> names;
  for (const std::wstring& face : faces) {
    std::string squeezed;
    for (wchar_t c : face) {
      if (c != L' ') squeezed += static_cast<char>(c);
    }
    if (squeezed != pdfName) continue;
    const HFONT font = CreateFontW(-40, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, face.c_str());
    const HGDIOBJ old = SelectObject(screen, font);
    std::vector<WORD> glyphs(text.size());
    GetGlyphIndicesW(screen, reinterpret_cast<const wchar_t*>(text.data()), static_cast<int>(text.size()), glyphs.data(),
                     GGI_MARK_NONEXISTING_GLYPHS);
    SelectObject(screen, old);
    DeleteObject(font);
    for (WORD glyph : glyphs) {
      char name[8];
      std::snprintf(name, sizeof(name), "g%x", glyph);
      names.push_back(name);
    }
    break;
  }
  ReleaseDC(nullptr, screen);
  return names;
}

// Names beyond Latin-1 print in their own characters. The Greek and Cyrillic
// names read back from the job as text; the Chinese one is set in a stand-in
// font the PDF has no Unicode map for, so its glyphs are read back instead:
// they must be that font's glyphs of those characters.
TEST_F(ReportPrintTest, NamesInEveryScriptPrintInTheirOwnCharacters) {
  const std::u16string folder = text::FromUtf8(m_marker);
  const std::u16string greek = u"\u0391\u03c1\u03c7\u03b5\u03af\u03b1";
  const std::u16string cyrillic = u"\u0414\u043e\u043a\u0443\u043c\u0435\u043d\u0442\u044b";
  const std::u16string chinese = u"\u6587\u4ef6\u5939";
  std::vector<ListRow> rows = {{u".", u"30,000"}};
  for (const std::u16string& name : {greek, cyrillic, chinese}) rows.push_back({folder + u"\\" + name, u"1,000"});
  const std::vector<std::u16string> lines = report::BuildReportLines(u"Folder:", folder, rows, u"Total:", 33000);
  const Printout out = Print(lines);
  ASSERT_TRUE(out.printed);
  ASSERT_TRUE(out.failure.empty()) << out.failure;
  EXPECT_TRUE(out.strays.empty());
  ASSERT_EQ(out.pages.size(), 1u);

  // Text extraction reads the stand-in's glyphs as control characters: those
  // words are set apart (their font's box also puts them on a line of their own).
  Page readable = out.pages[0];
  std::vector<Word> unreadable;
  std::erase_if(readable.words, [&unreadable](const Word& word) {
    const bool control = std::any_of(word.text.begin(), word.text.end(), [](char c) { return c > 0 && c < 0x20; });
    if (control) unreadable.push_back(word);
    return control;
  });
  const auto printed = LinesOf(readable);
  ASSERT_EQ(printed.size(), 6u) << "heading, four rows, total";
  const auto wordsOf = [](const std::vector<Word>& line) {
    std::vector<std::string> words;
    for (const Word& word : line) words.push_back(word.text);
    return words;
  };
  const std::string path = m_marker + "\\";
  EXPECT_EQ(wordsOf(printed[2]), (std::vector<std::string>{path + text::ToUtf8(greek), "1,000"}));
  EXPECT_EQ(wordsOf(printed[3]), (std::vector<std::string>{path + text::ToUtf8(cyrillic), "1,000"}));
  EXPECT_EQ(wordsOf(printed[4]), (std::vector<std::string>{path, "1,000"}));
  // The Chinese name sits on that line, right after the folder.
  ASSERT_EQ(unreadable.size(), 1u);
  EXPECT_LT(unreadable[0].yMin, printed[4][0].yMax);
  EXPECT_GT(unreadable[0].yMax, printed[4][0].yMin);
  // Extraction drops the glyph of code 0, so the word may start one 10-point character later.
  EXPECT_GE(unreadable[0].xMin, printed[4][0].xMax - 0.5);
  EXPECT_LE(unreadable[0].xMin, printed[4][0].xMax + 10.5);

  const auto unmapped = UnmappedFontGlyphs(out.pdf);
  ASSERT_EQ(unmapped.size(), 1u) << out.fonts;
  const auto& [fontName, glyphs] = unmapped[0];
  const std::vector<std::string> expected = GlyphNames(fontName, chinese);
  ASSERT_EQ(expected.size(), chinese.size()) << "no installed font is named " << fontName;
  for (const std::string& glyph : expected) EXPECT_NE(glyph, "gffff") << "the font lacks a character";
  EXPECT_EQ(glyphs, expected) << fontName;
}

// A spooler call that fails: the job is abandoned (nothing reaches the
// printer), and the user is told with the system's reason, as Save tells.
struct SpoolerFault {
  const char* name;
  const char* step;  // "startDoc", "endPage" or "endDoc"
  int failingCall;   // the step's first call is 1
  int rows;
  DWORD error;
  report::PrintOutcome outcome;
  int aborts;        // AbortDoc calls: one for a job that had started
};

class ReportPrintFaultTest : public ReportPrintTest, public ::testing::WithParamInterface<SpoolerFault> {};

TEST_P(ReportPrintFaultTest, AbortsTheJobAndTellsTheUser) {
  const SpoolerFault& fault = GetParam();
  const int before = JobCount();
  ASSERT_GE(before, 0);
  int calls = 0, aborts = 0, endDocs = 0;
  // The step fails as GDI fails: an answer <= 0 with the reason in GetLastError.
  auto failing = [&](const char* step) {
    return std::string(step) == fault.step && ++calls == fault.failingCall;
  };
  report::PrintSpooler spooler;
  spooler.startDoc = [&](HDC dc, const DOCINFOW* info) {
    if (!failing("startDoc")) return StartDocW(dc, info);
    SetLastError(fault.error);
    return SP_ERROR;
  };
  spooler.endPage = [&](HDC dc) {
    if (!failing("endPage")) return EndPage(dc);
    SetLastError(fault.error);
    return 0;
  };
  spooler.endDoc = [&](HDC dc) {
    ++endDocs;
    if (!failing("endDoc")) return EndDoc(dc);
    SetLastError(fault.error);
    return 0;
  };
  spooler.abortDoc = [&](HDC dc) {
    ++aborts;
    return AbortDoc(dc);
  };
  const bool told = fault.outcome == report::PrintOutcome::kFailed;
  Printout out;
  EXPECT_EQ(PrintWithOk(Lines(fault.rows), spooler, told, out), fault.outcome);
  EXPECT_EQ(calls, fault.failingCall) << "the step was reached";
  EXPECT_EQ(aborts, fault.aborts);
  if (std::string(fault.step) != "endDoc") {
    EXPECT_EQ(endDocs, 0) << "a failed job is not ended as printed";
  }
  EXPECT_TRUE(out.strays.empty()) << out.strays.front();
  if (told) {
    std::wstring expected = W(kFailedText);
    if (fault.error != 0) expected += L"\n\n" + std::wstring(W(SystemErrorText(fault.error)));
    EXPECT_EQ(out.message, expected);
    EXPECT_EQ(out.caption, L"Tallyra") << "captioned like the main window";
  }
  Sleep(2000);
  EXPECT_EQ(JobCount(), before) << "an abandoned job reaches no printer";
}

INSTANTIATE_TEST_SUITE_P(
    Steps, ReportPrintFaultTest,
    ::testing::Values(
        SpoolerFault{"StartDocFails", "startDoc", 1, 3, ERROR_ACCESS_DENIED, report::PrintOutcome::kFailed, 0},
        SpoolerFault{"StartDocFailsWithoutReason", "startDoc", 1, 3, 0, report::PrintOutcome::kFailed, 0},
        SpoolerFault{"StartDocCancelledByTheUser", "startDoc", 1, 3, ERROR_CANCELLED, report::PrintOutcome::kCancelled, 0},
        SpoolerFault{"LastEndPageFails", "endPage", 1, 3, ERROR_DISK_FULL, report::PrintOutcome::kFailed, 1},
        SpoolerFault{"EndPageBetweenPagesFails", "endPage", 2, 200, ERROR_NOT_ENOUGH_MEMORY, report::PrintOutcome::kFailed, 1},
        SpoolerFault{"EndDocFails", "endDoc", 1, 3, ERROR_PRINT_CANCELLED, report::PrintOutcome::kFailed, 1}),
    [](const ::testing::TestParamInfo<SpoolerFault>& param) { return std::string(param.param.name); });

}  // namespace
