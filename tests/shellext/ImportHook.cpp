// The import address table walk: the import descriptors of the importer, the
// one naming the DLL, the name table beside its address table.
#include "tests/shellext/ImportHook.h"

#include <cstring>

namespace shelltest {

namespace {

// Finds the slot through which one module calls an imported function and swaps the pointer in it
// for the lifetime of a CImportHook. The constructor looks the slot up, keeps the pointer found
// there and writes the replacement; the destructor writes the kept pointer back, so the module
// must still be loaded then. A lookup that finds nothing yields null, and constructor and
// destructor then write nothing. Only calls made through that module's table are diverted.
void** FindSlot(HMODULE importer, const char* dll, const char* function) {
  if (!importer) return nullptr;
  auto* base = reinterpret_cast<BYTE*>(importer);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (imports.VirtualAddress == 0) return nullptr;
  for (auto* descriptor = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
       descriptor->Name != 0; ++descriptor) {
    if (lstrcmpiA(reinterpret_cast<const char*>(base + descriptor->Name), dll) != 0) continue;
    // The name table stays as linked; the address table holds what the loader bound.
    const DWORD names = descriptor->OriginalFirstThunk != 0 ? descriptor->OriginalFirstThunk : descriptor->FirstThunk;
    auto* name = reinterpret_cast<IMAGE_THUNK_DATA*>(base + names);
    auto* address = reinterpret_cast<IMAGE_THUNK_DATA*>(base + descriptor->FirstThunk);
    for (; name->u1.AddressOfData != 0; ++name, ++address) {
      // An ordinal import carries no name to compare, so it is passed over; both pointers still
      // advance together.
      if (IMAGE_SNAP_BY_ORDINAL(name->u1.Ordinal)) continue;
      const auto* byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + name->u1.AddressOfData);
      if (std::strcmp(reinterpret_cast<const char*>(byName->Name), function) == 0) {
        return reinterpret_cast<void**>(&address->u1.Function);
      }
    }
  }
  return nullptr;
}

// The slot's page may be read-only, so it is made writable for the one store and then gets its
// former protection back.
void WriteSlot(void** slot, void* value) {
  DWORD oldProtection = 0;
  if (!VirtualProtect(slot, sizeof(void*), PAGE_READWRITE, &oldProtection)) return;
  *slot = value;
  VirtualProtect(slot, sizeof(void*), oldProtection, &oldProtection);
}

}  // namespace

CImportHook::CImportHook(HMODULE importer, const char* dll, const char* function, void* replacement) {
  m_pSlot = FindSlot(importer, dll, function);
  if (!m_pSlot) return;
  m_pOriginal = *m_pSlot;
  WriteSlot(m_pSlot, replacement);
}

CImportHook::~CImportHook() {
  if (m_pSlot) WriteSlot(m_pSlot, m_pOriginal);
}

}  // namespace shelltest
