// The context-menu handler's decisions, apart from the shell: the selection, the menu item, the help text, the start.
//
// Call sequence, as the shell drives one handler: TakeFirstItem (Initialize),
// AddMenuItem (QueryContextMenu), CommandHelpText + CutToBuffer
// (GetCommandString), InvokeScan (InvokeCommand).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "shellext/SettingsLookup.h"

namespace shellext {

// COM result codes, as the handler returns them.
using HResult = int32_t;
inline constexpr HResult kOk = 0;                                         // S_OK
inline constexpr HResult kInvalidArg = static_cast<HResult>(0x80070057);  // E_INVALIDARG

inline constexpr char16_t kMenuText[] = u"Scan with Tallyra";
inline constexpr char16_t kHelpText[] = u"Show folder information";
inline constexpr char16_t kSettingsKey[] = u"Software\\Brimvale\\Tallyra";
inline constexpr char16_t kPathValue[] = u"path";
inline constexpr char16_t kProgramName[] = u"\\Tallyra.exe";
inline constexpr char16_t kNotFoundText[] = u"Can't find Tallyra path";
inline constexpr char16_t kNotFoundCaption[] = u"TallyraShlExt";

// The selection handed to Initialize: a drop-file list, or nothing when the
// data object had no such list or its memory could not be locked.
class ISelection {
 public:
  virtual ~ISelection() = default;
  virtual bool Available() const = 0;
  virtual uint32_t Count() const = 0;
  // The whole path of item index, however long; empty on failure.
  virtual std::u16string Path(uint32_t index) const = 0;
};

// Takes the complete path of the first item. kInvalidArg (and path emptied)
// when there is no list, no item or no path.
HResult TakeFirstItem(const ISelection& selection, std::u16string& path);

// The menu being built.
class IMenu {
 public:
  virtual ~IMenu() = default;
  // Inserts a string item at position (by position, not by command).
  virtual void InsertItem(uint32_t position, uint32_t commandId, const std::u16string& text) = 0;
};

inline constexpr uint32_t kDefaultOnly = 0x1;  // CMF_DEFAULTONLY

// Adds "Scan with Tallyra" at indexMenu with idCmdFirst unless flags hold
// kDefaultOnly; returns the number of command identifiers used (0 or 1).
HResult AddMenuItem(IMenu& menu, uint32_t indexMenu, uint32_t idCmdFirst, uint32_t flags);

// GetCommandString requests.
enum class CommandStringType : uint32_t {
  VerbA = 0,
  HelpTextA = 1,
  ValidateA = 2,
  VerbW = 4,
  HelpTextW = 5,
  ValidateW = 6,
};
enum class HelpForm { None, Narrow, Wide };

// Which help text answers (idCmd, uType): kOk with the form to copy, or
// kInvalidArg (form None) for another command, verbs and validation.
HResult CommandHelpText(uintptr_t idCmd, uint32_t uType, HelpForm& form);

// The text a buffer of cchMax characters receives before its terminator:
// at most cchMax - 1 characters; nothing fits in a buffer of 0.
template <class String>
String CutToBuffer(const String& text, size_t cchMax) {
  if (cchMax == 0) return String();
  return text.substr(0, cchMax - 1);
}

// What InvokeCommand does besides deciding: start a program, show the message.
class IShellActions {
 public:
  virtual ~IShellActions() = default;
  // Opens file with the parameters (ShellExecuteW "open", SW_SHOWNORMAL); failure is not reported.
  virtual void Start(const std::u16string& file, const std::u16string& parameters) = 0;
  // An information message with an OK button, owned by the invoking window.
  virtual void ShowMessage(const std::u16string& text, const std::u16string& caption) = 0;
};

// The verb of the invoke record: a command offset in integer form, or a string.
struct InvokeVerb {
  bool bIsOffset = false;
  uint32_t nOffset = 0;
};

// The program path: the folder text unchanged, then "\Tallyra.exe".
std::u16string ProgramPath(const std::u16string& folder);
// The one argument: the selected path in double quotes.
std::u16string ProgramArgument(const std::u16string& selectedPath);

// Offset 0: reads "path" anew and starts the program on selectedPath, or shows
// "Can't find Tallyra path"; kOk either way. Any other verb: kInvalidArg, nothing done.
HResult InvokeScan(const InvokeVerb& verb, const std::u16string& selectedPath, ISettingsStore& settings,
                   IShellActions& shell);

}  // namespace shellext
