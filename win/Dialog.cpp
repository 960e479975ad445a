// Dialog procedure, modal and modeless runs, and value exchange.
#include "win/Dialog.h"

#include <new>
#include <vector>

#include "core/WideText.h"

CDialog::CDialog(UINT templateId) : m_templateId(templateId) {}

CDialog::~CDialog() {
  if (m_hWnd && !m_bModal) {
    HWND hwnd = m_hWnd;
    SetWindowLongPtrW(hwnd, DWLP_USER, 0);
    m_hWnd = nullptr;
    DestroyWindow(hwnd);
  }
}

INT_PTR CDialog::DoModal(HWND parent) {
  m_bModal = true;
  return DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(m_templateId), parent, DialogProc,
                         reinterpret_cast<LPARAM>(this));
}

bool CDialog::Create(HWND parent) {
  m_bModal = false;
  return CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(m_templateId), parent, DialogProc,
                            reinterpret_cast<LPARAM>(this)) != nullptr;
}

void CDialog::EndDialog(INT_PTR result) {
  if (!m_hWnd) return;
  if (m_bModal) {
    ::EndDialog(m_hWnd, result);
  } else {
    ShowWindow(m_hWnd, SW_HIDE);
  }
}

bool CDialog::UpdateData(bool saveAndValidate) {
  if (!m_hWnd) return false;
  m_bSaveAndValidate = saveAndValidate;
  DoDataExchange();
  return true;
}

void CDialog::DdxText(int id, std::u16string& value) {
  HWND control = GetDlgItem(id);
  if (!control) return;
  if (m_bSaveAndValidate) {
    const int length = GetWindowTextLengthW(control);
    std::vector<wchar_t> buffer(static_cast<size_t>(length) + 1, L'\0');
    GetWindowTextW(control, buffer.data(), length + 1);
    value = U(buffer.data());
  } else {
    SetWindowTextW(control, W(value));
  }
}

void CDialog::DdxCheck(int id, int& value) {
  HWND control = GetDlgItem(id);
  if (!control) return;
  if (m_bSaveAndValidate) {
    value = SendMessageW(control, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0;
  } else {
    SendMessageW(control, BM_SETCHECK, value ? BST_CHECKED : BST_UNCHECKED, 0);
  }
}

BOOL CDialog::OnInitDialog() {
  UpdateData(false);
  return TRUE;
}

bool CDialog::OnCommand(WPARAM wParam, LPARAM) {
  switch (LOWORD(wParam)) {
    case IDOK:
      OnOK();
      return true;
    case IDCANCEL:
      OnCancel();
      return true;
    default:
      return false;
  }
}

bool CDialog::OnNotify(NMHDR*, LRESULT&) { return false; }

void CDialog::OnOK() {
  UpdateData(true);
  EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

bool CDialog::OnMessage(UINT, WPARAM, LPARAM, LRESULT&) { return false; }

INT_PTR CALLBACK CDialog::DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  CDialog* self = nullptr;
  if (message == WM_INITDIALOG) {
    self = reinterpret_cast<CDialog*>(lParam);
    self->m_hWnd = hwnd;
    SetWindowLongPtrW(hwnd, DWLP_USER, lParam);
  } else {
    self = reinterpret_cast<CDialog*>(GetWindowLongPtrW(hwnd, DWLP_USER));
  }
  if (!self) return FALSE;
  try {
    const INT_PTR answer = self->Dispatch(message, wParam, lParam);
    if (message == WM_NCDESTROY) {
      SetWindowLongPtrW(hwnd, DWLP_USER, 0);
      self->m_hWnd = nullptr;
    }
    return answer;
  } catch (const std::bad_alloc&) {
    // Nothing may unwind through the system's dialog manager; running out of
    // memory is the one failure every handler can meet, so the user is told.
    MessageBoxW(hwnd, L"Not enough memory to complete the operation.", nullptr, MB_OK | MB_ICONSTOP);
    return FALSE;
  } catch (...) {
    return FALSE;
  }
}

INT_PTR CDialog::Dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  switch (message) {
    case WM_INITDIALOG:
      return OnInitDialog();
    case WM_COMMAND:
      return OnCommand(wParam, lParam) ? TRUE : FALSE;
    case WM_NOTIFY:
      if (OnNotify(reinterpret_cast<NMHDR*>(lParam), result)) {
        SetWindowLongPtrW(m_hWnd, DWLP_MSGRESULT, result);
        return TRUE;
      }
      return FALSE;
    default:
      if (!OnMessage(message, wParam, lParam, result)) return FALSE;
      // Messages whose answer is the dialog procedure's own return value.
      switch (message) {
        case WM_CTLCOLORMSGBOX:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORDLG:
        case WM_CTLCOLORSCROLLBAR:
        case WM_CTLCOLORSTATIC:
        case WM_COMPAREITEM:
        case WM_VKEYTOITEM:
        case WM_CHARTOITEM:
        case WM_QUERYDRAGICON:
          return static_cast<INT_PTR>(result);
        default:
          SetWindowLongPtrW(m_hWnd, DWLP_MSGRESULT, result);
          return TRUE;
      }
  }
}
