// Drawing the scan's progress on a terminal.
#include "cli/ProgressLine.h"

#include <locale.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <wchar.h>

#include <chrono>
#include <string_view>
#include <vector>

#include "cli/VisibleText.h"
#include "core/Text.h"
#include "model/SizeFormat.h"

namespace cli {
namespace {

constexpr auto kRedrawEvery = std::chrono::milliseconds(100);
constexpr size_t kDefaultWidth = 80;
constexpr char kEraseLine[] = "\r\033[K";

// The program's one grouping of digits, as the report's sizes have it.
std::string Grouped(uint64_t value) { return text::ToUtf8(FormatGroupedSize(value)); }

std::string Bytes(uint64_t bytes) {
  static const char* const kUnits[] = {"bytes", "KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
  if (bytes < 1024) return std::to_string(bytes) + " bytes";
  double value = static_cast<double>(bytes);
  int unit = 0;
  while (value >= 1024 && unit < 6) {
    value /= 1024;
    ++unit;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.1f %s", value, kUnits[unit]);
  return text;
}

// A character of the folder's name as drawn: its UTF-8 bytes and the columns
// the terminal gives it.
struct Glyph {
  std::string utf8;
  size_t columns;
};

// The columns of a character by wcwidth in a UTF-8 locale of this thread's
// own (the program's locale may be "C", where every non-ASCII character has
// none); -1 for a character that cannot be shown.
int CharacterColumns(char32_t c) {
  static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  if (utf8 == static_cast<locale_t>(nullptr)) return c < 0x7F ? 1 : -1;
  const locale_t before = uselocale(utf8);
  const int columns = wcwidth(static_cast<wchar_t>(c));
  uselocale(before);
  return columns;
}

// The folder as drawn: a control character (a bidirectional one too), a byte that is not UTF-8 or
// anything else without a width is a "?", which cannot move the cursor.
std::vector<Glyph> Glyphs(std::u16string_view folder) {
  std::vector<Glyph> glyphs;
  for (size_t i = 0; i < folder.size(); ++i) {
    char32_t c = folder[i];
    size_t units = 1;
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < folder.size() && folder[i + 1] >= 0xDC00 && folder[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (folder[i + 1] - 0xDC00u);
      units = 2;
    }
    const bool control = c < 0x20 || (c >= 0x7F && c <= 0x9F) || IsBidiControl(c);
    const int columns = control || (c >= 0xD800 && c <= 0xDFFF) ? -1 : CharacterColumns(c);
    if (columns < 0) {
      glyphs.push_back({"?", 1});
    } else {
      glyphs.push_back({text::ToUtf8(folder.substr(i, units)), static_cast<size_t>(columns)});
    }
    i += units - 1;
  }
  return glyphs;
}

size_t TerminalWidth() {
  winsize size{};
  if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return kDefaultWidth;
}

}  // namespace

std::string FormatProgress(const ScanProgress::Snapshot& seen, size_t width) {
  // The last column stays free, so that the terminal does not wrap: a wrapped
  // line is one that "\r" and erasing to its end can no longer take back.
  std::string line = Grouped(seen.folders) + " folders, " + Grouped(seen.files) + " files, " + Bytes(seen.bytes);
  if (line.size() >= width) return std::string();  // the counts are ASCII: a column a byte
  const size_t room = width - 1;
  if (seen.folder.empty() || line.size() + 2 + 4 > room) return line;  // no room for ": ..." and a character
  line += ": ";
  const std::vector<Glyph> glyphs = Glyphs(seen.folder);
  size_t columns = 0;
  for (const Glyph& glyph : glyphs) columns += glyph.columns;
  const size_t left = room - line.size();
  size_t first = 0;
  if (columns > left) {
    // Keep the end: the folder's own name tells more than its start.
    line += "...";
    while (columns > left - 3) columns -= glyphs[first++].columns;
  }
  for (size_t i = first; i < glyphs.size(); ++i) line += glyphs[i].utf8;
  return line;
}

ProgressLine::ProgressLine(ScanProgress& progress, bool enabled) : m_progress(progress) {
  if (enabled) m_thread = std::thread([this] { Run(); });
}

ProgressLine::~ProgressLine() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_done = true;
  }
  m_wake.notify_all();
  if (m_thread.joinable()) m_thread.join();
  std::lock_guard<std::mutex> lock(m_mutex);
  Erase();
}

void ProgressLine::Print(const std::string& message) {
  std::lock_guard<std::mutex> lock(m_mutex);
  Erase();
  std::fputs(message.c_str(), stderr);
}

void ProgressLine::Run() {
  std::unique_lock<std::mutex> lock(m_mutex);
  while (!m_wake.wait_for(lock, kRedrawEvery, [this] { return m_done; })) {
    const std::string line = FormatProgress(m_progress.Read(), TerminalWidth());
    std::fprintf(stderr, "%s%s", kEraseLine, line.c_str());
    std::fflush(stderr);
    m_drawn = true;
  }
}

void ProgressLine::Erase() {
  if (!m_drawn) return;
  std::fputs(kEraseLine, stderr);
  std::fflush(stderr);
  m_drawn = false;
}

}  // namespace cli
