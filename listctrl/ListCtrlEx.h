// The extended list control: a list view whose messages pass through CListBase
// (logical columns, item records, text on request, sort marks, owner-drawn rows,
// focus, hover tracking, tips and label editing). The owner talks to it with the
// ordinary list-view messages; see listctrl/ListBase.h for what it may rely on.
//
// Attach it to a dialog's list view by subclassing (SubclassDlgItem); the parent
// must be a CWnd of this layer (a CDialog), which reflects the list's
// notifications and owner-draw requests to it.
#pragma once

#include "listctrl/ListBase.h"
#include "win/ListCtrl.h"

class CListCtrlEx : public CListCtrl, public CListBase {
 public:
  CListCtrlEx();
  ~CListCtrlEx() override;

 protected:
  void PreSubclassWindow() override;
  win::Answer OnWindowMessage(const win::Message& message) override;
  Reflect OnReflect(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
  LRESULT PassOn(UINT message, WPARAM wParam, LPARAM lParam) override { return DefaultProc(message, wParam, lParam); }

 private:
  // The list's own notifications and owner-draw requests, which the parent offers it first.
  win::Answer OnListNotify(NMHDR& header);
};
