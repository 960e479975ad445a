// The dialog manager passes every message through the thread's message filter
// (MSGF_DIALOGBOX) before it turns keys into dialog navigation.
#include "win/DialogKeys.h"

#include <utility>

namespace win {

namespace {

// A hook procedure gets no context argument, so OnMessageFilter finds its object here. Start sets
// it and Stop clears it.
thread_local CDialogKeys* t_filtering = nullptr;

bool IsKeyMessage(UINT message) {
  return message == WM_KEYDOWN || message == WM_KEYUP || message == WM_SYSKEYDOWN || message == WM_SYSKEYUP;
}

}  // namespace

CDialogKeys::~CDialogKeys() { Stop(); }

bool CDialogKeys::Start(HWND dialog, Handler handler) {
  if (t_filtering != nullptr || dialog == nullptr) return false;
  m_hook = SetWindowsHookExW(WH_MSGFILTER, &CDialogKeys::OnMessageFilter, nullptr, GetCurrentThreadId());
  if (m_hook == nullptr) return false;
  m_dialog = dialog;
  m_handler = std::move(handler);
  t_filtering = this;
  return true;
}

void CDialogKeys::Stop() {
  if (m_hook == nullptr) return;
  UnhookWindowsHookEx(m_hook);
  m_hook = nullptr;
  // m_handler is kept, so a handler may call Stop from within its own call.
  if (t_filtering == this) t_filtering = nullptr;
}

LRESULT CALLBACK CDialogKeys::OnMessageFilter(int code, WPARAM wParam, LPARAM lParam) {
  const CDialogKeys* self = t_filtering;
  const auto* message = reinterpret_cast<const MSG*>(lParam);
  // The handler is asked last, once the message is known to be a key for this dialog. IsChild
  // follows the parent chain only, which leaves owned windows out.
  if (self != nullptr && code == MSGF_DIALOGBOX && message != nullptr && IsKeyMessage(message->message) &&
      (message->hwnd == self->m_dialog || IsChild(self->m_dialog, message->hwnd)) && self->m_handler(*message)) {
    return TRUE;
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace win
