// The About box: product name and version, and links to the web site and to
// a new mail to support. Modal; keeps nothing between showings.
#pragma once

#include <string>

#include "controls/HyperlinkStatic.h"
#include "lang/LanguageTable.h"
#include "win/Dialog.h"

// The addresses behind the two links. The shown texts are the template's own.
inline constexpr char16_t kWebAddress[] = u"https://tallyra.test/";
inline constexpr char16_t kSupportMailLink[] = u"mailto:help@tallyra.test";

class CAboutDlg : public CDialog {
 public:
  // The title comes from "IDS_ABOUTBOX" of `texts` when that is not empty;
  // `texts` must outlive the dialog's run.
  explicit CAboutDlg(const LanguageTable& texts);
  ~CAboutDlg() override;

  CHyperlinkStatic m_linkWeb;
  CHyperlinkStatic m_linkMail;

 protected:
  BOOL OnInitDialog() override;

 private:
  const LanguageTable& m_texts;
};
