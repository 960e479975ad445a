// Defines the server's identifiers once: the IDL's (through its generated header) and the AppID.
#include <windows.h>

#include <ole2.h>
#include <ocidl.h>
// Everything before this line only declares identifiers; the generated header below defines its own.
#include <initguid.h>

#include "shellext/Guids.h"

extern "C" const GUID APPID_TallyraExt = {0x0426057C, 0x84BF, 0x4A94, {0x80, 0xFC, 0xE9, 0x16, 0xBC, 0x6B, 0x43, 0x34}};
