// Resource and control identifiers of the About box (shared with the resource script).
#pragma once

#define IDD_ABOUTBOX 100
#define IDC_MAILLINK 1030
#define IDC_WEBLINK 1031
#define IDC_ABOUT_LINE_TOP 1276
#define IDC_ABOUT_LINE_BOTTOM 1277
