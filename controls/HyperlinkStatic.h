// A dialog's static text turned into a link: drawn blue in the dialog's font and
// underlined from its start to the end of its last letter, a hand pointer over the text, and a left click on the text
// hands the target to the shell. Attached to an existing static control
// (CDialog::BindControl or SubclassDlgItem), never created on its own.
#pragma once

#include <windows.h>

#include <string>

#include "win/Handles.h"
#include "win/Wnd.h"

class CHyperlinkStatic : public CWnd {
 public:
  CHyperlinkStatic();
  ~CHyperlinkStatic() override;

  // The target a click on the text opens; may be set at any time.
  void SetLink(const std::u16string& link) { m_strLink = link; }

  // What a click calls, with ShellExecuteW's parameters. The seam through which
  // tests see the clicks; null restores ShellExecuteW. Returns the one replaced.
  using LinkOpener = HINSTANCE(WINAPI*)(HWND, LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR, INT);
  static LinkOpener SetLinkOpener(LinkOpener opener) noexcept;

 protected:
  void PreSubclassWindow() override;
  win::Answer OnWindowMessage(const win::Message& message) override;

 private:
  win::Answer OnPaint(HDC dc);
  win::Answer OnMouseMove(UINT keys, POINT point);
  win::Answer OnMouseLeave();
  win::Answer OnLButtonDown(UINT keys, POINT point);
  win::Answer OnDestroy();

  void TakeParentFont();
  void MeasureText();
  void DrawUnderline(HDC dc) const;
  // Within the text's own extent from the control's top-left corner, not the whole control.
  bool IsOnLink(POINT point) const;

  // Taken once, when the control is attached: later changes of the window text
  // change neither what is drawn nor where a click counts.
  std::u16string m_strText;
  std::u16string m_strLink;
  HFONT m_hFont = nullptr;  // the parent's, taken at the first paint
  int m_cxText = 0;
  int m_cyText = 0;
  int m_cxInk = 0;  // where the drawn letters end: the renderer's glyphs may differ from the extent
  bool m_bFontTaken = false;
  bool m_bTracking = false;
  bool m_bExtentValid = false;
  HCURSOR m_hHandCursor = nullptr;
  HCURSOR m_hArrowCursor = nullptr;
};
