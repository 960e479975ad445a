// The program's entry point and its one application object.
#include <windows.h>

#include "app/TallyraApp.h"

namespace {
CTallyraApp theApp;
}

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) { return theApp.Run(instance); }
