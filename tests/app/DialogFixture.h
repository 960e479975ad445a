// Helpers of the main-window tests: a dialog created in-process, its rows and
// texts, and message boxes answered from a helper thread.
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

struct Row {
  std::u16string name;
  std::u16string size;
  bool operator==(const Row&) const = default;
};
void PrintTo(const Row& row, std::ostream* os);

class DialogTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Creates the main dialog as start-up would, with the folder as its argument.
  void Open(const std::u16string& folder = {}, bool ignoreErrors = false);
  std::vector<Row> Rows();
  std::u16string ItemText(int id);
  void Pump();
  // Runs `command` (which opens one modal message box on this thread), answers
  // the box with OK and returns its text; fails on any other window.
  std::u16string AnswerMessageBox(const std::function<void()>& command);

  TempTree m_tree;
  std::unique_ptr<CTallyraDlg> m_dlg;
};
