// CTallyraShlExt: the COM face of the handler; the decisions are in HandlerLogic, the system calls in ShellPlatform.
#include "shellext/TallyraShlExt.h"

#include "com/Boundary.h"
#include "shellext/HandlerLogic.h"
#include "shellext/ShellPlatform.h"

using com::Guard;

// Translates Explorer's COM calls into calls of the HandlerLogic functions, wrapping the raw
// arguments in ShellPlatform's classes. Initialize stores the selected path in m_strSelectedPath,
// and InvokeCommand later starts the program on it, so the two must run on the same object in that
// order. Each of the four shell methods runs its body inside Guard and returns the result as an
// HRESULT.
const com::QiEntry* CTallyraShlExt::GetQiTable() {
  // IDispatch shares ITallyraShlExt's offset because that interface extends it. The null entry
  // marks the end.
  static const com::QiEntry kTable[] = {
      {&IID_ITallyraShlExt, com::QiOffset<CTallyraShlExt, ITallyraShlExt>()},
      {&IID_IDispatch, com::QiOffset<CTallyraShlExt, ITallyraShlExt>()},
      {&IID_IShellExtInit, com::QiOffset<CTallyraShlExt, IShellExtInit>()},
      {&IID_IContextMenu, com::QiOffset<CTallyraShlExt, IContextMenu>()},
      {nullptr, 0},
  };
  return kTable;
}

HRESULT CTallyraShlExt::Create(IUnknown* pOuter, REFIID riid, void** ppv) {
  return com::CreateObject<CTallyraShlExt>(pOuter, riid, ppv);
}

STDMETHODIMP CTallyraShlExt::Initialize(PCIDLIST_ABSOLUTE, IDataObject* pdtobj, HKEY) {
  return Guard([&] {
    // Lives only for this call: the path is copied out before the medium is released. A null
    // pdtobj leaves the selection unavailable, which TakeFirstItem answers with kInvalidArg.
    const shellext::CHdropSelection selection(pdtobj);
    return static_cast<HRESULT>(shellext::TakeFirstItem(selection, m_strSelectedPath));
  });
}

STDMETHODIMP CTallyraShlExt::QueryContextMenu(HMENU hmenu, UINT indexMenu, UINT idCmdFirst, UINT, UINT uFlags) {
  return Guard([&] {
    shellext::CWinMenu menu(hmenu);
    // One added item gives the HRESULT 1, a success whose code tells the shell how many command
    // identifiers are taken.
    return static_cast<HRESULT>(
        MAKE_HRESULT(SEVERITY_SUCCESS, 0, shellext::AddMenuItem(menu, indexMenu, idCmdFirst, uFlags)));
  });
}

STDMETHODIMP CTallyraShlExt::GetCommandString(UINT_PTR idCmd, UINT uType, UINT*, CHAR* pszName, UINT cchMax) {
  return Guard([&]() -> HRESULT {
    shellext::HelpForm form = shellext::HelpForm::None;
    const HRESULT hr = shellext::CommandHelpText(idCmd, uType, form);
    if (FAILED(hr)) return hr;
    if (cchMax == 0) return S_OK;  // nothing fits, not even the terminator
    if (!pszName) return E_INVALIDARG;
    if (form == shellext::HelpForm::Wide) {
      // Leaves room for the terminator: a cchMax of 5 gives "Show" and the NUL.
      const std::u16string text = shellext::CutToBuffer(std::u16string(shellext::kHelpText), cchMax);
      // For the wide form the shell passes a wide buffer through the CHAR pointer, and cchMax
      // counts its characters.
      auto* out = reinterpret_cast<char16_t*>(pszName);
      text.copy(out, text.size());
      out[text.size()] = u'\0';
    } else {
      const auto* wide = reinterpret_cast<const wchar_t*>(shellext::kHelpText);
      // The length -1 makes the count include the terminator.
      const int n = WideCharToMultiByte(CP_THREAD_ACP, 0, wide, -1, nullptr, 0, nullptr, nullptr);
      // If the conversion fails, a single NUL remains, so the find below still succeeds and the
      // text comes out empty.
      std::string narrow(n > 0 ? static_cast<size_t>(n) : 1u, '\0');
      if (n > 0) WideCharToMultiByte(CP_THREAD_ACP, 0, wide, -1, narrow.data(), n, nullptr, nullptr);
      narrow.resize(narrow.find('\0'));
      const std::string text = shellext::CutToBuffer(narrow, cchMax);
      text.copy(pszName, text.size());
      pszName[text.size()] = '\0';
    }
    return S_OK;
  });
}

STDMETHODIMP CTallyraShlExt::InvokeCommand(CMINVOKECOMMANDINFO* pici) {
  return Guard([&]() -> HRESULT {
    if (!pici) return E_INVALIDARG;
    shellext::InvokeVerb verb;
    // lpVerb holds either a small integer or a pointer to a verb string. For a string the offset
    // is set to 0 too, but InvokeScan checks bIsOffset first and turns it down.
    verb.bIsOffset = IS_INTRESOURCE(pici->lpVerb);
    verb.nOffset = verb.bIsOffset ? LOWORD(reinterpret_cast<ULONG_PTR>(pici->lpVerb)) : 0;
    shellext::CWinSettingsStore settings;
    shellext::CWinShellActions shell(pici->hwnd);
    return static_cast<HRESULT>(shellext::InvokeScan(verb, m_strSelectedPath, settings, shell));
  });
}
