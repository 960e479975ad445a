// Drawing the scan's progress on a terminal.
#include "cli/ProgressLine.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>

#include "core/Text.h"

namespace cli {
namespace {

constexpr auto kRedrawEvery = std::chrono::milliseconds(100);
constexpr size_t kDefaultWidth = 80;
constexpr char kEraseLine[] = "\r\033[K";

std::string Grouped(uint64_t value) {
  const std::string digits = std::to_string(value);
  std::string grouped;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return grouped;
}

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

// Columns a UTF-8 string takes, counting each character as one.
size_t Columns(const std::string& utf8) {
  size_t columns = 0;
  for (unsigned char c : utf8) columns += (c & 0xC0) != 0x80;
  return columns;
}

size_t TerminalWidth() {
  winsize size{};
  if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return kDefaultWidth;
}

}  // namespace

std::string FormatProgress(const ScanProgress::Snapshot& seen, size_t width) {
  // The last column stays free, so that the terminal does not wrap.
  std::string line = Grouped(seen.folders) + " folders, " + Grouped(seen.files) + " files, " + Bytes(seen.bytes);
  if (Columns(line) >= width) return std::string();
  const size_t room = width - 1;
  if (seen.folder.empty() || Columns(line) + 2 + 4 > room) return line;  // no room for ": ..." and a character
  line += ": ";
  std::string folder = text::ToUtf8(seen.folder);
  const size_t left = room - Columns(line);
  if (Columns(folder) > left) {
    // Keep the end: the folder's own name tells more than its start.
    size_t cut = 0;
    for (size_t drop = Columns(folder) - (left - 3); drop > 0; --drop) {
      ++cut;
      while (cut < folder.size() && (static_cast<unsigned char>(folder[cut]) & 0xC0) == 0x80) ++cut;
    }
    std::string shortened = "...";
    shortened.append(folder, cut, std::string::npos);
    folder = std::move(shortened);
  }
  for (char& c : folder)
    if (static_cast<unsigned char>(c) < 0x20) c = '?';  // a name's control characters would move the cursor
  return line + folder;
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
