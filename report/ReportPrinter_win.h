// "Print...": the report's lines on paper in a 10-point fixed-pitch font, page after page.
//
// Call sequence (PrintReport does all of it, and stops at the first step that fails):
//   ReportPrinter printer;
//   if (printer.ChoosePrinter(owner) == -1) return;   // cancelled: no job
//   printer.StartDocument(); printer.CreatePrintFont();
//   printer.m_y = printer.PointsToDeviceY(printer.m_topMargin);
//   printer.StartPage();
//   for (line : lines) printer.PrintLine(line);
//   printer.EndPage(); printer.EndDocument();
//   // destruction aborts a job still open, releases the device context, then deletes the fonts
//
// Every name prints in its own characters: the lines are set in "Courier New"
// (any character set), and a character that font lacks is set in the first
// font of the printer's that has it, fixed-pitch fonts first.
#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "win/Handles.h"

namespace report {

// The spooler calls of a print job, each answering as its GDI function does
// (> 0 for success, else with the reason in GetLastError). Tests replace one
// to make a job fail at that step.
struct PrintSpooler {
  std::function<int(HDC, const DOCINFOW*)> startDoc = [](HDC dc, const DOCINFOW* info) { return ::StartDocW(dc, info); };
  std::function<int(HDC)> startPage = [](HDC dc) { return ::StartPage(dc); };
  std::function<int(HDC)> endPage = [](HDC dc) { return ::EndPage(dc); };
  std::function<int(HDC)> endDoc = [](HDC dc) { return ::EndDoc(dc); };
  std::function<int(HDC)> abortDoc = [](HDC dc) { return ::AbortDoc(dc); };
};

class ReportPrinter {
 public:
  explicit ReportPrinter(PrintSpooler spooler = {}) : m_spooler(std::move(spooler)) {}
  ReportPrinter(const ReportPrinter&) = delete;
  ReportPrinter& operator=(const ReportPrinter&) = delete;
  // Aborts a document still open, releases the device context, deletes the fonts.
  ~ReportPrinter();

  // Shows the print dialog (not the setup dialog; printing to a file disabled),
  // modal to `owner` when one is given. Returns 0 with the chosen printer's
  // device context attached, or -1 when the user cancels or no context came back.
  int ChoosePrinter(HWND owner = nullptr);
  // Each step below returns false when it failed, with the system's reason in
  // GetLastError (0 when the system gave none); the job is then aborted.
  // Starts the print job with an empty document name; reads m_pageHeight.
  bool StartDocument();
  // Creates the 10-point fixed-pitch font for this printer and selects it.
  bool CreatePrintFont();
  // Prints one line at the left margin and moves down; first ends the page and
  // starts a new one when the line and the gap would reach the bottom margin.
  bool PrintLine(std::u16string_view text);

  bool StartPage();
  bool EndPage();
  bool EndDocument();
  // Abandons the job: nothing of it is printed.
  void AbortDocument();

  // Lengths in points (1/72 inch) in device units, through the printer's own
  // dots per inch across and down.
  int PointsToDeviceX(int points) const;
  int PointsToDeviceY(int points) const;

  HDC GetSafeHdc() const { return m_hDC; }

  int m_pageHeight = 0;      // device units: the printable height
  int m_leftMargin = 50;     // points
  int m_topMargin = 50;      // points
  int m_bottomMargin = 130;  // points
  int m_lineGap = 2;         // points between two lines
  int m_y = 0;               // device units: top of the next line on this page

 private:
  // The font (index into m_fonts, 0 the print font) that sets `c`.
  size_t FontFor(char16_t c);
  bool HasGlyph(HFONT font, char16_t c) const;
  HFONT CreateFace(const std::wstring& face) const;
  // The printer's outline fonts that may stand in for the print font, fixed-pitch first.
  std::vector<std::wstring> StandInFaces() const;

  PrintSpooler m_spooler;
  HDC m_hDC = nullptr;
  HGDIOBJ m_hOldFont = nullptr;
  bool m_bInDocument = false;
  int m_fontHeight = 0;  // device units: the height CreateFont is asked for
  int m_lineHeight = 0;  // device units: the print font's cell height
  int m_ascent = 0;      // device units: the print font's baseline below the line's top
  std::vector<CScopedFont> m_fonts;
  std::vector<std::wstring> m_standIns;  // faces not yet made into fonts
  bool m_bStandInsListed = false;
  std::map<char16_t, size_t> m_fontOf;
};

enum class PrintOutcome { kPrinted, kCancelled, kFailed };

// The Print command: lets the user choose the printer, then prints the lines
// as a document of one or more pages. When a step of the job fails the job is
// aborted and a message box modal to `owner` says `failedText` and the
// system's reason.
PrintOutcome PrintReport(HWND owner, const std::vector<std::u16string>& lines, const std::u16string& failedText,
                         const PrintSpooler& spooler = {});

}  // namespace report
