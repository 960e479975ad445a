// A red row's reason as a sentence of the interface language.
#include "app/RowTip.h"

#include "core/Text.h"
#include "scan/FolderNode.h"

namespace {

struct ReasonText {
  std::u16string_view key;
  std::u16string_view english;  // equal to English.txt's (tested)
};

ReasonText TextOf(ProblemReason reason) {
  switch (reason) {
    case ProblemReason::kAccessDenied: return {u"IDS_WHYDENIED", u"Access denied: %1"};
    case ProblemReason::kLoop: return {u"IDS_WHYLOOP", u"%1 leads back up to %2"};
    case ProblemReason::kVanished: return {u"IDS_WHYVANISHED", u"Gone or no longer a folder: %1"};
    case ProblemReason::kPathTooLong: return {u"IDS_WHYTOOLONG", u"Path too long: %1"};
    case ProblemReason::kOther: break;
  }
  return {u"IDS_WHYUNREADABLE", u"Could not be read: %1 (%2)"};
}

// A system text ends in a period (Windows) or not (POSIX); inside parentheses it reads better without.
std::u16string WithoutFinalPeriod(std::u16string words) {
  words.assign(text::TrimRight(words));
  if (!words.empty() && words.back() == u'.') words.pop_back();
  return words;
}

}  // namespace

std::u16string LinkTipText(std::u16string_view path, bool entered, const LanguageText& text) {
  const ReasonText words =
      entered ? ReasonText{u"IDS_TIPLINK", u"%1 is a link to a folder: what it leads to counts here again"}
              : ReasonText{u"IDS_TIPLINKSKIPPED", u"%1 is a link to a folder, not entered"};
  return text::FillPlaceholders(text(words.key, words.english), {std::u16string(path)});
}

std::u16string RowTipText(const ScanProblem& problem, const LanguageText& text, const SystemText& systemText) {
  const ProblemReason reason = ReasonOf(problem);
  const ReasonText words = TextOf(reason);
  std::u16string second;
  if (reason == ProblemReason::kLoop) {
    second = problem.leadsTo;
  } else if (reason == ProblemReason::kOther) {
    // Code 0: the system gave no reason (a folder that listed no entry at all).
    second = problem.osError != 0 ? WithoutFinalPeriod(systemText(problem.osError)) : u"?";
  }
  return text::FillPlaceholders(text(words.key, words.english), {problem.path, second});
}
