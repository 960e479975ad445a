// The export is [major, minor, {metadata}, FOLDER], where a FOLDER is a list
// whose first item is an object describing it, and whose further items are
// objects (its files) and lists (its subfolders). Read with RapidJSON's
// iterative SAX reader, so a file ten thousand levels deep needs no stack.
#include "savedscan/NcduImport.h"

#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "core/Text.h"
#include "savedscan/TreeChecks.h"

namespace savedscan {
namespace {

constexpr size_t kChunkBytes = 64 * 1024;

// RapidJSON's input stream over the file's pieces.
class ChunkStream {
 public:
  using Ch = char;
  explicit ChunkStream(const ReadChunk& read) : m_read(read), m_buffer(kChunkBytes) {}

  Ch Peek() {
    if (m_next == m_end) Fill();
    return m_next == m_end ? '\0' : m_buffer[m_next];
  }
  Ch Take() {
    const Ch c = Peek();
    if (m_next != m_end) ++m_next;
    return c;
  }
  size_t Tell() const { return m_before + m_next; }
  bool Failed() const { return m_failed; }
  // Unused by a reader that parses in place never.
  Ch* PutBegin() { return nullptr; }
  void Put(Ch) {}
  void Flush() {}
  size_t PutEnd(Ch*) { return 0; }

 private:
  void Fill() {
    if (m_done) return;
    m_before += m_end;
    m_next = m_end = 0;
    const std::ptrdiff_t got = m_read(m_buffer.data(), m_buffer.size());
    if (got <= 0) {
      m_done = true;
      m_failed = got < 0;
      return;
    }
    m_end = static_cast<size_t>(got);
  }

  const ReadChunk& m_read;
  std::vector<char> m_buffer;
  size_t m_next = 0;
  size_t m_end = 0;
  size_t m_before = 0;
  bool m_done = false;
  bool m_failed = false;
};

// UTF-8 from the export as the tree holds names, into `name` (whose buffer is
// reused from entry to entry: a million names cost no allocation each): a byte
// that is not UTF-8 becomes U+DC80..U+DCFF (as a POSIX scan keeps such a name),
// and an escaped lone low surrogate ("\udcff", which RapidJSON passes on as its
// three-byte form) stays that unit. ASCII is copied as it is.
void NameFromJson(std::string_view bytes, std::u16string& name) {
  name.clear();
  size_t start = 0;  // the first byte not yet converted
  const auto flush = [&](size_t end) {
    if (end > start) name += text::FromUtf8(bytes.substr(start, end - start));
  };
  size_t i = 0;
  while (i < bytes.size()) {
    const auto b0 = static_cast<unsigned char>(bytes[i]);
    if (b0 < 0x80 && start == i) {
      name += static_cast<char16_t>(b0);
      start = ++i;
      continue;
    }
    if (b0 == 0xED && i + 2 < bytes.size()) {
      const auto b1 = static_cast<unsigned char>(bytes[i + 1]);
      const auto b2 = static_cast<unsigned char>(bytes[i + 2]);
      // Low surrogates only: RapidJSON refuses an escaped lone high one, so such
      // bytes stay bytes and the name reads the same once written again.
      if (b1 >= 0xB0 && b1 <= 0xBF && (b2 & 0xC0) == 0x80) {
        flush(i);
        name += static_cast<char16_t>(0xD000 | ((b1 & 0x3F) << 6) | (b2 & 0x3F));
        i += 3;
        start = i;
        continue;
      }
    }
    ++i;
  }
  flush(bytes.size());
}

// The SAX events turned into the tree; false stops the reader, `refusal` says why.
class ExportHandler : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, ExportHandler> {
 public:
  explicit ExportHandler(ScanInfo& info) : m_info(info), m_tree(u"") {}

  std::string refusal;

  // Every value that is not handled below comes here.
  bool Default() {
    if (m_skipDepth > 0) return true;
    switch (m_place) {
      case Place::kTop:
        return Refuse("it is not an ncdu export (its list holds an unexpected value)");
      case Place::kMeta:
      case Place::kEntry:
        return true;  // a value of a key this program does not use
      case Place::kFolder:
        return Refuse("it is damaged (a folder's list holds a value that is no file and no folder)");
    }
    return true;
  }

  bool Null() { return Value(); }
  bool Bool(bool value) {
    if (m_skipDepth == 0 && m_place == Place::kEntry && m_key == Field::kReadError) m_entry.readError = value;
    return Value();
  }
  bool Int(int value) { return Signed(value); }
  bool Int64(int64_t value) { return Signed(value); }
  bool Uint(unsigned value) { return Unsigned(value); }
  bool Uint64(uint64_t value) { return Unsigned(value); }
  bool Double(double) {
    if (m_skipDepth == 0 && (m_place == Place::kEntry || m_place == Place::kMeta) && m_key != Field::kOther) {
      return Refuse("a size or time is not a whole number or is above 2^63 - 1");
    }
    return Value();
  }
  bool String(const char* chars, rapidjson::SizeType length, bool) {
    if (m_skipDepth == 0) {
      const std::string_view bytes(chars, length);
      if (m_place == Place::kEntry && m_key == Field::kName) {
        NameFromJson(bytes, m_entry.name);
        m_entry.named = true;
      } else if (m_place == Place::kMeta && m_key == Field::kProgName) {
        m_progName = std::string(bytes.substr(0, 256));
      } else if (m_place == Place::kMeta && m_key == Field::kProgVer) {
        m_progVer = std::string(bytes.substr(0, 256));
      }
    }
    return Value();
  }
  bool Key(const char* chars, rapidjson::SizeType length, bool) {
    if (m_skipDepth > 0) return true;
    const std::string_view key(chars, length);
    m_key = key == "name"         ? Field::kName
            : key == "asize"      ? Field::kAsize
            : key == "dsize"      ? Field::kDsize
            : key == "mtime"      ? Field::kMtime
            : key == "read_error" ? Field::kReadError
            : key == "timestamp"  ? Field::kTimestamp
            : key == "progname"   ? Field::kProgName
            : key == "progver"    ? Field::kProgVer
                                  : Field::kOther;
    return true;
  }

  bool StartObject() {
    if (m_skipDepth > 0 || m_place == Place::kEntry || m_place == Place::kMeta) {
      ++m_skipDepth;
      return true;
    }
    if (m_place == Place::kTop) {
      if (m_topItems != 2 || !m_sawMajor) return Refuse("it is not an ncdu export (no metadata in its third place)");
      m_place = Place::kMeta;
      m_key = Field::kOther;
      return true;
    }
    // In a folder's list: its own description first, then its files.
    m_entry.Reset();  // the name's buffer stays
    m_entry.isFolder = m_awaitingFolderInfo;
    m_awaitingFolderInfo = false;
    m_place = Place::kEntry;
    m_key = Field::kOther;
    return true;
  }
  bool EndObject(rapidjson::SizeType) {
    if (m_skipDepth > 0) {
      --m_skipDepth;
      return Value();
    }
    if (m_place == Place::kMeta) {
      m_place = Place::kTop;
      ++m_topItems;
      return true;
    }
    m_place = Place::kFolder;
    return m_entry.isFolder ? AddFolder() : AddFile();
  }

  bool StartArray() {
    if (m_skipDepth > 0 || m_place == Place::kEntry || m_place == Place::kMeta) {
      ++m_skipDepth;
      return true;
    }
    if (m_place == Place::kTop) {
      if (!m_inTop) {
        m_inTop = true;
        return true;
      }
      if (m_topItems != 3) return Refuse("it is not an ncdu export (no folder in its fourth place)");
      ++m_topItems;
    } else if (m_awaitingFolderInfo) {
      return Refuse("it is damaged (a folder's list does not start with its description)");
    }
    m_place = Place::kFolder;
    m_awaitingFolderInfo = true;
    return true;
  }
  bool EndArray(rapidjson::SizeType) {
    if (m_skipDepth > 0) {
      --m_skipDepth;
      return Value();
    }
    if (m_place == Place::kTop) {
      if (m_topItems < 4) return Refuse("it is not an ncdu export (it holds no folder)");
      m_ended = true;
      return true;
    }
    if (m_awaitingFolderInfo) return Refuse("it is damaged (a folder's list is empty)");
    m_tree.Open().files = m_files[m_tree.OpenDepth()].Take();
    m_tree.Leave();
    if (!m_tree.AnyOpen()) m_place = Place::kTop;
    return true;
  }

  bool Ended() const { return m_ended; }
  TreeBuilder& Tree() { return m_tree; }
  void FinishInfo() {
    m_info.program = m_progVer.empty() ? m_progName : m_progName + " " + m_progVer;
    m_info.scannedAt = m_timestamp;
    m_info.diskUsage = m_sawDiskSize;
    m_info.hasFiles = true;
  }

 private:
  enum class Place { kTop, kMeta, kFolder, kEntry };
  enum class Field { kName, kAsize, kDsize, kMtime, kReadError, kTimestamp, kProgName, kProgVer, kOther };
  struct Entry {
    std::u16string name;
    bool named = false;
    bool isFolder = false;
    uint64_t asize = 0;
    uint64_t dsize = 0;
    int64_t mtime = 0;
    bool readError = false;
    void Reset() {
      name.clear();
      named = isFolder = readError = false;
      asize = dsize = 0;
      mtime = 0;
    }
  };

  bool Refuse(std::string why) {
    refusal = std::move(why);
    return false;
  }

  // A value at the top: the two version numbers count as its first items.
  bool Value() {
    if (m_skipDepth == 0 && m_place == Place::kFolder) return Default();
    if (m_skipDepth == 0 && m_place == Place::kTop) {
      if (m_topItems >= 2) return Refuse("it is not an ncdu export (its list holds an unexpected value)");
      ++m_topItems;
    }
    return true;
  }

  bool Signed(int64_t value) {
    if (value >= 0) return Unsigned(static_cast<uint64_t>(value));
    if (m_skipDepth == 0 && m_place == Place::kTop) return Refuse("it is not an ncdu export (a negative version)");
    if (m_skipDepth == 0 && m_place == Place::kEntry) {
      if (m_key == Field::kAsize || m_key == Field::kDsize) return Refuse("a size is negative");
      if (m_key == Field::kMtime) m_entry.mtime = value;
    }
    if (m_skipDepth == 0 && m_place == Place::kMeta && m_key == Field::kTimestamp) m_timestamp = value;
    return true;
  }

  bool Unsigned(uint64_t value) {
    if (m_skipDepth > 0) return true;
    if (m_place == Place::kTop) {
      if (m_topItems == 0 && value != 1) {
        return Refuse("it is an ncdu export of major version " + std::to_string(value) +
                      "; this program reads version 1");
      }
      if (m_topItems == 0) m_sawMajor = true;
      return Value();
    }
    constexpr uint64_t kMost = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    const bool used = (m_place == Place::kEntry && (m_key == Field::kAsize || m_key == Field::kDsize || m_key == Field::kMtime)) ||
                      (m_place == Place::kMeta && m_key == Field::kTimestamp);
    if (used && value > kMost) return Refuse("a size or time is above 2^63 - 1");
    if (m_place == Place::kEntry) {
      if (m_key == Field::kAsize) m_entry.asize = value;
      if (m_key == Field::kDsize) {
        m_entry.dsize = value;
        m_sawDiskSize = true;
      }
      if (m_key == Field::kMtime) m_entry.mtime = static_cast<int64_t>(value);
    } else if (m_place == Place::kMeta && m_key == Field::kTimestamp) {
      m_timestamp = static_cast<int64_t>(value);
    } else if (m_place == Place::kFolder) {
      return Default();
    }
    return true;
  }

  bool AddFolder() {
    if (!m_entry.named) return Refuse("it is damaged (a folder without a name)");
    const bool root = !m_tree.AnyOpen() && m_tree.Folders() == 0;
    if (root) {
      CheckRootName(m_entry.name);
      m_info.folder = m_entry.name;
    }
    FolderNode& node = root ? m_tree.Enter(u"") : m_tree.Enter(m_entry.name);
    if (root) node.name = m_info.folder;
    node.ownSize = m_entry.asize;
    node.ownDiskSize = m_entry.dsize;
    node.newestChange = m_entry.mtime;
    if (m_entry.readError) MarkUnread(node);
    if (m_files.size() <= m_tree.OpenDepth()) m_files.resize(m_tree.OpenDepth() + 1);
    return true;
  }

  bool AddFile() {
    if (!m_entry.named) return Refuse("it is damaged (a file without a name)");
    FolderNode& folder = m_tree.Open();
    CheckName(m_entry.name, folder, "a file");
    // Sizes are at most 2^63 - 1 each, so two of them never pass 2^64 - 1; the sums up the tree saturate.
    if (folder.ownSize > UINT64_MAX - m_entry.asize) folder.saturated = true;
    folder.ownSize = folder.saturated ? UINT64_MAX : folder.ownSize + m_entry.asize;
    folder.ownDiskSize = std::min<uint64_t>(UINT64_MAX - m_entry.dsize, folder.ownDiskSize) + m_entry.dsize;
    folder.newestChange = std::max(folder.newestChange, m_entry.mtime);
    m_tree.AddOwnFiles(1);
    m_files[m_tree.OpenDepth()].Add(m_entry.name, m_entry.asize, m_entry.dsize, m_entry.mtime);
    if (m_entry.readError) MarkUnread(folder);
    return true;
  }

  // An unread folder keeps a problem (its tip), its ancestors the mark TreeBuilder adds up.
  // Its path as a saved scan keeps it: empty beyond 32,768 units, so that an
  // export of many unread folders thousands of levels deep cannot ask for gigabytes.
  static void MarkUnread(FolderNode& folder) {
    folder.hasError = true;
    if (!folder.problem) {
      std::u16string path = folder.Path();
      if (path.size() > 32768) path.clear();
      folder.problem = std::make_unique<ScanProblem>(ScanProblem{ScanProblem::Kind::kListing, std::move(path), 0});
    }
  }

  ScanInfo& m_info;
  TreeBuilder m_tree;
  std::vector<FolderFiles::Builder> m_files;  // one per open level
  Place m_place = Place::kTop;
  Field m_key = Field::kOther;
  Entry m_entry;
  unsigned m_skipDepth = 0;  // inside a value of a key this program does not use
  unsigned m_topItems = 0;   // items of the outermost list met so far
  bool m_inTop = false;
  bool m_awaitingFolderInfo = false;
  bool m_ended = false;
  bool m_sawDiskSize = false;
  bool m_sawMajor = false;  // the list began with major version 1
  int64_t m_timestamp = 0;
  std::string m_progName;
  std::string m_progVer;
};

}  // namespace

ReadResult ReadNcduExport(const ReadChunk& read, const std::u16string& fileName) {
  ReadResult result;
  try {
    ExportHandler handler(result.info);
    ChunkStream stream(read);
    rapidjson::Reader reader;
    const rapidjson::ParseResult parsed = reader.Parse<rapidjson::kParseIterativeFlag>(stream, handler);
    if (stream.Failed()) {
      result.error = Shown(fileName) + ": it could not be read";
    } else if (!handler.refusal.empty()) {
      result.error = Shown(fileName) + ": " + handler.refusal;
    } else if (parsed.IsError()) {
      const bool early = parsed.Code() == rapidjson::kParseErrorDocumentEmpty ||
                         (parsed.Offset() >= stream.Tell() && stream.Peek() == '\0');
      result.error = Shown(fileName) + ": " +
                     (early ? std::string("it breaks off (the file ends before its tree does)")
                            : "it is not valid JSON at byte " + std::to_string(parsed.Offset()) + " (" +
                                  rapidjson::GetParseError_En(parsed.Code()) + ")");
    } else if (!handler.Ended()) {
      result.error = Shown(fileName) + ": it is not an ncdu export";
    } else {
      handler.FinishInfo();
      result.root = handler.Tree().Finish();
    }
  } catch (const TreeRefusal& refusal) {
    result.error = Shown(fileName) + ": " + refusal.what;
  } catch (const std::bad_alloc&) {
    result.error = Shown(fileName) + ": not enough memory to read it";
  }
  if (!result.error.empty()) result.root.reset();
  return result;
}

}  // namespace savedscan
