// The saved scan's writer and reader. Every number is an unsigned LEB128
// varint (signed ones zigzag-coded first), every text its length in UTF-16
// units and the units little-endian, so a file reads the same on every
// processor and system.
#include "savedscan/SavedScan.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "core/Platform.h"
#include "core/Saturating.h"
#include "core/Text.h"
#include "savedscan/TreeChecks.h"

namespace savedscan {
namespace {

// These values are stored as each record's first byte, so renumbering them would change the
// format. File records belong to the folder record before them, and the end record is followed by
// the two counts.
enum Record : uint8_t { kEnd = 0, kFolder = 1, kFile = 2 };
// The header's option bits.
constexpr uint64_t kIgnoreErrors = 1, kOneFileSystem = 2, kDiskUsage = 4, kSkipFolderLinks = 8, kFollowLinks = 16,
                   kHasFiles = 32, kKnownOptions = 63;
// A folder's marks.
constexpr uint64_t kHasError = 1, kIsLink = 2, kSaturated = 4, kHasProblem = 8, kKnownFolderBits = 15;
constexpr size_t kPieceBytes = 64 * 1024;
constexpr size_t kMostNameUnits = 32768;      // longer than any name a system allows
constexpr size_t kMostPathUnits = 1u << 20;   // the scanned folder
// A problem's path: as long as Windows allows; a longer one (a POSIX tree
// thousands of levels deep) is saved empty, so that a file of many problems
// cannot ask for gigabytes.
constexpr size_t kMostProblemPathUnits = 32768;
constexpr size_t kMostProgramUnits = 1024;

// Moves the sign to the lowest bit, so that small negative numbers stay short as varints: 3
// becomes 6 and -3 becomes 5. The right shift spreads the sign over all 64 bits, which flips the
// doubled value only when the number is negative. UnZigZag undoes it: 5 gives 2 ^ -1 = -3.
uint64_t ZigZag(int64_t value) {
  return (static_cast<uint64_t>(value) << 1) ^ static_cast<uint64_t>(value >> 63);
}
int64_t UnZigZag(uint64_t value) { return static_cast<int64_t>(value >> 1) ^ -static_cast<int64_t>(value & 1); }

// Seven bits a byte, lowest first, with the top bit set on every byte but the last. 300 is written
// as AC 02: its low seven bits are 2C, marked with 80, and 300 >> 7 is 2. Zero takes one byte.
void PutNumber(std::string& out, uint64_t value) {
  while (value >= 0x80) {
    out += static_cast<char>(0x80 | (value & 0x7F));
    value >>= 7;
  }
  out += static_cast<char>(value);
}

void PutText(std::string& out, std::u16string_view text) {
  PutNumber(out, text.size());
  for (const char16_t unit : text) {
    out += static_cast<char>(unit & 0xFF);
    out += static_cast<char>(unit >> 8);
  }
}

// The raw body compressed as it is made.
class Deflater {
 public:
  // Keeps only a reference to `write`, which must outlive this object. If deflateInit fails, m_ok
  // stays false and Push returns false without writing.
  explicit Deflater(const std::function<bool(std::string_view)>& write) : m_write(write) {
    m_ok = deflateInit(&m_stream, Z_DEFAULT_COMPRESSION) == Z_OK;
  }
  ~Deflater() { deflateEnd(&m_stream); }
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;

  // Compresses `raw` (emptied) and hands on what is ready; with `finish`, the rest.
  bool Push(std::string& raw, bool finish) {
    m_stream.next_in = reinterpret_cast<Bytef*>(raw.data());
    m_stream.avail_in = static_cast<uInt>(raw.size());
    int status = Z_OK;
    // A full output buffer may mean that zlib holds more, so the loop goes on until a call leaves
    // room in it. By then all input is taken, which is why `raw` can be cleared. Finishing goes on
    // until Z_STREAM_END. An extra call with nothing left to do yields no bytes and does no harm.
    do {
      m_stream.next_out = reinterpret_cast<Bytef*>(m_out);
      m_stream.avail_out = sizeof m_out;
      status = deflate(&m_stream, finish ? Z_FINISH : Z_NO_FLUSH);
      if (status == Z_STREAM_ERROR) m_ok = false;
      const size_t made = sizeof m_out - m_stream.avail_out;
      if (m_ok && made > 0) m_ok = m_write(std::string_view(m_out, made));
    } while (m_ok && (m_stream.avail_out == 0 || (finish && status != Z_STREAM_END)));
    raw.clear();
    return m_ok;
  }

 private:
  const std::function<bool(std::string_view)>& m_write;
  z_stream m_stream{};
  char m_out[kPieceBytes];
  bool m_ok = false;
};

// What a reader found wrong; caught once, at the top.
struct Refusal {
  std::string what;
};

// The body's bytes, inflated as they are asked for.
class Inflater {
 public:
  explicit Inflater(const ReadChunk& read) : m_read(read) {
    if (inflateInit(&m_stream) != Z_OK) throw Refusal{"not enough memory to read it"};
  }
  ~Inflater() { inflateEnd(&m_stream); }
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;

  uint8_t Byte() {
    if (m_next == m_made) Fill();
    return static_cast<uint8_t>(m_out[m_next++]);
  }

  // After the end record: the compressed stream must end there, and the file with it.
  void ExpectEnd() {
    if (m_next != m_made || !m_ended) {
      // The last byte may have been handed out before zlib read the stream's closing checksum. One
      // more Fill either reaches the end or brings up bytes that do not belong there.
      if (m_next == m_made && !m_ended) {
        Fill(/*mayEnd=*/true);
      }
      if (m_next != m_made) throw Refusal{"it holds data after its end"};
    }
    char extra;
    // Bytes after the compressed stream may already lie in m_in, counted by avail_in, or still be
    // in the file, so both places are looked at.
    if (m_stream.avail_in != 0 || m_read(&extra, 1) > 0) throw Refusal{"it holds data after its end"};
  }

 private:
  void Fill(bool mayEnd = false) {
    m_next = m_made = 0;
    // A call of inflate may take input and give no output yet, so it is repeated until bytes come,
    // the stream ends or a refusal is thrown. Byte relies on this: after a plain Fill there is at
    // least one byte.
    while (m_made == 0) {
      if (m_ended) {
        if (mayEnd) return;
        throw Refusal{"it breaks off (its data ends before the end of its tree)"};
      }
      if (m_stream.avail_in == 0) {
        const std::ptrdiff_t got = m_read(m_in, sizeof m_in);
        if (got < 0) throw Refusal{"it could not be read"};
        if (got == 0) throw Refusal{"it breaks off (the file is shorter than its data)"};
        m_stream.next_in = reinterpret_cast<Bytef*>(m_in);
        m_stream.avail_in = static_cast<uInt>(got);
      }
      m_stream.next_out = reinterpret_cast<Bytef*>(m_out);
      m_stream.avail_out = sizeof m_out;
      // Z_BUF_ERROR only means that no progress was possible with the input at hand, so the loop
      // goes on. Bytes that come together with Z_STREAM_END are still handed out before the end
      // takes effect.
      const int status = inflate(&m_stream, Z_NO_FLUSH);
      if (status == Z_STREAM_END) {
        m_ended = true;
      } else if (status == Z_MEM_ERROR) {
        throw Refusal{"not enough memory to read it"};
      } else if (status != Z_OK && status != Z_BUF_ERROR) {
        throw Refusal{"it is damaged (its compressed data is not valid)"};
      }
      m_made = sizeof m_out - m_stream.avail_out;
    }
  }

  const ReadChunk& m_read;
  z_stream m_stream{};
  char m_in[kPieceBytes];
  char m_out[kPieceBytes];
  // The bytes of m_out from m_next up to m_made are inflated but not yet handed out; when the two
  // are equal, none are left.
  size_t m_next = 0;
  size_t m_made = 0;
  bool m_ended = false;
};

class BodyReader {
 public:
  explicit BodyReader(Inflater& in) : m_in(in) {}

  uint64_t Number(const char* what) {
    uint64_t value = 0;
    for (unsigned shift = 0;; shift += 7) {
      const uint8_t byte = m_in.Byte();
      // The tenth byte has room for bit 63 alone, so it may only be 0 or 1. This also ends the
      // loop, since a byte with its top bit set is refused here. The largest 64-bit value is nine
      // bytes FF and then 01.
      if (shift == 63 && byte > 1) throw Refusal{std::string("it is damaged (") + what + " is too large)"};
      value |= static_cast<uint64_t>(byte & 0x7F) << shift;
      if ((byte & 0x80) == 0) return value;
    }
  }

  std::u16string Text(size_t most, const char* what) {
    const uint64_t units = Number(what);
    // Checked before the string is made, so that a damaged length cannot ask for a huge
    // allocation.
    if (units > most) throw Refusal{std::string("it is damaged (") + what + " is longer than any can be)"};
    std::u16string text(static_cast<size_t>(units), u'\0');
    for (char16_t& unit : text) {
      // Read in its own statement, because C++ does not fix which side of | is evaluated first and
      // the low byte comes first in the file.
      const uint8_t low = m_in.Byte();
      unit = static_cast<char16_t>(low | (m_in.Byte() << 8));
    }
    return text;
  }

 private:
  Inflater& m_in;
};

// A subfolder's name within its folder: its last part when its name is a whole path.
std::u16string_view NameInFolder(const FolderNode& node) {
  // The root keeps its whole name. With "/" as the separator, a subfolder named "/a/b" gives "b".
  // The view points into the node, which must outlive it.
  if (!node.parent || !node.nameIsPath) return node.name;
  const size_t cut = node.name.find_last_of(platform::kPathSeparator);
  return cut == std::u16string::npos ? std::u16string_view(node.name) : std::u16string_view(node.name).substr(cut + 1);
}

uint64_t OptionBitsOf(const ScanInfo& info, bool files) {
  return (info.ignoreErrors ? kIgnoreErrors : 0) | (info.oneFileSystem ? kOneFileSystem : 0) |
         (info.diskUsage ? kDiskUsage : 0) | (info.skipFolderLinks ? kSkipFolderLinks : 0) |
         (info.followLinks ? kFollowLinks : 0) | (files ? kHasFiles : 0);
}

// fileCount includes the files of the folders below, while the format stores only the folder's
// own, which TreeBuilder::Finish sums up again. A count of 10 with children of 3 and 4 leaves 3.
// If the children count more than the folder does, the result is 0 instead of wrapping round.
uint64_t OwnFiles(const FolderNode& node) {
  uint64_t below = 0;
  for (const auto& child : node.children) below += child.second->fileCount;
  return node.fileCount - std::min<uint64_t>(node.fileCount, below);
}

}  // namespace

// The header goes out uncompressed, so that a reader can judge the version before inflating
// anything. The body is one zlib stream: program, time, options and root name, then the folder
// records, each parent before its children, then the end record and the counts. ReadSavedScan
// takes the values in this same order, so a change here needs its match there.
bool WriteSavedScan(const FolderNode& root, const SaveOptions& options,
                    const std::function<bool(std::string_view)>& write) {
  std::string header(kMagic);
  header += static_cast<char>(kFormatVersion & 0xFF);
  header += static_cast<char>(kFormatVersion >> 8);
  if (!write(header)) return false;

  Deflater deflater(write);
  std::string raw;
  const bool disk = options.info.diskUsage;
  PutText(raw, text::FromUtf8(options.info.program));
  PutNumber(raw, ZigZag(options.info.scannedAt));
  PutNumber(raw, OptionBitsOf(options.info, options.files));
  PutText(raw, root.name);

  // A folder on the path from the root to the one being written: its number in writing order, from
  // which its children's parent distances are worked out, and the next subfolder to write.
  struct Level {
    const FolderNode* node;
    uint64_t index;
    FolderChildren::iterator next;
  };
  std::vector<Level> stack;
  uint64_t folders = 0;
  uint64_t files = 0;
  const auto put = [&](const FolderNode& node) {
    raw += static_cast<char>(kFolder);
    // The parent is given by how many folder records back it lies, and the root writes 0. Its
    // first child is record 1 and gives 1 - 0 = 1; if that child has one subfolder, the root's
    // second child is record 3 and gives 3.
    PutNumber(raw, stack.empty() ? 0 : folders - stack.back().index);
    // The root's name went out before the records, so its own record holds an empty one, as
    // TreeBuilder::Add requires.
    PutText(raw, stack.empty() ? std::u16string_view() : NameInFolder(node));
    PutNumber(raw, node.ownSize);
    // Present only when the option bit is set; the reader goes by that bit to know whether the
    // field is there.
    if (disk) PutNumber(raw, node.ownDiskSize);
    PutNumber(raw, OwnFiles(node));
    PutNumber(raw, ZigZag(node.newestChange));
    PutNumber(raw, (node.hasError ? kHasError : 0) | (node.isLink ? kIsLink : 0) | (node.saturated ? kSaturated : 0) |
                       (node.problem ? kHasProblem : 0));
    if (node.problem) {
      PutNumber(raw, static_cast<uint64_t>(node.problem->kind));
      PutNumber(raw, ZigZag(node.problem->osError));
      const auto bounded = [](const std::u16string& path) {
        return path.size() <= kMostProblemPathUnits ? std::u16string_view(path) : std::u16string_view();
      };
      PutText(raw, bounded(node.problem->path));
      PutText(raw, bounded(node.problem->leadsTo));
    }
    // File records must come before any subfolder's record, because the reader gives them to the
    // folder it added last.
    if (options.files) {
      for (size_t i = 0; i < node.files.size(); ++i) {
        const KeptFile file = node.files[i];
        raw += static_cast<char>(kFile);
        PutText(raw, file.name);
        PutNumber(raw, file.size);
        if (disk) PutNumber(raw, file.allocated);
        PutNumber(raw, ZigZag(file.changed));
        ++files;
        // Checked after each file too, or a folder with very many files would pile them all up in
        // memory.
        if (raw.size() >= kPieceBytes && !deflater.Push(raw, false)) return false;
      }
    }
    stack.push_back({&node, folders++, node.children.begin()});
    return raw.size() < kPieceBytes || deflater.Push(raw, false);
  };
  if (!put(root)) return false;
  while (!stack.empty()) {
    Level& level = stack.back();
    if (level.next == level.node->children.end()) {
      stack.pop_back();
      continue;
    }
    // The iterator is moved on and the child taken before `put`, whose push_back may move the
    // stack's elements and leave `level` dangling. `child` lies in the tree and stays valid.
    const FolderNode& child = *(level.next++)->second;
    if (!put(child)) return false;
  }
  raw += static_cast<char>(kEnd);
  PutNumber(raw, folders);
  PutNumber(raw, files);
  return deflater.Push(raw, true);
}

linesfile::WriteResult SaveScanFile(const std::u16string& path, const FolderNode& root, const SaveOptions& options) {
  return linesfile::WriteBytesFrom(path, [&](const linesfile::BytesWriter& write) {
    WriteSavedScan(root, options, [&write](std::string_view piece) {
      write(piece);
      return true;
    });
  });
}

// Decoding errors are thrown as Refusal and tree errors as TreeRefusal; both end here as a message
// with a null root. `info` may then still hold what was read before the failure.
ReadResult ReadSavedScan(const ReadChunk& read, const std::u16string& fileName) {
  ReadResult result;
  try {
    char header[kMagic.size() + 2];
    size_t got = 0;
    // A read may give fewer bytes than asked for; OpenScanFile's reader, for one, hands out a
    // single byte first.
    while (got < sizeof header) {
      const std::ptrdiff_t piece = read(header + got, sizeof header - got);
      if (piece < 0) throw Refusal{"it could not be read"};
      if (piece == 0) throw Refusal{got == 0 ? "it is empty" : "it breaks off in its header"};
      got += static_cast<size_t>(piece);
    }
    if (std::string_view(header, kMagic.size()) != kMagic) throw Refusal{"it is neither a saved scan nor an ncdu export"};
    const unsigned version = static_cast<uint8_t>(header[8]) | (static_cast<uint8_t>(header[9]) << 8);
    if (version != kFormatVersion) {
      throw Refusal{"it is a saved scan of version " + std::to_string(version) + "; this program reads version " +
                    std::to_string(kFormatVersion) + (version > kFormatVersion ? " (a newer program wrote it)" : "")};
    }
    Inflater inflater(read);
    BodyReader in(inflater);
    result.info.program = text::ToUtf8(in.Text(kMostProgramUnits, "the program's name"));
    result.info.scannedAt = UnZigZag(in.Number("the time"));
    const uint64_t options = in.Number("the options");
    // An unknown bit could change the layout of the records, as the disk usage bit does, so
    // reading on would misplace every later value.
    if ((options & ~kKnownOptions) != 0) throw Refusal{"it uses options this program does not know"};
    result.info.ignoreErrors = (options & kIgnoreErrors) != 0;
    result.info.oneFileSystem = (options & kOneFileSystem) != 0;
    result.info.diskUsage = (options & kDiskUsage) != 0;
    result.info.skipFolderLinks = (options & kSkipFolderLinks) != 0;
    result.info.followLinks = (options & kFollowLinks) != 0;
    result.info.hasFiles = (options & kHasFiles) != 0;
    result.info.folder = in.Text(kMostPathUnits, "the scanned folder");
    CheckRootName(result.info.folder);

    TreeBuilder tree(result.info.folder);
    const bool disk = result.info.diskUsage;
    FolderFiles::Builder files;
    uint64_t fileRecords = 0;
    for (;;) {
      const uint8_t record = inflater.Byte();
      if (record == kFile) {
        if (!result.info.hasFiles || tree.Folders() == 0) throw Refusal{"it is damaged (a file record out of place)"};
        const std::u16string name = in.Text(kMostNameUnits, "a file's name");
        CheckName(name, tree.Current(), "a file");
        const uint64_t size = in.Number("a file's size");
        const uint64_t allocated = disk ? in.Number("a file's size on disk") : 0;
        const int64_t changed = UnZigZag(in.Number("a file's time"));
        files.Add(name, size, allocated, changed);
        ++fileRecords;
        continue;
      }
      // Must run before Add makes another folder the current one, and before the end check, so
      // that the last folder gets its files too.
      if (tree.Folders() > 0) tree.Current().files = files.Take();
      if (record == kEnd) break;
      if (record != kFolder) throw Refusal{"it is damaged (an unknown record)"};
      const uint64_t distance = in.Number("a folder's parent");
      std::u16string name = in.Text(kMostNameUnits, "a folder's name");
      FolderNode& node = tree.Add(distance, std::move(name));
      node.ownSize = in.Number("a folder's size");
      if (disk) node.ownDiskSize = in.Number("a folder's size on disk");
      tree.SetOwnFiles(in.Number("a folder's file count"));
      node.newestChange = UnZigZag(in.Number("a folder's time"));
      const uint64_t marks = in.Number("a folder's marks");
      if ((marks & ~kKnownFolderBits) != 0) throw Refusal{"it uses marks this program does not know"};
      node.hasError = (marks & kHasError) != 0;
      node.isLink = (marks & kIsLink) != 0;
      node.saturated = (marks & kSaturated) != 0;
      if ((marks & kHasProblem) != 0) {
        const uint64_t kind = in.Number("a problem's kind");
        // kLoop is taken as the highest kind, so a kind added after it must be allowed for here.
        if (kind > static_cast<uint64_t>(ScanProblem::Kind::kLoop)) throw Refusal{"it is damaged (an unknown kind of problem)"};
        const int64_t osError = UnZigZag(in.Number("a problem's code"));
        if (osError < std::numeric_limits<int>::min() || osError > std::numeric_limits<int>::max()) {
          throw Refusal{"it is damaged (a problem's code is out of range)"};
        }
        auto problem = std::make_unique<ScanProblem>();
        problem->kind = static_cast<ScanProblem::Kind>(kind);
        problem->osError = static_cast<int>(osError);
        problem->path = in.Text(kMostProblemPathUnits, "a problem's path");
        problem->leadsTo = in.Text(kMostProblemPathUnits, "a problem's path");
        node.problem = std::move(problem);
      }
    }
    const uint64_t folders = in.Number("the folder count");
    const uint64_t fileCount = in.Number("the file count");
    if (folders != tree.Folders() || fileCount != fileRecords) {
      throw Refusal{"it is damaged (it counts " + std::to_string(folders) + " folders and " + std::to_string(fileCount) +
                    " files, but holds " + std::to_string(tree.Folders()) + " and " + std::to_string(fileRecords) + ")"};
    }
    inflater.ExpectEnd();
    // Only after the counts and the end of the file have been checked, so that a file cut short or
    // damaged yields no tree.
    result.root = tree.Finish();
  } catch (const Refusal& refusal) {
    result.root.reset();
    result.error = Shown(fileName) + ": " + refusal.what;
  } catch (const TreeRefusal& refusal) {
    result.root.reset();
    result.error = Shown(fileName) + ": " + refusal.what;
  } catch (const std::bad_alloc&) {
    result.root.reset();
    result.error = Shown(fileName) + ": not enough memory to read it";
  }
  return result;
}

}  // namespace savedscan
