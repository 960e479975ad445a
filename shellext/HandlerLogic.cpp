// The context-menu handler's decisions: plain functions of their inputs and the seams they are given.
#include "shellext/HandlerLogic.h"

namespace shellext {

HResult TakeFirstItem(const ISelection& selection, std::u16string& path) {
  // A failed Initialize leaves no earlier selection behind for InvokeCommand to start on.
  path.clear();
  if (!selection.Available() || selection.Count() == 0) return kInvalidArg;
  path = selection.Path(0);
  return path.empty() ? kInvalidArg : kOk;
}

HResult AddMenuItem(IMenu& menu, uint32_t indexMenu, uint32_t idCmdFirst, uint32_t flags) {
  if (flags & kDefaultOnly) return 0;
  menu.InsertItem(indexMenu, idCmdFirst, kMenuText);
  return 1;  // a success code whose code part counts the identifiers used
}

HResult CommandHelpText(uintptr_t idCmd, uint32_t uType, HelpForm& form) {
  form = HelpForm::None;
  if (idCmd != 0) return kInvalidArg;
  if (uType == static_cast<uint32_t>(CommandStringType::HelpTextW)) {
    form = HelpForm::Wide;
  } else if (uType == static_cast<uint32_t>(CommandStringType::HelpTextA)) {
    form = HelpForm::Narrow;
  } else {
    return kInvalidArg;  // the command has no language-independent verb
  }
  return kOk;
}

std::u16string ProgramPath(const std::u16string& folder) { return folder + kProgramName; }

std::u16string ProgramArgument(const std::u16string& selectedPath) { return u"\"" + selectedPath + u"\""; }

HResult InvokeScan(const InvokeVerb& verb, const std::u16string& selectedPath, ISettingsStore& settings,
                   IShellActions& shell) {
  if (!verb.bIsOffset || verb.nOffset != 0) return kInvalidArg;
  std::u16string folder;
  if (ReadRegString(settings, kSettingsKey, kPathValue, folder)) {
    shell.Start(ProgramPath(folder), ProgramArgument(selectedPath));
  } else {
    shell.ShowMessage(kNotFoundText, kNotFoundCaption);
  }
  return kOk;
}

}  // namespace shellext
