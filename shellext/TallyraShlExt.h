// CTallyraShlExt: the context-menu handler Explorer loads for folders and drives.
//
// Explorer's sequence on one object: Initialize once, QueryContextMenu,
// GetCommandString while the item is highlighted, InvokeCommand when chosen,
// then the last Release. The object lives in one apartment.
#pragma once

#include <windows.h>

#include <shlobj.h>

#include <string>

#include "com/ComObject.h"
#include "com/DispatchImpl.h"
#include "shellext/Guids.h"

class CTallyraShlExt : public com::CObjectRoot,
                       public com::CDispatchImpl<ITallyraShlExt, &IID_ITallyraShlExt>,
                       public IShellExtInit,
                       public IContextMenu {
 public:
  // ITallyraShlExt, IDispatch, IShellExtInit, IContextMenu; IUnknown is the first.
  static const com::QiEntry* GetQiTable();
  static HRESULT Create(IUnknown* pOuter, REFIID riid, void** ppv);

  // IShellExtInit: keeps the whole path of the first item of the CF_HDROP selection.
  STDMETHODIMP Initialize(PCIDLIST_ABSOLUTE pidlFolder, IDataObject* pdtobj, HKEY hkeyProgID) override;

  // IContextMenu
  STDMETHODIMP QueryContextMenu(HMENU hmenu, UINT indexMenu, UINT idCmdFirst, UINT idCmdLast, UINT uFlags) override;
  STDMETHODIMP InvokeCommand(CMINVOKECOMMANDINFO* pici) override;
  STDMETHODIMP GetCommandString(UINT_PTR idCmd, UINT uType, UINT* pReserved, CHAR* pszName, UINT cchMax) override;

 protected:
  CTallyraShlExt() = default;
  ~CTallyraShlExt() = default;

 private:
  // The first selected item, whole: a path longer than MAX_PATH is kept, not cut.
  std::u16string m_strSelectedPath;
};
