// Interface-table lookup shared by every object of the server.
#include "com/ComObject.h"

namespace com {

// Matches riid against a table ended by a null IID and adds the row's offset to pThis; IUnknown
// takes row 0, so repeated queries give one identity pointer.
HRESULT QiSearch(void* pThis, const QiEntry* table, REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  const QiEntry* found = IsEqualIID(riid, IID_IUnknown) ? table : nullptr;
  for (const QiEntry* e = table; !found && e->piid; ++e) {
    if (IsEqualIID(riid, *e->piid)) found = e;
  }
  if (!found || !found->piid) return E_NOINTERFACE;
  auto* pUnk = reinterpret_cast<IUnknown*>(static_cast<char*>(pThis) + found->offset);
  pUnk->AddRef();
  *ppv = pUnk;
  return S_OK;
}

}  // namespace com
