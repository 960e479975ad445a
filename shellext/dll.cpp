// Module plumbing of TallyraExt.dll: the object table, the module, DllMain and the four exports.
#include <windows.h>

#include <shlobj.h>

#include "com/Boundary.h"
#include "com/Module.h"
#include "shellext/Guids.h"
#include "shellext/Resource.h"
#include "shellext/TallyraShlExt.h"

namespace {

// Connects the DLL's one COM class to the system. The table ties the class identifier to its
// registration resource and its Create function, and g_module, built over that table, does the
// work behind the four exports. DllMain gives the module its instance handle at load, before an
// export can be called.
com::ObjectEntry g_objects[] = {
    {&CLSID_TallyraShlExt, IDR_TALLYRASHLEXT, &CTallyraShlExt::Create, nullptr},
};

com::CDllModule g_module(LIBID_TallyraExtLib, APPID_TallyraExt, IDR_TALLYRAEXT, g_objects,
                         sizeof(g_objects) / sizeof(g_objects[0]));

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE hInstance, DWORD dwReason, LPVOID) {
  if (dwReason == DLL_PROCESS_ATTACH) {
    // Returning FALSE while the process attaches makes the load of the DLL fail.
    if (!g_module.IsReady()) return FALSE;
    g_module.SetInstance(hInstance);
  }
  return TRUE;
}

STDAPI DllCanUnloadNow() {
  return com::Guard([] { return g_module.CanUnloadNow(); });
}

STDAPI DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv) {
  return com::Guard([&] { return g_module.GetClassObject(rclsid, riid, ppv); });
}

STDAPI DllRegisterServer() {
  return com::Guard([] {
    const HRESULT hr = g_module.RegisterServer();
    // Sent whether or not the registration succeeded; hr is kept from before, so the caller still
    // gets the registration's own result.
    SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);  // Explorer rereads its handlers
    return hr;
  });
}

STDAPI DllUnregisterServer() {
  return com::Guard([] {
    const HRESULT hr = g_module.UnregisterServer();
    SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
    return hr;
  });
}
