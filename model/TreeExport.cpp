// CSV and JSON of the scanned tree, written without recursion (a tree may be
// thousands of levels deep).
#include "model/TreeExport.h"

#include <cstdio>
#include <vector>

#include "core/Text.h"
#include "model/CsvField.h"
#include "scan/FolderNode.h"

namespace model {

namespace {

// The subfolders of `folder` in the asked order.
std::vector<const FolderNode*> Subfolders(const FolderNode& folder, const TreeExportOptions& options) {
  const std::vector<ListRow> rows = SortedRows(folder, options.sorting);
  std::vector<const FolderNode*> subfolders;
  subfolders.reserve(rows.size());
  for (const ListRow& row : rows) {
    if (!row.IsOwnFiles()) subfolders.push_back(row.node);
  }
  return subfolders;
}

// Calls visit(node, depth) for the root and every folder down to the depth, each
// before its subfolders, and leave(node, depth) once all of a visited folder's
// subfolders have been visited.
template <typename Visit, typename Leave>
void Walk(const FolderNode& root, const TreeExportOptions& options, Visit visit, Leave leave) {
  struct Level {
    const FolderNode* node;
    std::vector<const FolderNode*> subfolders;
    size_t next = 0;
  };
  std::vector<Level> stack;
  visit(root, 0u);
  stack.push_back({&root, options.depth > 0 ? Subfolders(root, options) : std::vector<const FolderNode*>{}});
  while (!stack.empty()) {
    Level& top = stack.back();
    if (top.next == top.subfolders.size()) {
      leave(*top.node, static_cast<unsigned>(stack.size() - 1));
      stack.pop_back();
      continue;
    }
    const FolderNode& child = *top.subfolders[top.next++];
    const auto depth = static_cast<unsigned>(stack.size());
    visit(child, depth);
    stack.push_back({&child, depth < options.depth ? Subfolders(child, options) : std::vector<const FolderNode*>{}});
  }
}

void AppendHex4(std::string& out, unsigned value) {
  char hex[8];
  std::snprintf(hex, sizeof hex, "\\u%04x", value & 0xFFFFu);
  out += hex;
}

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
    } else {
      out += text::ToUtf8(std::u16string(1, c));
    }
  }
  out += '"';
}

}  // namespace

std::string TreeCsv(const FolderNode& root, const TreeExportOptions& options) {
  std::string out = options.diskSizes ? "path,depth,size,size_on_disk,own_size,folders,files,error\r\n"
                                      : "path,depth,size,own_size,folders,files,error\r\n";
  Walk(
      root, options,
      [&out, &options](const FolderNode& node, unsigned depth) {
        AppendCsvField(out, text::ToUtf8(node.path));
        out += ',' + std::to_string(depth) + ',' + std::to_string(node.totalSize);
        if (options.diskSizes) out += ',' + std::to_string(node.totalDiskSize);
        out += ',' + std::to_string(node.ownSize) + ',' + std::to_string(node.folderCount) + ',' + std::to_string(node.fileCount) + ',' +
               (node.hasError ? "1" : "0") + "\r\n";
      },
      [](const FolderNode&, unsigned) {});
  return out;
}

std::string TreeJson(const FolderNode& root, const TreeExportOptions& options) {
  std::string out;
  // Per open folder: whether its "children" list was opened (only above the
  // depth), and whether a child was written into it yet.
  struct Open {
    bool listsChildren;
    bool hasChild = false;
  };
  std::vector<Open> open;
  Walk(
      root, options,
      [&](const FolderNode& node, unsigned depth) {
        if (!open.empty()) {
          out += open.back().hasChild ? ",\n" : "\n";
          open.back().hasChild = true;
        }
        out.append(depth * 2, ' ');
        out += "{\"path\": ";
        AppendJsonString(out, node.path);
        out += ", \"size\": " + std::to_string(node.totalSize);
        if (options.diskSizes) out += ", \"size_on_disk\": " + std::to_string(node.totalDiskSize);
        out += ", \"own_size\": " + std::to_string(node.ownSize) +
               ", \"folders\": " + std::to_string(node.folderCount) + ", \"files\": " +
               std::to_string(node.fileCount) + ", \"error\": " + (node.hasError ? "true" : "false");
        const bool listsChildren = depth < options.depth;
        if (listsChildren) out += ", \"children\": [";
        open.push_back({listsChildren});
      },
      [&](const FolderNode&, unsigned depth) {
        const Open closing = open.back();
        open.pop_back();
        if (closing.hasChild) {
          out += '\n';
          out.append(depth * 2, ' ');
        }
        out += closing.listsChildren ? "]}" : "}";
      });
  out += '\n';
  return out;
}

}  // namespace model
