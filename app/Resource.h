// Resource and control identifiers of the main program (shared with the resource script).
#pragma once

#define IDD_TALLYRA_DIALOG 102
#define IDR_MAINFRAME 128
#define IDB_HELPBUTTON 136

#define IDC_PATH 1000
#define IDC_REFRESH 1002
#define IDC_BROWSE 1003
#define IDC_UP 1004
#define IDC_PRINT 1005
#define IDC_SAVE 1006
#define IDC_SETTINGS 1007
#define IDC_IGNOREERR 1018
#define IDC_SKIPLINKS 1019
#define IDC_LIST 1021
#define IDC_TOTAL 1022
#define IDC_VIEWTABS 1023
#define IDC_SHOWMAP 1024
#define IDC_MAP 1025

#define IDM_ABOUTBOX 0x0020

// A window property the main window holds while a scan runs, for tools that
// drive the window from outside (accessibility, tests): the language-independent
// sign that the scan has not ended yet.
#define TALLYRA_SCANNING_PROP L"TallyraScanning"
