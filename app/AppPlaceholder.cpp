// placeholder until the dialog lands
#include "win/WinText.h"
