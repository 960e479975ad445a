// Identifiers of the language settings dialog (template 129), shared by the
// dialog and the resource script.
#pragma once

#define IDD_SETTINGS 129

#define IDC_LANGLIST 1010
#define IDC_CHOOSELANG 1011
#define IDC_EDITLANG 1012
#define IDC_LANGNAMELABEL 1013
#define IDC_LANGNAMEORIGLABEL 1014
#define IDC_NEWNAME 1015
#define IDC_NEWNAMEORIG 1016
#define IDC_CREATELANG 1017
#define IDC_CREATEGROUP 1019
#define IDC_REMOVELANG 1020
#define IDC_SCANSGROUP 1021
#define IDC_KEEPSCANS 1022
#define IDC_FORGETSCANS 1023
