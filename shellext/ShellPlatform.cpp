// Win32 implementations of the handler's seams: DragQueryFileW, InsertMenuW, the registry, ShellExecuteW, MessageBoxW.
#include "shellext/ShellPlatform.h"

#include <shellapi.h>

#include <vector>

#include "com/RegKey.h"
#include "core/WideText.h"

namespace shellext {

// Carries out the handler's requests with Win32 calls. A CHdropSelection fetches and locks the
// data object's file list when built and undoes both when destroyed; Count and Path read that
// list, so they are for use only once Available is true. The settings store returns each opened or
// created registry key wrapped in an ISettingsKey, and returns null when Windows refuses, which is
// the caller's cue to try the other hive.
CHdropSelection::CHdropSelection(IDataObject* pDataObject) {
  if (!pDataObject) return;
  FORMATETC format = {CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  if (FAILED(pDataObject->GetData(&format, &m_medium))) return;
  m_bHaveMedium = true;
  // May be null although GetData succeeded. Available is then false, yet the medium is still
  // owned, which is why m_bHaveMedium is kept apart from m_pLocked.
  m_pLocked = GlobalLock(m_medium.hGlobal);
}

CHdropSelection::~CHdropSelection() {
  // The unlock comes before the release, which may free the memory behind the handle.
  if (m_pLocked) GlobalUnlock(m_medium.hGlobal);
  if (m_bHaveMedium) ReleaseStgMedium(&m_medium);
}

uint32_t CHdropSelection::Count() const {
  // With the index 0xFFFFFFFF the call returns the number of files instead of a path.
  return DragQueryFileW(static_cast<HDROP>(m_medium.hGlobal), 0xFFFFFFFF, nullptr, 0);
}

std::u16string CHdropSelection::Path(uint32_t index) const {
  // Asked for its length first, so that a path of any length is taken whole.
  const auto hDrop = static_cast<HDROP>(m_medium.hGlobal);
  const UINT length = DragQueryFileW(hDrop, index, nullptr, 0);
  if (length == 0) return std::u16string();
  // The length leaves out the terminator: a path of 300 characters needs a buffer of 301.
  std::vector<wchar_t> buffer(length + 1, L'\0');
  const UINT copied = DragQueryFileW(hDrop, index, buffer.data(), length + 1);
  return U(buffer.data(), copied);
}

void CWinMenu::InsertItem(uint32_t position, uint32_t commandId, const std::u16string& text) {
  InsertMenuW(m_hMenu, position, MF_BYPOSITION | MF_STRING, commandId, W(text));
}

namespace {

HKEY HiveKey(Hive hive) { return hive == Hive::LocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER; }

class CWinSettingsKey final : public ISettingsKey {
 public:
  explicit CWinSettingsKey(com::CRegKey key) : m_key(std::move(key)) {}

  std::optional<std::vector<uint8_t>> Query(const std::u16string& valueName, size_t maxBytes) override {
    std::vector<uint8_t> data(maxBytes);
    auto size = static_cast<DWORD>(data.size());
    // size goes in as the buffer's capacity and comes back as the bytes stored. A value larger
    // than maxBytes makes the call fail, so it reads as missing and is never cut short. The null
    // type pointer accepts data of any registry type.
    if (RegQueryValueExW(m_key.Get(), W(valueName), nullptr, nullptr, data.data(), &size) != ERROR_SUCCESS) {
      return std::nullopt;
    }
    data.resize(size);
    return data;
  }

  bool SetString(const std::u16string& valueName, const std::u16string& text) override {
    // The size is in bytes and counts the terminator: "ab" takes 2 * 2 + 2 = 6.
    const auto bytes = static_cast<DWORD>(text.size() * 2 + 2);
    return RegSetValueExW(m_key.Get(), W(valueName), 0, REG_SZ, reinterpret_cast<const BYTE*>(W(text)),
                          bytes) == ERROR_SUCCESS;
  }

 private:
  com::CRegKey m_key;
};

}  // namespace

std::unique_ptr<ISettingsKey> CWinSettingsStore::Open(Hive hive, const std::u16string& subKey, Access access) {
  com::CRegKey key;
  if (key.Open(HiveKey(hive), W(subKey), access == Access::Read ? KEY_READ : KEY_ALL_ACCESS) != ERROR_SUCCESS) {
    return nullptr;
  }
  return std::make_unique<CWinSettingsKey>(std::move(key));
}

std::unique_ptr<ISettingsKey> CWinSettingsStore::Create(Hive hive, const std::u16string& subKey) {
  com::CRegKey key;
  if (key.Create(HiveKey(hive), W(subKey), KEY_ALL_ACCESS) != ERROR_SUCCESS) return nullptr;
  return std::make_unique<CWinSettingsKey>(std::move(key));
}

void CWinShellActions::Start(const std::u16string& file, const std::u16string& parameters) {
  ShellExecuteW(GetDesktopWindow(), L"open", W(file), W(parameters), nullptr, SW_SHOWNORMAL);
}

void CWinShellActions::ShowMessage(const std::u16string& text, const std::u16string& caption) {
  MessageBoxW(m_hwndOwner, W(text), W(caption), MB_ICONINFORMATION | MB_OK);
}

}  // namespace shellext
