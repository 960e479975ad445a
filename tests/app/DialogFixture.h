// Helpers of the main-window tests: a dialog created in-process, driven the
// way Windows drives it (buttons pressed, notifications from the list) and
// read the way a user reads it (list texts, window texts); message boxes
// answered from a helper thread.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/TallyraDlg.h"
#include "tests/support/TempTree.h"

// The large scan fixture (tests/app/make-big-tree.py), made when the tests are built.
inline const std::u16string kBigTree = u"" TALLYRA_BIG_TREE;

// root: three files of 1,000 bytes; a (20 bytes, with b: 30 bytes); c empty.
void MakeSample(TempTree& tree);

struct Row {
  std::u16string name;
  std::u16string size;
  bool operator==(const Row&) const = default;
};
void PrintTo(const Row& row, std::ostream* os);

// A drop of the given paths, as the shell builds it (for WM_DROPFILES).
HGLOBAL MakeDrop(const std::vector<std::u16string>& paths);

// The Unicode text on the clipboard; empty for none.
std::u16string ClipboardText();

// A file with real contents, so that it takes blocks on the disk (TempTree's are sparse).
void WriteFileOf(const std::u16string& path, size_t size);

class DialogTest : public testing::Test {
 protected:
  // Known interface texts; settings go to the tests' own key.
  void SetUp() override;
  void TearDown() override;
  // Creates the main dialog as start-up would, with the folder as its argument,
  // and waits until the scan it starts has ended.
  void Open(const std::u16string& folder = {}, bool ignoreErrors = false);
  // The same, returning while the scan runs: nothing is dispatched, so the
  // window stays in its scanning state however fast the scan's thread is.
  void OpenScanning(const std::u16string& folder, bool ignoreErrors = false);

  HWND Main() const;
  HWND List() const;

  // What the user sees.
  std::vector<Row> Rows();
  std::u16string ItemText(int id);
  LPARAM RowData(int row);
  // The row named `name` (a failure and -1 for none), and its label's rectangle on the screen.
  int RowNamed(const std::u16string& name);
  RECT LabelOnScreen(int row);

  // What the user does. A button click reaches the window as the button's own
  // BN_CLICKED; a double click and a header click as the list's notifications.
  // Click and PressKey wait for the end of a scan the input started.
  void Click(int buttonId);
  // A click that dispatches nothing afterwards and waits for nothing.
  void Press(int buttonId);
  void Type(int editId, const std::u16string& text);
  void DoubleClickRow(int row);  // -1: below the last row
  void ClickColumn(int column);
  // A key pressed and released in a control, through the dialog manager.
  void PressKey(int controlId, UINT key);
  // Dispatches what is queued, the dialog's keyboard included, as the program's loop does.
  void Pump();
  // Dispatches until `done` holds (true) or a minute has passed (false).
  bool PumpUntil(const std::function<bool()>& done);
  // Dispatches until the running scan, if any, has ended; a test failure if it never does.
  void WaitForScanEnd();

  // Runs `action` (which opens one modal message box on this thread), answers
  // the box with OK and returns its text; fails on any other window.
  std::u16string AnswerMessageBox(const std::function<void()>& action);

  TempTree m_tree;
  std::unique_ptr<CTallyraDlg> m_dlg;
};
