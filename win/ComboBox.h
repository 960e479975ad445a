// A combo box of a dialog, reached through its messages; bound with
// CDialog::BindControl.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "core/WideText.h"
#include "win/Wnd.h"

class CComboBox : public CWnd {
 public:
  // Where the string went (a sorted box places it itself), or CB_ERR / CB_ERRSPACE.
  int AddString(const std::u16string& text) {
    return static_cast<int>(SendMessageW(m_hWnd, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(W(text))));
  }
  int DeleteString(int index) { return static_cast<int>(SendMessageW(m_hWnd, CB_DELETESTRING, index, 0)); }
  void ResetContent() { SendMessageW(m_hWnd, CB_RESETCONTENT, 0, 0); }
  int GetCount() const { return static_cast<int>(SendMessageW(m_hWnd, CB_GETCOUNT, 0, 0)); }
  int GetCurSel() const { return static_cast<int>(SendMessageW(m_hWnd, CB_GETCURSEL, 0, 0)); }
  int SetCurSel(int index) { return static_cast<int>(SendMessageW(m_hWnd, CB_SETCURSEL, index, 0)); }
  // The entry's text; empty for an index out of range.
  std::u16string GetLBText(int index) const {
    const auto length = SendMessageW(m_hWnd, CB_GETLBTEXTLEN, index, 0);
    if (length == CB_ERR || length < 0) return {};
    std::vector<wchar_t> buffer(static_cast<size_t>(length) + 1, L'\0');
    const auto copied = SendMessageW(m_hWnd, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(buffer.data()));
    if (copied == CB_ERR || copied < 0) return {};
    return U(buffer.data(), static_cast<size_t>(copied));
  }
};
