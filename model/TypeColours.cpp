/*
 * Looks an extension up in a fixed table of kinds and gives that kind's colour, or the shared grey
 * when no kind lists it. The search keeps no state, so calls can come in any order. The match is
 * exact, dot and case included: ".jpg" is found, ".JPG" turns grey.
 */
#include "model/TypeColours.h"

#include <iterator>

namespace model {
namespace {

struct Kind {
  uint32_t colour;
  // A kind with fewer extensions leaves the rest as empty views; a seventeenth does not compile.
  std::u16string_view extensions[16];
};

constexpr Kind kKinds[] = {
    {0xE69F00, {u".jpg", u".jpeg", u".png", u".gif", u".bmp", u".tif", u".tiff", u".webp", u".heic", u".raw", u".svg", u".ico",
                u".psd", u".cr2", u".nef", u".dng"}},
    {0xD55E00, {u".mp4", u".mkv", u".avi", u".mov", u".wmv", u".webm", u".m4v", u".mpg", u".mpeg", u".vob", u".ts", u".flv"}},
    {0xCC79A7, {u".mp3", u".wav", u".flac", u".aac", u".ogg", u".m4a", u".wma", u".opus", u".aiff", u".mid"}},
    {0xF0E442, {u".zip", u".7z", u".rar", u".gz", u".tar", u".xz", u".bz2", u".cab", u".iso", u".img", u".vhd", u".vhdx",
                u".zst", u".tgz", u".wim", u".dmg"}},
    {0x56B4E9, {u".pdf", u".doc", u".docx", u".xls", u".xlsx", u".ppt", u".pptx", u".txt", u".rtf", u".odt", u".ods", u".odp",
                u".csv", u".epub", u".md", u".log"}},
    {0x0072B2, {u".exe", u".dll", u".sys", u".msi", u".so", u".lib", u".a", u".o", u".obj", u".pdb", u".jar", u".class",
                u".pyc", u".dylib", u".ocx", u".cpl"}},
    {0x009E73, {u".c", u".h", u".cpp", u".hpp", u".cs", u".py", u".js", u".php", u".java", u".rs", u".go", u".html", u".htm",
                u".css", u".json", u".xml"}},
};

}  // namespace

uint32_t TypeColour(std::u16string_view extension) {
  if (extension.empty()) return kOtherTypeColour;
  for (const Kind& kind : kKinds) {
    for (const std::u16string_view known : kind.extensions) {
      // The first kind that lists an extension wins, so the table's order would decide a
      // duplicate.
      if (!known.empty() && known == extension) return kind.colour;
    }
  }
  return kOtherTypeColour;
}

}  // namespace model
