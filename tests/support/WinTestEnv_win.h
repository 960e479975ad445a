// Scratch folders, the test's own settings key, and shell commands of the
// machine Wine runs on, for the Windows-only report tests.
#pragma once

#include <windows.h>

#include <string>

namespace testing_win {

// A fresh, empty folder for one test below the build tree (a Windows path
// ending in a backslash). The Linux path /x/y is reachable as Z:\x\y.
std::wstring ScratchFolder(const std::wstring& name);
void RemoveTree(const std::wstring& folder);

// The Linux path of a Z:\ path and back.
std::string UnixPath(const std::wstring& windowsPath);
std::wstring WindowsPath(const std::string& unixPath);

std::string ReadFileBytes(const std::wstring& path);
bool WriteFileBytes(const std::wstring& path, const std::string& bytes);

// Runs a command line of /bin/sh on the host, waits up to timeoutMs for it to
// end and returns its standard output and error; exitCode gets its status
// (-1 on timeout). Wine starts host programs but cannot wait for them, so the
// command reports its end through a file.
std::string RunHostShell(const std::string& command, int* exitCode = nullptr, DWORD timeoutMs = 120000);

// Uses a settings key of the tests' own and empties it.
void UseTestSettingsKey();
void DeleteTestSettingsKey();

}  // namespace testing_win
