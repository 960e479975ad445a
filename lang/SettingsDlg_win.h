// The settings dialog: lists the languages of the language folder, opens one
// in the system's editor, removes one, and creates a new one as a copy of
// English; turns the keeping of scans on or off and forgets the kept ones. It
// changes nothing in the running program but through m_fnForgetKeptScans: the
// caller reads m_strLanguage and m_bKeepScans after OK.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "lang/LanguageTable.h"
#include "win/ComboBox.h"
#include "win/Dialog.h"

class CSettingsDlg : public CDialog {
 public:
  // `texts` gives the captions; `languageFolder` ends with its separator.
  CSettingsDlg(const LanguageTable& texts, std::u16string languageFolder);
  ~CSettingsDlg() override;

  // Commands (also called directly by tests).
  void OnEdit();
  void OnRemove();
  void OnCreate();
  void OnSelChange();
  // Asks, then forgets every kept scan through m_fnForgetKeptScans.
  void OnForgetScans();

  // The chosen language: set by the caller, then "English name.txt" of an entry the user selects.
  std::u16string m_strLanguage;
  CComboBox m_languageList;
  std::vector<std::u16string> m_languageFiles;  // the file of each entry, in list order
  std::u16string m_strNewName;
  std::u16string m_strNewNameOrig;

  // Whether each complete scan is kept: set by the caller, the check box's state after OK.
  int m_bKeepScans = TRUE;
  // Removes every kept scan and tells how many could not be removed; none greys the button.
  std::function<size_t()> m_fnForgetKeptScans;

  // Opens a language file in the system's editor; the shell's "open" by default.
  std::function<void(const std::u16string& path)> m_fnOpenFile;

 protected:
  void DoDataExchange() override;
  BOOL OnInitDialog() override;
  win::Answer OnWindowMessage(const win::Message& message) override;

 private:
  win::Answer OnDialogCommand(int id, UINT code, HWND control);
  void ApplyCaptions();
  void FillList();
  // Adds an entry bound to its file; returns where the sorted list put it, or -1.
  int AddEntry(const std::u16string& text, const std::u16string& fileName);
  void SelectInitialEntry();
  // English.txt written from the built-in English when the folder has none (the editor then opens it).
  void WriteEnglishIfMissing();

  const LanguageTable& m_texts;
  std::u16string m_strFolder;
};
