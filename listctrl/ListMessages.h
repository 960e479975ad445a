// The list-view messages the extended list control intercepts, unpacked once into
// typed handlers the way win/Message.h unpacks the system's messages.
//
// These numbers belong to the list-view class (another control class may use the
// same ones for something else), so the unpacking lives with the list control
// rather than in the window layer. Records are passed as pointers: a null one is
// the handler's to answer, as the list view itself answers it.
//
// Handler parameters by message (columns and items as the sender numbers them):
//   LVM_INSERTCOLUMNW, LVM_SETCOLUMNW   (int column, const LVCOLUMNW* given)
//   LVM_GETCOLUMNW                      (int column, LVCOLUMNW* wanted)
//   LVM_DELETECOLUMN, LVM_GETCOLUMNWIDTH   (int column)
//   LVM_SETCOLUMNWIDTH                  (int column, int width)   the signed low word, as the list view reads it
//   LVM_GETCOLUMNORDERARRAY             (int count, int* order)
//   LVM_SETCOLUMNORDERARRAY             (int count, const int* order)
//   LVM_SETEXTENDEDLISTVIEWSTYLE        (DWORD mask, DWORD style)   mask 0: every bit
//   LVM_INSERTITEMW, LVM_SETITEMW       (const LVITEMW* given)
//   LVM_GETITEMW                        (LVITEMW* wanted)
//   LVM_SETITEMTEXTW                    (int item, const LVITEMW* given)
//   LVM_GETITEMTEXTW                    (int item, LVITEMW* wanted)
//   LVM_DELETEITEM                      (int item)
//   LVM_SETITEMCOUNT                    (int count, DWORD flags)
//   LVM_FINDITEMW                       (int start, const LVFINDINFOW* find)   start -1: from the top
//   LVM_SORTITEMS                       (LPARAM sortParam, PFNLVCOMPARE compare)
//   LVM_SETIMAGELIST                    (int which, HIMAGELIST images)
//   LVM_SETBKCOLOR                      (COLORREF colour)
//   LVM_SETBKIMAGEW                     (const LVBKIMAGEW* image)
//   LVM_GETITEMRECT, LVM_GETSUBITEMRECT (int item, RECT* rect)   rect carries the query in
//   LVM_HITTEST, LVM_SUBITEMHITTEST     (LVHITTESTINFO* info)
//   LVM_GETEXTENDEDLISTVIEWSTYLE, LVM_DELETEALLITEMS, LVM_CANCELEDITLABEL   ()
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <type_traits>
#include <utility>

#include "win/Message.h"

namespace listctrl {

template <UINT Id>
struct ListCracker;

namespace cracked {

using win::cracked::Call;

template <class T>
T* PointerOf(LPARAM lParam) {
  return reinterpret_cast<T*>(lParam);
}

struct NoArguments {
  template <class H>
  static win::Answer Call(const win::Message&, H& h) {
    return cracked::Call(h);
  }
};
// An index in wParam only.
struct Index {
  template <class H>
  static win::Answer Call(const win::Message& m, H& h) {
    return cracked::Call(h, static_cast<int>(m.wParam));
  }
};
// An index in wParam and a record in lParam.
template <class T>
struct IndexAndRecord {
  template <class H>
  static win::Answer Call(const win::Message& m, H& h) {
    return cracked::Call(h, static_cast<int>(m.wParam), PointerOf<T>(m.lParam));
  }
};
// A record in lParam only.
template <class T>
struct Record {
  template <class H>
  static win::Answer Call(const win::Message& m, H& h) {
    return cracked::Call(h, PointerOf<T>(m.lParam));
  }
};

}  // namespace cracked

// clang-format off
template <> struct ListCracker<LVM_INSERTCOLUMNW> : cracked::IndexAndRecord<const LVCOLUMNW> {};
template <> struct ListCracker<LVM_SETCOLUMNW> : cracked::IndexAndRecord<const LVCOLUMNW> {};
template <> struct ListCracker<LVM_GETCOLUMNW> : cracked::IndexAndRecord<LVCOLUMNW> {};
template <> struct ListCracker<LVM_DELETECOLUMN> : cracked::Index {};
template <> struct ListCracker<LVM_GETCOLUMNWIDTH> : cracked::Index {};
template <> struct ListCracker<LVM_SETCOLUMNWIDTH> {
  template <class H> static win::Answer Call(const win::Message& m, H& h) {
    // The width travels as a signed low word (the system's macro packs it with
    // MAKELPARAM), so LVSCW_AUTOSIZE and LVSCW_AUTOSIZE_USEHEADER arrive as -1 and -2.
    return cracked::Call(h, static_cast<int>(m.wParam), static_cast<int>(static_cast<short>(LOWORD(m.lParam))));
  }
};
template <> struct ListCracker<LVM_GETCOLUMNORDERARRAY> : cracked::IndexAndRecord<int> {};
template <> struct ListCracker<LVM_SETCOLUMNORDERARRAY> : cracked::IndexAndRecord<const int> {};
template <> struct ListCracker<LVM_GETEXTENDEDLISTVIEWSTYLE> : cracked::NoArguments {};
template <> struct ListCracker<LVM_SETEXTENDEDLISTVIEWSTYLE> {
  template <class H> static win::Answer Call(const win::Message& m, H& h) {
    return cracked::Call(h, static_cast<DWORD>(m.wParam), static_cast<DWORD>(m.lParam));
  }
};
template <> struct ListCracker<LVM_INSERTITEMW> : cracked::Record<const LVITEMW> {};
template <> struct ListCracker<LVM_SETITEMW> : cracked::Record<const LVITEMW> {};
template <> struct ListCracker<LVM_GETITEMW> : cracked::Record<LVITEMW> {};
template <> struct ListCracker<LVM_SETITEMTEXTW> : cracked::IndexAndRecord<const LVITEMW> {};
template <> struct ListCracker<LVM_GETITEMTEXTW> : cracked::IndexAndRecord<LVITEMW> {};
template <> struct ListCracker<LVM_DELETEITEM> : cracked::Index {};
template <> struct ListCracker<LVM_DELETEALLITEMS> : cracked::NoArguments {};
template <> struct ListCracker<LVM_SETITEMCOUNT> {
  template <class H> static win::Answer Call(const win::Message& m, H& h) {
    return cracked::Call(h, static_cast<int>(m.wParam), static_cast<DWORD>(m.lParam));
  }
};
template <> struct ListCracker<LVM_FINDITEMW> : cracked::IndexAndRecord<const LVFINDINFOW> {};
template <> struct ListCracker<LVM_SORTITEMS> {
  template <class H> static win::Answer Call(const win::Message& m, H& h) {
    return cracked::Call(h, static_cast<LPARAM>(m.wParam), reinterpret_cast<PFNLVCOMPARE>(m.lParam));
  }
};
template <> struct ListCracker<LVM_SETIMAGELIST> {
  template <class H> static win::Answer Call(const win::Message& m, H& h) {
    return cracked::Call(h, static_cast<int>(m.wParam), reinterpret_cast<HIMAGELIST>(m.lParam));
  }
};
template <> struct ListCracker<LVM_SETBKCOLOR> {
  template <class H> static win::Answer Call(const win::Message& m, H& h) {
    return cracked::Call(h, static_cast<COLORREF>(m.lParam));
  }
};
template <> struct ListCracker<LVM_SETBKIMAGEW> : cracked::Record<const LVBKIMAGEW> {};
template <> struct ListCracker<LVM_GETITEMRECT> : cracked::IndexAndRecord<RECT> {};
template <> struct ListCracker<LVM_GETSUBITEMRECT> : cracked::IndexAndRecord<RECT> {};
template <> struct ListCracker<LVM_HITTEST> : cracked::Record<LVHITTESTINFO> {};
template <> struct ListCracker<LVM_SUBITEMHITTEST> : cracked::Record<LVHITTESTINFO> {};
template <> struct ListCracker<LVM_CANCELEDITLABEL> : cracked::NoArguments {};
// clang-format on

// Unpacks list-view message `Id` into `handler`'s typed arguments, as win::Crack does.
template <UINT Id, class Handler>
win::Answer Crack(const win::Message& message, Handler&& handler) {
  return ListCracker<Id>::Call(message, handler);
}

// The same for a member handler of `object`.
template <UINT Id, class Object, class Member>
  requires std::is_member_function_pointer_v<Member>
win::Answer Crack(const win::Message& message, Object* object, Member member) {
  auto bound = [object, member](auto&&... args) -> decltype(auto) {
    return std::invoke(member, object, std::forward<decltype(args)>(args)...);
  };
  return ListCracker<Id>::Call(message, bound);
}

}  // namespace listctrl
