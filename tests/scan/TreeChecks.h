// Checks of the folder tree's invariants shared by the scan tests.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/Platform.h"
#include "core/Text.h"
#include "scan/FolderNode.h"

// After a scan that returned: sizes add up, links and keys agree, every
// child's path is its parent's path, one separator and its name (a name without
// separator), and the counts are those of the nodes and files below (counts of
// a marked child included).
inline void ExpectTreeInvariants(const FolderNode& top) {
  std::vector<const FolderNode*> pending{&top};
  while (!pending.empty()) {
    const FolderNode& node = *pending.back();
    pending.pop_back();
    const std::u16string path = node.Path();
    uint64_t total = node.ownSize;
    uint32_t folders = 0;
    int64_t newestBelow = 0;
    bool childError = false;
    for (const auto& [key, child] : node.children) {
      ASSERT_NE(child, nullptr);
      EXPECT_EQ(key, child->name);
      EXPECT_FALSE(child->nameIsPath) << text::ToUtf8(key);
      EXPECT_EQ(child->parent, &node) << text::ToUtf8(key);
      const bool endsInSeparator = !path.empty() && path.back() == platform::kPathSeparator;
      const std::u16string prefix = endsInSeparator ? path : path + platform::kPathSeparator;
      const std::u16string childPath = child->Path();
      EXPECT_EQ(childPath, prefix + key);
      EXPECT_EQ(key.find(platform::kPathSeparator), std::u16string::npos) << text::ToUtf8(key);
      EXPECT_FALSE(key.empty());
      total += child->totalSize;
      folders += 1 + child->folderCount;
      childError = childError || child->hasError;
      newestBelow = std::max(newestBelow, child->newestChange);
      pending.push_back(child.get());
    }
    EXPECT_EQ(node.totalSize, total) << text::ToUtf8(path);
    EXPECT_EQ(node.folderCount, folders) << text::ToUtf8(path);
    EXPECT_GE(node.newestChange, newestBelow) << text::ToUtf8(path);
    if (childError) {
      EXPECT_TRUE(node.hasError) << text::ToUtf8(path);
    }
  }
}

// Same sizes, counts, change times, marks and subtrees below (children by name,
// parent links checked too).
inline bool SameSubtrees(const FolderNode& a, const FolderNode& b) {
  if (a.ownSize != b.ownSize || a.totalSize != b.totalSize || a.folderCount != b.folderCount ||
      a.fileCount != b.fileCount || a.newestChange != b.newestChange || a.hasError != b.hasError || a.children.size() != b.children.size())
    return false;
  for (const auto& [key, child] : a.children) {
    const auto other = b.children.find(key);
    if (other == b.children.end() || child->parent != &a || !SameSubtrees(*child, *other->second)) return false;
  }
  return true;
}

// Same paths, and the same below.
inline bool SameTrees(const FolderNode& a, const FolderNode& b) { return a.Path() == b.Path() && SameSubtrees(a, b); }

constexpr auto kComplete = ScanOutcome::End::kComplete;
constexpr auto kGaveUp = ScanOutcome::End::kGaveUp;
constexpr auto kStopped = ScanOutcome::End::kStopped;

inline ScanOptions Ignoring(bool ignoreErrors) {
  ScanOptions options;
  options.ignoreErrors = ignoreErrors;
  return options;
}

// A problem as one line, so that a failing comparison shows both sides.
inline std::string Told(const ScanProblem& problem) {
  static const char* const kNames[] = {"folder", "listing", "entry", "loop"};
  return std::string(kNames[static_cast<int>(problem.kind)]) + " " + text::ToUtf8(problem.path) + " " +
         std::to_string(problem.osError);
}

// The value a scan of the documented form threw: 1 is the only one allowed; -1 when it returned.
template <typename ScanCall>
int ThrownValue(ScanCall&& scan) {
  try {
    scan();
  } catch (int value) {
    return value;
  }
  return -1;
}

// A scan that gave up leaves its node as ResetForScan did, only marked.
inline void ExpectGaveUp(const FolderNode& node, const std::u16string& path) {
  EXPECT_EQ(node.Path(), path);
  EXPECT_TRUE(node.children.empty());
  EXPECT_EQ(node.ownSize, 0u);
  EXPECT_EQ(node.totalSize, 0u);
  EXPECT_EQ(node.folderCount, 0u);
  EXPECT_EQ(node.fileCount, 0u);
  EXPECT_TRUE(node.hasError);
}
