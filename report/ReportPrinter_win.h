// "Print...": the report's lines on paper in 10-point Courier, page after page.
//
// Call sequence (PrintReport does all of it):
//   ReportPrinter printer;
//   if (printer.ChoosePrinter(owner) == -1) return;   // cancelled: no job
//   printer.StartDocument(); printer.CreatePrintFont();
//   printer.m_y = printer.PointsToDeviceY(printer.m_topMargin);
//   printer.StartPage();
//   for (line : lines) printer.PrintLine(line);
//   printer.EndPage(); printer.EndDocument();
//   // destruction releases the device context, then deletes the font
#pragma once

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

namespace report {

class ReportPrinter {
 public:
  ReportPrinter() = default;
  ReportPrinter(const ReportPrinter&) = delete;
  ReportPrinter& operator=(const ReportPrinter&) = delete;
  // Aborts a document still open, releases the device context, deletes the font.
  ~ReportPrinter();

  // Shows the print dialog (not the setup dialog; printing to a file disabled),
  // modal to `owner` when one is given. Returns 0 with the chosen printer's
  // device context attached, or -1 when the user cancels or no context came back.
  int ChoosePrinter(HWND owner = nullptr);
  // Starts the print job with an empty document name; reads m_pageHeight.
  void StartDocument();
  // Creates 10-point fixed-pitch "Courier" for this printer and selects it.
  void CreatePrintFont();
  // Prints one line at the left margin and moves down; first ends the page and
  // starts a new one when the line and the gap would reach the bottom margin.
  void PrintLine(std::u16string_view text);

  void StartPage();
  void EndPage();
  void EndDocument();

  // Lengths in points (1/72 inch) in device units, through the printer's own
  // dots per inch across and down.
  int PointsToDeviceX(int points) const;
  int PointsToDeviceY(int points) const;

  HDC GetSafeHdc() const { return m_hDC; }

  int m_pageHeight = 0;      // device units: the printable height
  HFONT m_font = nullptr;
  int m_leftMargin = 50;     // points
  int m_topMargin = 50;      // points
  int m_bottomMargin = 130;  // points
  int m_lineGap = 2;         // points between two lines
  int m_y = 0;               // device units: top of the next line on this page

 private:
  HDC m_hDC = nullptr;
  HGDIOBJ m_hOldFont = nullptr;
  bool m_bInDocument = false;
};

// The Print command: lets the user choose the printer, then prints the lines
// as a document of one or more pages. Returns false when the user cancelled.
bool PrintReport(HWND owner, const std::vector<std::u16string>& lines);

}  // namespace report
