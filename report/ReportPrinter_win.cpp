// Printing the report through a printer device context of our own.
#include "report/ReportPrinter_win.h"

#include <commdlg.h>

#include <algorithm>
#include <optional>
#include <set>
#include <utility>

#include "core/WideText.h"
#include "win/DialogPlacement.h"
#include "win/ErrorText.h"
#include "win/WindowText.h"

namespace report {
namespace {

// Has every script a report's names come in, or links to fonts that do, on Windows.
constexpr wchar_t kPrintFace[] = L"Courier New";

bool IsSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDFFF; }

int CALLBACK CollectFace(const LOGFONTW* font, const TEXTMETRICW*, DWORD type, LPARAM context) {
  // Only outline fonts scale to the printer; "@" names are the vertical forms of East Asian fonts.
  if ((type & TRUETYPE_FONTTYPE) == 0 && (type & DEVICE_FONTTYPE) == 0) return 1;
  if (font->lfFaceName[0] == L'@') return 1;
  auto& faces = *reinterpret_cast<std::vector<std::pair<bool, std::wstring>>*>(context);
  faces.emplace_back((font->lfPitchAndFamily & 3) == FIXED_PITCH, font->lfFaceName);
  return 1;
}

}  // namespace

ReportPrinter::~ReportPrinter() {
  const CScopedDC dc(m_hDC);
  if (dc) {
    if (m_bInDocument) m_spooler.abortDoc(dc.Get());
    if (m_hOldFont != nullptr) SelectObject(dc.Get(), m_hOldFont);
  }
  // The fonts go after the context (members outlive this body).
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

bool ReportPrinter::StartDocument() {
  DOCINFOW info = {};
  info.cbSize = sizeof(info);
  info.lpszDocName = L"";
  SetLastError(0);
  m_bInDocument = m_spooler.startDoc(m_hDC, &info) > 0;
  m_pageHeight = GetDeviceCaps(m_hDC, VERTRES);
  return m_bInDocument;
}

HFONT ReportPrinter::CreateFace(const std::wstring& face) const {
  LOGFONTW font = {};
  font.lfHeight = m_fontHeight;
  font.lfWeight = FW_NORMAL;
  font.lfCharSet = DEFAULT_CHARSET;
  font.lfOutPrecision = OUT_TT_PRECIS;
  font.lfQuality = DEFAULT_QUALITY;
  font.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
  face.copy(font.lfFaceName, LF_FACESIZE - 1);
  return CreateFontIndirectW(&font);
}

bool ReportPrinter::CreatePrintFont() {
  m_fontHeight = -MulDiv(10, GetDeviceCaps(m_hDC, LOGPIXELSY), 72);
  CScopedFont font(CreateFace(kPrintFace));
  if (!font) return false;
  HGDIOBJ old = SelectObject(m_hDC, font.Get());
  if (old == nullptr || old == HGDI_ERROR) return false;
  if (m_hOldFont == nullptr) m_hOldFont = old;
  m_fonts.push_back(std::move(font));
  TEXTMETRICW metrics = {};
  if (!GetTextMetricsW(m_hDC, &metrics)) return false;
  m_lineHeight = metrics.tmHeight;
  m_ascent = metrics.tmAscent;
  // Lines of several fonts share the print font's baseline.
  SetTextAlign(m_hDC, TA_BASELINE | TA_LEFT | TA_NOUPDATECP);
  return true;
}

int ReportPrinter::PointsToDeviceX(int points) const { return MulDiv(points, GetDeviceCaps(m_hDC, LOGPIXELSX), 72); }

int ReportPrinter::PointsToDeviceY(int points) const { return MulDiv(points, GetDeviceCaps(m_hDC, LOGPIXELSY), 72); }

bool ReportPrinter::HasGlyph(HFONT font, char16_t c) const {
  const CSelectObject select(m_hDC, font);
  WORD glyph = 0xFFFF;
  const wchar_t wide = static_cast<wchar_t>(c);
  return GetGlyphIndicesW(m_hDC, &wide, 1, &glyph, GGI_MARK_NONEXISTING_GLYPHS) == 1 && glyph != 0xFFFF;
}

std::vector<std::wstring> ReportPrinter::StandInFaces() const {
  std::vector<std::pair<bool, std::wstring>> found;
  LOGFONTW all = {};
  all.lfCharSet = DEFAULT_CHARSET;
  EnumFontFamiliesExW(m_hDC, &all, CollectFace, reinterpret_cast<LPARAM>(&found), 0);
  // Fixed-pitch faces first, each face once, in the order the system lists them.
  std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<std::wstring> faces;
  std::set<std::wstring> seen = {kPrintFace};
  for (auto& [fixed, face] : found) {
    if (seen.insert(face).second) faces.push_back(std::move(face));
  }
  return faces;
}

size_t ReportPrinter::FontFor(char16_t c) {
  if (c < 0x80 || IsSurrogate(c)) return 0;
  if (const auto known = m_fontOf.find(c); known != m_fontOf.end()) return known->second;
  std::optional<size_t> chosen;
  for (size_t i = 0; i < m_fonts.size() && !chosen; ++i) {
    if (HasGlyph(m_fonts[i].Get(), c)) chosen = i;
  }
  if (!chosen) {
    if (!m_bStandInsListed) {
      m_standIns = StandInFaces();
      m_bStandInsListed = true;
    }
    for (auto face = m_standIns.begin(); face != m_standIns.end(); ++face) {
      CScopedFont font(CreateFace(*face));
      if (!font || !HasGlyph(font.Get(), c)) continue;
      m_fonts.push_back(std::move(font));
      m_standIns.erase(face);
      chosen = m_fonts.size() - 1;
      break;
    }
  }
  // No font has it: the print font shows its missing-character mark.
  m_fontOf.emplace(c, chosen.value_or(0));
  return chosen.value_or(0);
}

bool ReportPrinter::PrintLine(std::u16string_view text) {
  const int gap = PointsToDeviceY(m_lineGap);
  if (m_y + gap + m_lineHeight > m_pageHeight - PointsToDeviceY(m_bottomMargin)) {
    if (!EndPage() || !StartPage()) return false;
    m_y = PointsToDeviceY(m_topMargin);
  }
  int x = PointsToDeviceX(m_leftMargin);
  const int baseline = m_y + m_ascent;
  // Runs of characters that one font sets, each drawn where the one before ended.
  for (size_t start = 0; start < text.size();) {
    const size_t font = FontFor(text[start]);
    size_t end = start + 1;
    while (end < text.size() && FontFor(text[end]) == font) ++end;
    const auto* run = reinterpret_cast<const wchar_t*>(text.data() + start);
    const int length = static_cast<int>(end - start);
    const CSelectObject select(m_hDC, m_fonts[font].Get());
    SIZE extent = {};
    if (!TextOutW(m_hDC, x, baseline, run, length) || !GetTextExtentPoint32W(m_hDC, run, length, &extent)) {
      return false;
    }
    x += extent.cx;
    start = end;
  }
  m_y += gap + m_lineHeight;
  return true;
}

bool ReportPrinter::StartPage() {
  SetLastError(0);
  return m_spooler.startPage(m_hDC) > 0;
}

bool ReportPrinter::EndPage() {
  SetLastError(0);
  return m_spooler.endPage(m_hDC) > 0;
}

bool ReportPrinter::EndDocument() {
  SetLastError(0);
  const bool ended = m_spooler.endDoc(m_hDC) > 0;
  // A job whose end failed is still open: the destructor aborts it.
  if (ended) m_bInDocument = false;
  return ended;
}

void ReportPrinter::AbortDocument() {
  if (!m_bInDocument) return;
  m_spooler.abortDoc(m_hDC);
  m_bInDocument = false;
}

namespace {

bool PrintLines(ReportPrinter& printer, const std::vector<std::u16string>& lines) {
  if (!printer.StartDocument() || !printer.CreatePrintFont()) return false;
  printer.m_y = printer.PointsToDeviceY(printer.m_topMargin);
  if (!printer.StartPage()) return false;
  for (const std::u16string& line : lines) {
    if (!printer.PrintLine(line)) return false;
  }
  return printer.EndPage() && printer.EndDocument();
}

// As the Save command tells a failure: modal to the main window, captioned like it.
void TellFailure(HWND owner, const std::u16string& failedText, DWORD error) {
  std::u16string message = failedText;
  if (error != 0) message += u"\n\n" + SystemErrorText(error);
  const std::u16string caption = win::WindowText(owner);
  MessageBoxW(owner, W(message), caption.empty() ? nullptr : W(caption), MB_OK | MB_ICONERROR);
}

}  // namespace

PrintOutcome PrintReport(HWND owner, const std::vector<std::u16string>& lines, const std::u16string& failedText,
                         const PrintSpooler& spooler) {
  ReportPrinter printer(spooler);
  if (printer.ChoosePrinter(owner) == -1) return PrintOutcome::kCancelled;
  if (PrintLines(printer, lines)) return PrintOutcome::kPrinted;
  const DWORD error = GetLastError();
  printer.AbortDocument();
  // The user stopped the job in a dialog of the printer's own.
  if (error == ERROR_CANCELLED) return PrintOutcome::kCancelled;
  TellFailure(owner, failedText, error);
  return PrintOutcome::kFailed;
}

}  // namespace report
