// Replaces one imported function of a loaded module for as long as this lives,
// by rewriting the module's import address table. The tests use it to make the
// registry behave as it does for a standard user, which Wine does not enforce.
#pragma once

#include <windows.h>

namespace shelltest {

class CImportHook {
 public:
  // `dll` is the import's module name as the importer names it ("ADVAPI32.dll",
  // compared without regard to case). Installed() is false when the module
  // does not import the function by name.
  CImportHook(HMODULE importer, const char* dll, const char* function, void* replacement);
  ~CImportHook();
  CImportHook(const CImportHook&) = delete;
  CImportHook& operator=(const CImportHook&) = delete;

  bool Installed() const { return m_pSlot != nullptr; }
  // The function the slot held before.
  void* Original() const { return m_pOriginal; }

 private:
  void** m_pSlot = nullptr;
  void* m_pOriginal = nullptr;
};

}  // namespace shelltest
