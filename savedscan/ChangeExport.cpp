// Written without recursion, in pieces, as model/TreeExport writes the tree.
#include "savedscan/ChangeExport.h"

#include <string>
#include <vector>

#include "core/Text.h"
#include "model/CsvField.h"
#include "model/Rows.h"

namespace savedscan {
namespace {

// A threshold, not a limit: the text is tested only after a whole record or closing bracket was
// added, so a piece can run past 64 KiB.
constexpr size_t kPieceBytes = 64 * 1024;

// One record: a folder of the tree or one that vanished below it.
struct Record {
  // Exactly one of node and vanished is set, and FiguresOf relies on it.
  const FolderNode* node;           // null for a vanished folder
  const VanishedFolder* vanished;
  // Refers to the one buffer Walk keeps rewriting, so it holds this record's path only during the
  // visit call.
  const std::u16string& path;
  unsigned depth;
};

// The row for a folder's own files is no folder and gets no record; its amount appears as own_size
// in the folder's record.
std::vector<const FolderNode*> Subfolders(const FolderNode& folder, const model::TreeExportOptions& options) {
  std::vector<const FolderNode*> subfolders;
  for (const ListRow& row : SortedRows(folder, options.sorting)) {
    if (!row.IsOwnFiles()) subfolders.push_back(row.node);
  }
  return subfolders;
}

// Calls record(Record) for each folder down to the depth, each before its
// subfolders, and after them the ones that vanished from it; leave(depth, listed)
// once a folder's subfolders are done. Stops when either returns false.
template <typename Visit, typename Leave>
bool Walk(const FolderNode& root, const Comparison& changes, const model::TreeExportOptions& options, Visit visit,
          Leave leave) {
  // A folder still open on the walk. pathLength is where its path ends in the shared buffer, so
  // cutting back to it removes whatever deeper folders appended.
  struct Level {
    const FolderNode* node;
    std::vector<const FolderNode*> subfolders;
    size_t pathLength;
    size_t next = 0;
  };
  std::u16string path = root.Path();
  if (!visit(Record{&root, nullptr, path, 0})) return false;
  std::vector<Level> stack;
  stack.push_back({&root, options.depth > 0 ? Subfolders(root, options) : std::vector<const FolderNode*>{}, path.size()});
  while (!stack.empty()) {
    Level& top = stack.back();
    // The depth of the top folder's children; the folder itself is at depth - 1. With only the
    // root on the stack this is 1.
    const auto depth = static_cast<unsigned>(stack.size());
    if (top.next == top.subfolders.size()) {
      // Vanished folders count as children, so they obey the same limit. With options.depth 1, the
      // root (0 < 1) lists its vanished folders and its subfolders (1 < 1 fails) do not.
      if (depth - 1 < options.depth) {
        for (const VanishedFolder& gone : changes.VanishedUnder(*top.node)) {
          path.resize(top.pathLength);
          AppendName(path, gone.name);
          if (!visit(Record{nullptr, &gone, path, depth})) return false;
        }
      }
      if (!leave(depth - 1, depth - 1 < options.depth)) return false;
      stack.pop_back();
      continue;
    }
    // next moves on before the push below, which may reallocate the stack and leave top dangling;
    // child refers to the tree's node, not to the stack, and stays usable.
    const FolderNode& child = *top.subfolders[top.next++];
    path.resize(top.pathLength);
    AppendChildPath(path, child);
    if (!visit(Record{&child, nullptr, path, depth})) return false;
    stack.push_back({&child, depth < options.depth ? Subfolders(child, options) : std::vector<const FolderNode*>{},
                     path.size()});
  }
  return true;
}

struct Figures {
  uint64_t size = 0, disk = 0, own = 0;
  uint32_t folders = 0, files = 0;
  bool error = false;
  int64_t change = 0;
  const char* status = "";
};

// A vanished folder keeps zero sizes and counts and has only its change and status. A folder
// without an entry in the comparison gets change 0 and an empty status.
Figures FiguresOf(const Record& record, const Comparison& changes) {
  Figures figures;
  if (record.vanished) {
    figures.change = record.vanished->change;
    figures.status = "vanished";
    return figures;
  }
  const FolderNode& node = *record.node;
  figures = {node.totalSize, node.totalDiskSize, node.ownSize, node.folderCount, node.fileCount, node.hasError, 0, ""};
  if (const FolderChange* change = changes.ChangeOf(node)) {
    figures.change = change->bytes;
    figures.status = change->isNew ? "new" : "";
  }
  return figures;
}

class Output {
 public:
  explicit Output(const model::ExportSink& write) : m_write(write) {}
  std::string text;
  // Returns false from the first failed write on, which makes Walk stop; the sink is not called
  // again after that. With finish, the remainder goes out whatever its length, but an empty text
  // is never passed on.
  bool Wrote(bool finish = false) {
    if ((finish || text.size() >= kPieceBytes) && m_ok && !text.empty()) {
      m_ok = m_write(text);
      text.clear();
    }
    return m_ok;
  }

 private:
  const model::ExportSink& m_write;
  bool m_ok = true;
};

}  // namespace

// The header and the record's fields must keep the same order, and both include the disk size
// under the same option. The leave callback has nothing to close, as rows are flat.
bool WriteChangeCsv(const FolderNode& root, const Comparison& changes, const model::TreeExportOptions& options,
                    const model::ExportSink& write) {
  Output output(write);
  std::string& out = output.text;
  out = options.diskSizes ? "path,depth,size,size_on_disk,own_size,folders,files,error,change,status\r\n"
                          : "path,depth,size,own_size,folders,files,error,change,status\r\n";
  const bool walked = Walk(
      root, changes, options,
      [&](const Record& record) {
        const Figures figures = FiguresOf(record, changes);
        model::AppendCsvField(out, text::ToUtf8(record.path));
        out += ',' + std::to_string(record.depth) + ',' + std::to_string(figures.size);
        if (options.diskSizes) out += ',' + std::to_string(figures.disk);
        out += ',' + std::to_string(figures.own) + ',' + std::to_string(figures.folders) + ',' +
               std::to_string(figures.files) + ',' + (figures.error ? "1" : "0") + ',' + std::to_string(figures.change) +
               ',' + figures.status + "\r\n";
        return output.Wrote();
      },
      [](unsigned, bool) { return true; });
  return walked && output.Wrote(true);
}

bool WriteChangeJson(const FolderNode& root, const Comparison& changes, const model::TreeExportOptions& options,
                     const model::ExportSink& write) {
  Output output(write);
  std::string& out = output.text;
  // The last entry belongs to the parent of the record being visited; it is empty only for the
  // root, which therefore gets no separator.
  std::vector<bool> hasChild;  // per open folder: a child was written into its "children"
  const bool walked = Walk(
      root, changes, options,
      [&](const Record& record) {
        const Figures figures = FiguresOf(record, changes);
        if (!hasChild.empty()) {
          out += hasChild.back() ? ",\n" : "\n";
          hasChild.back() = true;
        }
        out.append(record.depth * 2, ' ');
        out += "{\"path\": ";
        model::AppendJsonString(out, record.path);
        out += ", \"size\": " + std::to_string(figures.size);
        if (options.diskSizes) out += ", \"size_on_disk\": " + std::to_string(figures.disk);
        out += ", \"own_size\": " + std::to_string(figures.own) + ", \"folders\": " + std::to_string(figures.folders) +
               ", \"files\": " + std::to_string(figures.files) + ", \"error\": " + (figures.error ? "true" : "false") +
               ", \"change\": " + std::to_string(figures.change) + ", \"status\": \"" + figures.status + "\"";
        // Walk never calls leave for a vanished folder, and calls it with listed false at the
        // depth limit, so those objects close here. The others stay open until leave, and this
        // test must match Walk's listed value or the brackets no longer pair.
        if (record.vanished || record.depth >= options.depth) {
          out += "}";
        } else {
          out += ", \"children\": [";
          hasChild.push_back(false);
        }
        return output.Wrote();
      },
      [&](unsigned depth, bool listed) {
        if (!listed) return true;
        // A folder without children closes on its own line as "children": []}, while one with
        // children puts the bracket on a new line at the folder's indent.
        if (hasChild.back()) {
          out += '\n';
          out.append(depth * 2, ' ');
        }
        hasChild.pop_back();
        out += "]}";
        return output.Wrote();
      });
  out += '\n';
  return walked && output.Wrote(true);
}

}  // namespace savedscan
