// The About box's set-up: links attached with their targets, the title in the interface language.
#include "controls/AboutDlg.h"

#include "controls/Resource.h"
#include "core/WideText.h"

CAboutDlg::CAboutDlg(const LanguageTable& texts) : CDialog(IDD_ABOUTBOX), m_texts(texts) {
  BindControl(IDC_WEBLINK, m_linkWeb);
  BindControl(IDC_MAILLINK, m_linkMail);
}

CAboutDlg::~CAboutDlg() = default;

BOOL CAboutDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_linkWeb.SetLink(kWebAddress);
  m_linkMail.SetLink(kSupportMailLink);
  const std::u16string& title = m_texts.Lookup(u"IDS_ABOUTBOX");
  if (!title.empty()) SetWindowTextW(m_hWnd, W(title));
  return TRUE;
}
