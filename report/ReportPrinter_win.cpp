// Printing the report through a printer device context of our own.
#include "report/ReportPrinter_win.h"

#include <commdlg.h>

#include "win/DialogPlacement.h"
#include "win/Handles.h"

namespace report {

ReportPrinter::~ReportPrinter() {
  // Owners declared in reverse order of release: the font leaves the context, the context goes, then the font.
  const CScopedFont font(m_font);
  const CScopedDC dc(m_hDC);
  if (dc) {
    if (m_bInDocument) AbortDoc(dc.Get());
    if (m_hOldFont != nullptr) SelectObject(dc.Get(), m_hOldFont);
  }
}

int ReportPrinter::ChoosePrinter(HWND owner) {
  PRINTDLGW pd = {};
  pd.lStructSize = sizeof(pd);
  pd.hwndOwner = owner;
  pd.Flags = PD_RETURNDC | PD_DISABLEPRINTTOFILE;
  BOOL chosen = FALSE;
  {
    const win::CCenterNextOwnedWindow centering(owner);
    chosen = PrintDlgW(&pd);
  }
  // The dialog hands back its printer settings too; we keep no choice between prints.
  const CScopedGlobal devMode(pd.hDevMode);
  const CScopedGlobal devNames(pd.hDevNames);
  CScopedDC dc(pd.hDC);
  if (!chosen || !dc) return -1;
  m_hDC = dc.Detach();
  return 0;
}

void ReportPrinter::StartDocument() {
  DOCINFOW info = {};
  info.cbSize = sizeof(info);
  info.lpszDocName = L"";
  // A failed start is not reported: the pages that follow simply reach no printer.
  m_bInDocument = StartDocW(m_hDC, &info) > 0;
  m_pageHeight = GetDeviceCaps(m_hDC, VERTRES);
}

void ReportPrinter::CreatePrintFont() {
  m_font = CreateFontW(-MulDiv(10, GetDeviceCaps(m_hDC, LOGPIXELSY), 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                       ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FIXED_PITCH, L"Courier");
  if (m_font != nullptr) {
    HGDIOBJ old = SelectObject(m_hDC, m_font);
    if (m_hOldFont == nullptr) m_hOldFont = old;
  }
}

int ReportPrinter::PointsToDeviceX(int points) const { return MulDiv(points, GetDeviceCaps(m_hDC, LOGPIXELSX), 72); }

int ReportPrinter::PointsToDeviceY(int points) const { return MulDiv(points, GetDeviceCaps(m_hDC, LOGPIXELSY), 72); }

void ReportPrinter::PrintLine(std::u16string_view text) {
  const int x = PointsToDeviceX(m_leftMargin);
  // An empty line is measured as one letter so that it still takes a line's height.
  const std::u16string_view measured = text.empty() ? std::u16string_view(u"A") : text;
  SIZE extent = {};
  GetTextExtentPoint32W(m_hDC, reinterpret_cast<const wchar_t*>(measured.data()), static_cast<int>(measured.size()),
                        &extent);
  const int gap = PointsToDeviceY(m_lineGap);
  if (m_y + gap + extent.cy > m_pageHeight - PointsToDeviceY(m_bottomMargin)) {
    EndPage();
    StartPage();
    m_y = PointsToDeviceY(m_topMargin);
  }
  TextOutW(m_hDC, x, m_y, reinterpret_cast<const wchar_t*>(text.data()), static_cast<int>(text.size()));
  m_y += gap + extent.cy;
}

void ReportPrinter::StartPage() { ::StartPage(m_hDC); }

void ReportPrinter::EndPage() { ::EndPage(m_hDC); }

void ReportPrinter::EndDocument() {
  ::EndDoc(m_hDC);
  m_bInDocument = false;
}

bool PrintReport(HWND owner, const std::vector<std::u16string>& lines) {
  ReportPrinter printer;
  if (printer.ChoosePrinter(owner) == -1) return false;
  printer.StartDocument();
  printer.CreatePrintFont();
  printer.m_y = printer.PointsToDeviceY(printer.m_topMargin);
  printer.StartPage();
  for (const std::u16string& line : lines) printer.PrintLine(line);
  printer.EndPage();
  printer.EndDocument();
  return true;
}

}  // namespace report
