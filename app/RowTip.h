// The tip of a red row: why the scan could not read its folder, or something
// below it, in the interface language.
#pragma once

#include <functional>
#include <string>
#include <string_view>

struct ScanProblem;

// A language text by key, or `english` where the language has none (LangTextOr).
using LanguageText = std::function<std::u16string(std::u16string_view key, std::u16string_view english)>;
// The system's own words for one of its error codes.
using SystemText = std::function<std::u16string(int code)>;

// The reason's text (IDS_WHYDENIED, IDS_WHYLOOP, IDS_WHYVANISHED, IDS_WHYTOOLONG,
// IDS_WHYUNREADABLE) with the path met for %1; %2 is where a loop leads, or for
// any other failure the system's words (without a final period).
std::u16string RowTipText(const ScanProblem& problem, const LanguageText& text, const SystemText& systemText);

// The tip of a row whose folder is a link to a folder, with its path for %1:
// entered, what it leads to counts here again (IDS_TIPLINK); kept without
// entering it by "Skip links to folders" (IDS_TIPLINKSKIPPED).
std::u16string LinkTipText(std::u16string_view path, bool entered, const LanguageText& text);
