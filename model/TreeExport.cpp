// CSV and JSON of the scanned tree, written without recursion (a tree may be
// thousands of levels deep).
#include "model/TreeExport.h"

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Text.h"
#include "model/CsvField.h"
#include "model/FileRows.h"
#include "scan/FolderNode.h"

namespace model {

namespace {

// The subfolders of `folder` in the asked order.
std::vector<const FolderNode*> Subfolders(const FolderNode& folder, const TreeExportOptions& options) {
  if (!options.sorting.order) {
    // The rows' order, without building the paths the rows show.
    std::vector<const FolderNode*> subfolders;
    subfolders.reserve(folder.children.size());
    for (const auto& [name, child] : folder.children) subfolders.push_back(child.get());
    return subfolders;
  }
  const std::vector<ListRow> rows = SortedRows(folder, options.sorting);
  std::vector<const FolderNode*> subfolders;
  subfolders.reserve(rows.size());
  for (const ListRow& row : rows) {
    if (!row.IsOwnFiles()) subfolders.push_back(row.node);
  }
  return subfolders;
}

// A folder's files in the sorting's order, their "size" by length as a
// folder's is (sizes on disk order them when the sorting asks so).
std::vector<ListRow> FilesOf(const FolderNode& folder, RowSorting sorting) {
  if (sorting.sizes == SizeKind::kOnDisk && sorting.order == RowOrder::kSize) sorting.order = RowOrder::kDiskSize;
  sorting.sizes = SizeKind::kApparent;
  return FileRows(folder, folder.Path(), sorting);
}

// Calls visit(node, depth, path) for the root and every folder down to the
// depth, each before its subfolders, and leave(node, depth) once all of a
// visited folder's subfolders have been visited; stops when either returns
// false. The path is built as the walk goes down: one buffer, cut back to a
// folder's own path before its next subfolder is appended.
template <typename Visit, typename Leave>
void Walk(const FolderNode& root, const TreeExportOptions& options, Visit visit, Leave leave) {
  struct Level {
    const FolderNode* node;
    std::vector<const FolderNode*> subfolders;
    size_t pathLength;
    size_t next = 0;
    // A subfolder below whose name is a whole path replaced the buffer: this
    // folder's path is built again before its next subfolder.
    bool rebuild = false;
  };
  std::u16string path = root.Path();
  if (!visit(root, 0u, path)) return;
  std::vector<Level> stack;
  stack.push_back({&root, options.depth > 0 ? Subfolders(root, options) : std::vector<const FolderNode*>{}, path.size()});
  while (!stack.empty()) {
    Level& top = stack.back();
    if (top.next == top.subfolders.size()) {
      if (!leave(*top.node, static_cast<unsigned>(stack.size() - 1))) return;
      stack.pop_back();
      continue;
    }
    const FolderNode& child = *top.subfolders[top.next++];
    if (top.rebuild) {
      path = top.node->Path();
      top.rebuild = false;
    } else {
      path.resize(top.pathLength);
    }
    if (child.nameIsPath) {
      for (Level& level : stack) level.rebuild = true;
    }
    AppendChildPath(path, child);
    const auto depth = static_cast<unsigned>(stack.size());
    if (!visit(child, depth, path)) return;
    stack.push_back(
        {&child, depth < options.depth ? Subfolders(child, options) : std::vector<const FolderNode*>{}, path.size()});
  }
}

// The export's text, handed to the sink in pieces of about this size.
constexpr size_t kPieceBytes = 64 * 1024;

class Output {
 public:
  explicit Output(const ExportSink& write) : m_write(write) {}
  std::string& Text() { return m_text; }
  // After each record: true while the sink takes what is written.
  bool Wrote() {
    if (m_text.size() >= kPieceBytes) Flush();
    return m_ok;
  }
  bool Finish() {
    Flush();
    return m_ok;
  }

 private:
  void Flush() {
    if (m_ok && !m_text.empty()) m_ok = m_write(m_text);
    m_text.clear();
  }
  const ExportSink& m_write;
  std::string m_text;
  bool m_ok = true;
};

std::string Collected(const std::function<bool(const ExportSink&)>& write) {
  std::string all;
  write([&all](std::string_view piece) {
    all += piece;
    return true;
  });
  return all;
}

void AppendHex4(std::string& out, unsigned value) {
  char hex[8];
  std::snprintf(hex, sizeof hex, "\\u%04x", value & 0xFFFFu);
  out += hex;
}

}  // namespace

// A JSON string of UTF-16 text: valid pairs and characters as UTF-8, a lone
// surrogate (a byte that was not UTF-8) and control characters escaped.
void AppendJsonString(std::string& out, const std::u16string& value) {
  out += '"';
  for (size_t i = 0; i < value.size(); ++i) {
    const char16_t c = value[i];
    const bool high = c >= 0xD800 && c <= 0xDBFF;
    const bool pairs = high && i + 1 < value.size() && value[i + 1] >= 0xDC00 && value[i + 1] <= 0xDFFF;
    if (pairs) {
      out += text::ToUtf8(value.substr(i, 2));
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      AppendHex4(out, c);
    } else if (c == u'"' || c == u'\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      AppendHex4(out, c);
    } else if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      out += text::ToUtf8(std::u16string(1, c));
    }
  }
  out += '"';
}

bool WriteTreeCsv(const FolderNode& root, const TreeExportOptions& options, const ExportSink& write) {
  Output output(write);
  std::string& out = output.Text();
  out = options.diskSizes ? "path,depth,size,size_on_disk,own_size,folders,files,error"
                          : "path,depth,size,own_size,folders,files,error";
  out += options.files ? ",type\r\n" : "\r\n";
  Walk(
      root, options,
      [&](const FolderNode& node, unsigned depth, const std::u16string& path) {
        AppendCsvField(out, text::ToUtf8(path));
        out += ',' + std::to_string(depth) + ',' + std::to_string(node.totalSize);
        if (options.diskSizes) out += ',' + std::to_string(node.totalDiskSize);
        out += ',' + std::to_string(node.ownSize) + ',' + std::to_string(node.folderCount) + ',' + std::to_string(node.fileCount) + ',' +
               (node.hasError ? "1" : "0") + (options.files ? ",folder\r\n" : "\r\n");
        return output.Wrote();
      },
      [&](const FolderNode& node, unsigned depth) {
        if (!options.files || depth >= options.depth) return true;
        for (const ListRow& file : FilesOf(node, options.sorting)) {
          AppendCsvField(out, text::ToUtf8(file.name));
          out += ',' + std::to_string(depth + 1) + ',' + std::to_string(file.bytes);
          if (options.diskSizes) out += ',' + std::to_string(file.diskBytes);
          out += ',' + std::to_string(file.bytes) + ",0,1,0,file\r\n";
          if (!output.Wrote()) return false;
        }
        return true;
      });
  return output.Finish();
}

bool WriteTreeJson(const FolderNode& root, const TreeExportOptions& options, const ExportSink& write) {
  Output output(write);
  std::string& out = output.Text();
  // Per open folder: whether its "children" list was opened (only above the
  // depth), and whether a child was written into it yet.
  struct Open {
    bool listsChildren;
    bool hasChild = false;
  };
  std::vector<Open> open;
  Walk(
      root, options,
      [&](const FolderNode& node, unsigned depth, const std::u16string& path) {
        if (!open.empty()) {
          out += open.back().hasChild ? ",\n" : "\n";
          open.back().hasChild = true;
        }
        out.append(depth * 2, ' ');
        out += "{\"path\": ";
        AppendJsonString(out, path);
        out += ", \"size\": " + std::to_string(node.totalSize);
        if (options.diskSizes) out += ", \"size_on_disk\": " + std::to_string(node.totalDiskSize);
        out += ", \"own_size\": " + std::to_string(node.ownSize) +
               ", \"folders\": " + std::to_string(node.folderCount) + ", \"files\": " +
               std::to_string(node.fileCount) + ", \"error\": " + (node.hasError ? "true" : "false");
        if (options.files) out += ", \"type\": \"folder\"";
        const bool listsChildren = depth < options.depth;
        if (listsChildren) out += ", \"children\": [";
        open.push_back({listsChildren});
        return output.Wrote();
      },
      [&](const FolderNode& node, unsigned depth) {
        Open closing = open.back();
        open.pop_back();
        if (options.files && closing.listsChildren) {
          for (const ListRow& file : FilesOf(node, options.sorting)) {
            out += closing.hasChild ? ",\n" : "\n";
            closing.hasChild = true;
            out.append((depth + 1) * 2, ' ');
            out += "{\"path\": ";
            AppendJsonString(out, file.name);
            out += ", \"size\": " + std::to_string(file.bytes);
            if (options.diskSizes) out += ", \"size_on_disk\": " + std::to_string(file.diskBytes);
            out += ", \"changed\": " + std::to_string(file.newestChange) + ", \"type\": \"file\"}";
            if (!output.Wrote()) return false;
          }
        }
        if (closing.hasChild) {
          out += '\n';
          out.append(depth * 2, ' ');
        }
        out += closing.listsChildren ? "]}" : "}";
        return output.Wrote();
      });
  out += '\n';
  return output.Finish();
}

std::string TreeCsv(const FolderNode& root, const TreeExportOptions& options) {
  return Collected([&](const ExportSink& write) { return WriteTreeCsv(root, options, write); });
}

std::string TreeJson(const FolderNode& root, const TreeExportOptions& options) {
  return Collected([&](const ExportSink& write) { return WriteTreeJson(root, options, write); });
}

}  // namespace model
