// Dialog procedure and its answer rules, modal and modeless runs, bound controls, value exchange.
#include "win/Dialog.h"

#include <stdexcept>
#include <vector>

#include "core/WideText.h"
#include "win/Boundary.h"
#include "win/DialogPlacement.h"
#include "win/WindowText.h"

namespace {

// Messages whose answer is the dialog procedure's return value, not DWLP_MSGRESULT.
bool AnswersDirectly(UINT message) {
  if (win::IsCtlColorMessage(message)) return true;
  switch (message) {
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_QUERYDRAGICON:
    case WM_INITDIALOG:
      return true;
    default:
      return false;
  }
}

}  // namespace

CDialog::CDialog(UINT templateId) : m_templateId(templateId) {}

CDialog::CDialog(const DLGTEMPLATE* pTemplate) : m_pTemplate(pTemplate) {}

INT_PTR CDialog::DoModal(HWND parent) {
  if (m_hWnd) return -1;
  m_bModal = true;
  // Neither run passes the object as the init parameter, since that arrives only with
  // WM_INITDIALOG. DialogProc picks the object up through Creating() at the first message instead,
  // so this must stand before the dialog is created.
  CCreating creating(this);
  HINSTANCE instance = GetModuleHandleW(nullptr);
  if (m_pTemplate) return DialogBoxIndirectParamW(instance, m_pTemplate, parent, DialogProc, 0);
  return DialogBoxParamW(instance, MAKEINTRESOURCEW(m_templateId), parent, DialogProc, 0);
}

bool CDialog::Create(HWND parent) {
  if (m_hWnd) return false;
  m_bModal = false;
  HWND hwnd = nullptr;
  {
    CCreating creating(this);
    HINSTANCE instance = GetModuleHandleW(nullptr);
    hwnd = m_pTemplate ? CreateDialogIndirectParamW(instance, m_pTemplate, parent, DialogProc, 0)
                       : CreateDialogParamW(instance, MAKEINTRESOURCEW(m_templateId), parent, DialogProc, 0);
  }
  if (!hwnd) return false;
  // DialogProc binds the object while the window is being created, so on success m_hWnd already
  // equals hwnd here.
  if (m_hWnd != hwnd) {  // never met the object: not ours to keep
    ::DestroyWindow(hwnd);
    return false;
  }
  m_bOwnsWindow = true;
  return true;
}

void CDialog::EndDialog(INT_PTR result) {
  if (!m_hWnd) return;
  if (m_bModal) {
    ::EndDialog(m_hWnd, result);
  } else {
    // The window and its controls stay alive, so fields can still be exchanged, and Create keeps
    // returning false while m_hWnd is set.
    ShowWindow(m_hWnd, SW_HIDE);
  }
}

void CDialog::BindControl(int id, CWnd& control) { m_boundControls.emplace_back(id, &control); }

CWnd* CDialog::ControlById(int id) const {
  for (const auto& [boundId, control] : m_boundControls) {
    if (boundId == id) return control;
  }
  return nullptr;
}

void CDialog::SubclassBoundControls() {
  for (const auto& [id, control] : m_boundControls) {
    if (control->GetSafeHwnd()) continue;
    if (!control->SubclassDlgItem(id, m_hWnd)) {
      // Leaves through DialogMessage to the catch in DialogProc, so OnInitDialog and the centring
      // are skipped for this run.
      throw std::logic_error("a bound control is missing from the dialog template or has an object already");
    }
  }
}

bool CDialog::UpdateData(bool saveAndValidate) {
  if (!m_hWnd) return false;
  // The direction travels to DdxText and DdxCheck through this member, so it has to be set before
  // DoDataExchange calls them.
  m_bSaveAndValidate = saveAndValidate;
  DoDataExchange();
  return true;
}

void CDialog::DdxText(int id, std::u16string& value) {
  HWND control = GetDlgItem(id);
  if (!control) return;
  if (m_bSaveAndValidate) {
    value = win::WindowText(control);
  } else {
    SetWindowTextW(control, W(value));
  }
}

void CDialog::DdxCheck(int id, int& value) {
  HWND control = GetDlgItem(id);
  if (!control) return;
  if (m_bSaveAndValidate) {
    // The third state of a three-state box (BST_INDETERMINATE) reads as 0, like an unchecked one.
    value = SendMessageW(control, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0;
  } else {
    SendMessageW(control, BM_SETCHECK, value ? BST_CHECKED : BST_UNCHECKED, 0);
  }
}

BOOL CDialog::OnInitDialog() {
  UpdateData(false);
  return TRUE;
}

win::Answer CDialog::OnOkOrCancel(int id, UINT, HWND) {
  switch (id) {
    case IDOK:
      OnOK();
      return win::Answer::Handled();
    case IDCANCEL:
      OnCancel();
      return win::Answer::Handled();
    default:
      return win::Answer::NotMine();
  }
}

void CDialog::OnOK() {
  // The fields are filled while the controls still exist. An exception in the exchange skips
  // EndDialog and leaves the dialog open.
  UpdateData(true);
  EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::CenterUnlessPlaced(HWND hwnd, const RECT& before) {
  // A dialog that moved or showed itself in OnInitDialog has chosen its place.
  RECT after{};
  GetWindowRect(hwnd, &after);
  // Only the top-left corner counts: a dialog at (100, 100) that OnInitDialog merely widened is
  // still centred, using its new size.
  if (after.left != before.left || after.top != before.top) return;
  if ((GetWindowLongW(hwnd, GWL_STYLE) & (WS_CHILD | WS_VISIBLE)) != 0) return;
  win::CenterOnOwner(hwnd);
}

INT_PTR CALLBACK CDialog::DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = dynamic_cast<CDialog*>(FromHandle(hwnd));
  INT_PTR answer = FALSE;
  try {
    // Runs for the first message of a window that has no object yet; later messages find it
    // through FromHandle.
    if (!self && (self = dynamic_cast<CDialog*>(Creating())) != nullptr) self->Bind(hwnd);
    if (self) answer = self->DialogMessage(hwnd, message, wParam, lParam);
  } catch (...) {
    // FALSE leaves the message to the dialog manager, which paints, closes and tears down as usual.
    win::AnswerException(hwnd, message);
    answer = FALSE;
  }
  // Comes after the handlers, so they still see WM_NCDESTROY with the object bound, and outside
  // the try, so a handler that threw is unbound too. The object must therefore outlive its own
  // WM_NCDESTROY handler.
  if (message == WM_NCDESTROY && self && self->m_hWnd == hwnd) self->Unbind();
  return answer;
}

INT_PTR CDialog::DialogMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    // Taken before OnInitDialog can move the window; CenterUnlessPlaced compares against it.
    RECT before{};
    GetWindowRect(hwnd, &before);
    SubclassBoundControls();
    const BOOL answer = OnInitDialog();
    if (m_bModal) CenterUnlessPlaced(hwnd, before);
    return answer;
  }
  // Only top-level windows hear of a new colour scheme; common controls must be told.
  if (message == WM_SYSCOLORCHANGE) {
    for (HWND child = GetWindow(hwnd, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
      SendMessageW(child, WM_SYSCOLORCHANGE, wParam, lParam);
    }
  }
  const win::Message routed{message, wParam, lParam};
  win::Answer answer = Route(routed);
  // The message table comes first: an IDOK or IDCANCEL it handles never reaches OnOK or OnCancel.
  if (message == WM_COMMAND && answer.GetKind() == win::Answer::Kind::NotMine) {
    answer = win::Crack<WM_COMMAND>(routed, this, &CDialog::OnOkOrCancel);
  }
  if (answer.GetKind() != win::Answer::Kind::Handled) return FALSE;
  const LRESULT result = answer.Value();
  // A WM_CTLCOLORSTATIC handler's brush is returned as it is, while a WM_NOTIFY result of 1 is
  // stored in DWLP_MSGRESULT and the procedure returns TRUE.
  if (AnswersDirectly(message)) return static_cast<INT_PTR>(result);
  // Set last, because a message sent to this dialog in the meantime could overwrite the slot.
  SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, result);
  return TRUE;
}
