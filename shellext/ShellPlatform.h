// The handler's seams on Win32: the CF_HDROP selection, the menu, the settings key, the program start.
#pragma once

#include <windows.h>

#include <objidl.h>

#include "shellext/HandlerLogic.h"

namespace shellext {

// The data object's CF_HDROP medium, locked while this lives; unlocked and
// released when it goes.
class CHdropSelection final : public ISelection {
 public:
  explicit CHdropSelection(IDataObject* pDataObject);
  ~CHdropSelection() override;
  CHdropSelection(const CHdropSelection&) = delete;
  CHdropSelection& operator=(const CHdropSelection&) = delete;

  bool Available() const override { return m_pLocked != nullptr; }
  uint32_t Count() const override;
  std::u16string Path(uint32_t index) const override;

 private:
  STGMEDIUM m_medium{};
  bool m_bHaveMedium = false;
  void* m_pLocked = nullptr;
};

class CWinMenu final : public IMenu {
 public:
  explicit CWinMenu(HMENU hMenu) : m_hMenu(hMenu) {}
  void InsertItem(uint32_t position, uint32_t commandId, const std::u16string& text) override;

 private:
  HMENU m_hMenu;
};

// HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER: keys opened with KEY_READ or
// KEY_ALL_ACCESS as asked, created with KEY_ALL_ACCESS.
class CWinSettingsStore final : public ISettingsStore {
 public:
  std::unique_ptr<ISettingsKey> Open(Hive hive, const std::u16string& subKey, Access access) override;
  std::unique_ptr<ISettingsKey> Create(Hive hive, const std::u16string& subKey) override;
};

class CWinShellActions final : public IShellActions {
 public:
  explicit CWinShellActions(HWND hwndOwner) : m_hwndOwner(hwndOwner) {}
  void Start(const std::u16string& file, const std::u16string& parameters) override;
  void ShowMessage(const std::u16string& text, const std::u16string& caption) override;

 private:
  HWND m_hwndOwner;  // owner of the message; the program start is owned by the desktop
};

}  // namespace shellext
