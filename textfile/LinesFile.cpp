// Text files of lines through the program's one text-file class, replacing an
// old file only once the new one is whole.
#include "textfile/LinesFile.h"

#include "textfile/FileReplace.h"
#include "textfile/StdioFileEx.h"

namespace linesfile {
namespace {

// Opens `path` (created, or truncated by the open itself: a device or a pipe
// cannot be truncated, so no length is set afterwards), writes the lines and,
// when `sync`, waits until they are on the disk.
template <typename WriteContent>
WriteResult WriteOpened(const std::u16string& path, uint32_t openFlags, bool sync, WriteContent write) {
  WriteResult result;
  CStdioFileEx file;
  CFileException error;
  if (!file.Open(path, openFlags, &error)) {
    result.ok = false;
    result.osError = error.m_lOsError;
    return result;
  }
  result.created = true;
  try {
    write(file);
    if (sync) file.SyncToDisk();
  } catch (const CFileException& e) {
    result.ok = false;
    result.osError = e.m_lOsError;
  }
  file.Close();
  return result;
}

WriteResult WriteLines(const std::u16string& path, const std::vector<std::u16string>& lines, bool sync) {
  return WriteOpened(path, kUtf16OpenFlags, sync, [&lines](CStdioFileEx& file) {
    std::u16string line;
    for (const std::u16string& text : lines) {
      // One write per line: the line and its end reach the file together.
      line.assign(text);
      line += u"\r\n";
      file.WriteString(line);
    }
  });
}

WriteResult WriteProducedBytes(const std::u16string& path, const std::function<void(const BytesWriter&)>& produce,
                               bool sync) {
  return WriteOpened(path, CStdioFile::modeCreate | CStdioFile::modeWrite | CStdioFile::typeBinary, sync,
                     [&produce](CStdioFileEx& file) {
                       produce([&file](std::string_view piece) { file.Write(piece.data(), piece.size()); });
                     });
}

// Writes the content, through a temporary file where `path` can be replaced:
// `write(file, sync)` writes it whole to `file`.
template <typename Write>
WriteResult WriteReplacing(const std::u16string& path, Write write) {
  using namespace filereplace;
  const ReplacePlan plan = PlanReplace(path);
  if (plan.way == ReplacePlan::Way::kReplace) {
    int osError = 0;
    const std::u16string temporary = CreateTemporaryBeside(plan.target, osError);
    if (!temporary.empty()) {
      WriteResult result = write(temporary, true);
      if (result.ok && !MoveOver(temporary, plan.target, osError)) {
        result.ok = false;
        result.osError = osError;
      }
      if (!result.ok) RemoveFile(temporary);
      result.created = false;  // the old file, if any, was never touched
      return result;
    }
    if (!FolderTakesNoNewFiles(osError)) {
      WriteResult result;
      result.ok = false;
      result.osError = osError;
      return result;
    }
    // A folder that takes no new files may still hold a file the user may
    // write: that one is written where it is, as it always could be.
  }
  return write(path, false);
}

}  // namespace

WriteResult WriteUtf16Lines(const std::u16string& path, const std::vector<std::u16string>& lines) {
  return WriteReplacing(path, [&lines](const std::u16string& file, bool sync) { return WriteLines(file, lines, sync); });
}

WriteResult WriteBytes(const std::u16string& path, std::string_view bytes) {
  return WriteBytesFrom(path, [bytes](const BytesWriter& write) { write(bytes); });
}

WriteResult WriteBytesFrom(const std::u16string& path, const std::function<void(const BytesWriter&)>& produce) {
  return WriteReplacing(path, [&produce](const std::u16string& file, bool sync) {
    return WriteProducedBytes(file, produce, sync);
  });
}

}  // namespace linesfile
