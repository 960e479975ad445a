// What the saved-scan tests share: a tree compared node by node, a saved scan
// made and read in memory, the tree of the committed fixtures.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "savedscan/NcduImport.h"
#include "savedscan/SavedScan.h"
#include "scan/FolderNode.h"

namespace savedscan_test {

// Every node of `b` equals its counterpart in `a`: sizes, counts, time, marks,
// problem, and (with `files`) the files; walked without recursion.
inline void ExpectSameTree(const FolderNode& a, const FolderNode& b, bool files) {
  std::vector<std::pair<const FolderNode*, const FolderNode*>> stack{{&a, &b}};
  size_t compared = 0;
  while (!stack.empty()) {
    const auto [x, y] = stack.back();
    stack.pop_back();
    ++compared;
    const std::string where = savedscan::Shown(x->name);  // not the path: a deep tree's would cost depth²
    EXPECT_EQ(x->name, y->name) << where;
    EXPECT_EQ(x->ownSize, y->ownSize) << where;
    EXPECT_EQ(x->totalSize, y->totalSize) << where;
    EXPECT_EQ(x->ownDiskSize, y->ownDiskSize) << where;
    EXPECT_EQ(x->totalDiskSize, y->totalDiskSize) << where;
    EXPECT_EQ(x->newestChange, y->newestChange) << where;
    EXPECT_EQ(x->folderCount, y->folderCount) << where;
    EXPECT_EQ(x->fileCount, y->fileCount) << where;
    EXPECT_EQ(x->hasError, y->hasError) << where;
    EXPECT_EQ(x->isLink, y->isLink) << where;
    EXPECT_EQ(x->saturated, y->saturated) << where;
    EXPECT_EQ(y->parent == nullptr, x->parent == nullptr) << where;
    ASSERT_EQ(x->problem != nullptr, y->problem != nullptr) << where;
    if (x->problem) {
      EXPECT_EQ(x->problem->kind, y->problem->kind) << where;
      EXPECT_EQ(x->problem->osError, y->problem->osError) << where;
      EXPECT_EQ(x->problem->path, y->problem->path) << where;
      EXPECT_EQ(x->problem->leadsTo, y->problem->leadsTo) << where;
    }
    if (files) {
      ASSERT_EQ(x->files.size(), y->files.size()) << where;
      for (size_t i = 0; i < x->files.size(); ++i) {
        EXPECT_EQ(x->files[i].name, y->files[i].name) << where;
        EXPECT_EQ(x->files[i].size, y->files[i].size) << where;
        EXPECT_EQ(x->files[i].allocated, y->files[i].allocated) << where;
        EXPECT_EQ(x->files[i].changed, y->files[i].changed) << where;
      }
    } else {
      EXPECT_TRUE(y->files.empty()) << where;
    }
    ASSERT_EQ(x->children.size(), y->children.size()) << where;
    for (const auto& child : x->children) {
      const auto found = y->children.find(child.first);
      ASSERT_NE(found, y->children.end()) << where << " lacks " << savedscan::Shown(child.first);
      EXPECT_EQ(found->second->parent, y) << where;
      stack.push_back({child.second.get(), found->second.get()});
    }
  }
  EXPECT_EQ(compared, size_t{a.folderCount} + 1);
}

inline std::string SavedBytes(const FolderNode& root, const savedscan::SaveOptions& options) {
  std::string bytes;
  EXPECT_TRUE(savedscan::WriteSavedScan(root, options, [&bytes](std::string_view piece) {
    bytes += piece;
    return true;
  }));
  return bytes;
}

// A reader over bytes in memory, handing them out in small pieces so that
// every boundary is crossed.
inline savedscan::ReadChunk FromBytes(const std::string& bytes, size_t piece = 7) {
  return [&bytes, piece, at = size_t{0}](char* buffer, size_t capacity) mutable -> std::ptrdiff_t {
    const size_t n = std::min({piece, capacity, bytes.size() - at});
    std::copy_n(bytes.data() + at, n, buffer);
    at += n;
    return static_cast<std::ptrdiff_t>(n);
  };
}

inline savedscan::ReadResult ReadSaved(const std::string& bytes) {
  return savedscan::ReadSavedScan(FromBytes(bytes), u"test.tallyscan");
}
inline savedscan::ReadResult ReadNcdu(const std::string& bytes) {
  return savedscan::ReadNcduExport(FromBytes(bytes), u"test.json");
}

// A child of `parent` with its own figures; the totals are added up by Totals.
inline FolderNode& AddFolder(FolderNode& parent, std::u16string name, uint64_t own, uint32_t ownFiles = 0,
                             int64_t changed = 0) {
  auto node = std::make_unique<FolderNode>();
  node->name = std::move(name);
  node->ownSize = own;
  node->fileCount = ownFiles;
  node->newestChange = changed;
  node->parent = &parent;
  return *parent.children.Insert(std::move(node));
}

// Turns own figures into totals, as a scan leaves them (fileCount holds the own files first).
inline void Totals(FolderNode& root) {
  std::vector<FolderNode*> order{&root};
  for (size_t i = 0; i < order.size(); ++i) {
    order[i]->totalSize = order[i]->ownSize;
    order[i]->totalDiskSize = order[i]->ownDiskSize;
    order[i]->folderCount = 0;
    for (const auto& child : order[i]->children) order.push_back(child.second.get());
  }
  for (size_t i = order.size(); i-- > 1;) {
    FolderNode& node = *order[i];
    node.parent->totalSize += node.totalSize;
    node.parent->totalDiskSize += node.totalDiskSize;
    node.parent->folderCount += node.folderCount + 1;
    node.parent->fileCount += node.fileCount;
    node.parent->hasError = node.parent->hasError || node.hasError;
    node.parent->newestChange = std::max(node.parent->newestChange, node.newestChange);
  }
}

}  // namespace savedscan_test
