// Text files of lines through the program's one text-file class, replacing an
// old file only once the new one is whole.
#include "textfile/LinesFile.h"

#include "textfile/FileReplace.h"
#include "textfile/StdioFileEx.h"

namespace linesfile {

void (*g_beforeWriting)(const std::u16string& name) = nullptr;

namespace {

WriteResult Failed(int osError) {
  WriteResult result;
  result.ok = false;
  result.osError = osError;
  return result;
}

// Writes the content through `stream` (taken over and closed), opened as
// `path` with `openFlags`, and, when `sync`, waits until it is on the disk.
template <typename WriteContent>
WriteResult WriteThrough(std::FILE* stream, const std::u16string& path, uint32_t openFlags, bool sync,
                         WriteContent write) {
  WriteResult result;
  result.created = true;
  CStdioFileEx file;
  file.Attach(stream, path, openFlags);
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

// Writes the content, through a temporary file where `path` can be replaced,
// else where it is: `write(file)` writes it whole to `file`.
template <typename WriteContent>
WriteResult WriteReplacing(const std::u16string& path, uint32_t openFlags, WriteContent write) {
  using namespace filereplace;
  const ReplacePlan plan = PlanReplace(path);
  int osError = 0;
  if (plan.way == ReplacePlan::Way::kReplace) {
    const Temporary temporary = CreateTemporaryBeside(plan.target, osError);
    if (temporary.stream != nullptr) {
      if (g_beforeWriting != nullptr) g_beforeWriting(temporary.path);
      WriteResult result = WriteThrough(temporary.stream, temporary.path, openFlags, true, write);
      if (result.ok && !MoveOver(temporary, plan, osError)) result = Failed(osError);
      if (!result.ok) RemoveFile(temporary.path);
      result.created = false;  // the old file, if any, was never touched
      return result;
    }
    if (!FolderTakesNoNewFiles(osError)) return Failed(osError);
    // A folder that takes no new files may still hold a file the user may
    // write: that one is written where it is, as it always could be.
  }
  if (g_beforeWriting != nullptr) g_beforeWriting(path);
  std::FILE* stream = OpenInPlace(path, plan, osError);
  if (stream == nullptr) return Failed(osError);
  return WriteThrough(stream, path, openFlags, false, write);
}

}  // namespace

WriteResult WriteUtf16Lines(const std::u16string& path, const std::vector<std::u16string>& lines) {
  return WriteReplacing(path, kUtf16OpenFlags, [&lines](CStdioFileEx& file) {
    std::u16string line;
    for (const std::u16string& text : lines) {
      // One write per line: the line and its end reach the file together.
      line.assign(text);
      line += u"\r\n";
      file.WriteString(line);
    }
  });
}

WriteResult WriteBytes(const std::u16string& path, std::string_view bytes) {
  return WriteBytesFrom(path, [bytes](const BytesWriter& write) { write(bytes); });
}

WriteResult WriteBytesFrom(const std::u16string& path, const std::function<void(const BytesWriter&)>& produce) {
  return WriteReplacing(path, CStdioFile::modeCreate | CStdioFile::modeWrite | CStdioFile::typeBinary,
                        [&produce](CStdioFileEx& file) {
                          produce([&file](std::string_view piece) { file.Write(piece.data(), piece.size()); });
                        });
}

}  // namespace linesfile
