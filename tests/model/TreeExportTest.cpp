// CSV and JSON of a tree: records and nesting by depth, the asked order, and
// names with the characters each format must quote or escape.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>

#include "core/Platform.h"
#include "model/TreeExport.h"
#include "scan/FolderNode.h"

namespace {

// Expected text with "/" standing for the platform's separator, as CSV and as JSON writes it.
std::string Csv(std::string slashed) {
  if (platform::kPathSeparator != u'/') std::replace(slashed.begin(), slashed.end(), '/', '\\');
  return slashed;
}
std::string Json(const std::string& slashed) {
  if (platform::kPathSeparator == u'/') return slashed;
  std::string escaped;
  for (const char c : slashed) {
    if (c == '/') {
      escaped += "\\\\";
    } else {
      escaped += c;
    }
  }
  return escaped;
}

FolderNode* Add(FolderNode& parent, std::u16string name, uint64_t total, uint64_t own, uint32_t folders, uint32_t files,
                bool error = false) {
  auto node = std::make_unique<FolderNode>();
  node->name = std::move(name);
  node->totalSize = total;
  node->ownSize = own;
  node->folderCount = folders;
  node->fileCount = files;
  node->hasError = error;
  node->parent = &parent;
  return parent.children.Insert(std::move(node));
}

// /d (own 5 bytes) holds "a,b" (100 bytes, with x of 60 inside) and q"t (7 bytes, unreadable in part).
struct Sample {
  FolderNode root;
  Sample() {
    root.name = u"d";
    root.totalSize = 112;
    root.ownSize = 5;
    root.folderCount = 3;
    root.fileCount = 4;
    root.hasError = true;
    FolderNode* ab = Add(root, u"a,b", 100, 40, 1, 2);
    Add(*ab, u"x", 60, 60, 0, 1);
    Add(root, u"q\"t", 7, 7, 0, 1, true);
  }
};

const model::TreeExportOptions kBySizeDescending{1, {RowOrder::kSize, true}};

TEST(TreeExport, CsvHasOneQuotedRecordPerFolderDownToTheDepth) {
  const Sample sample;
  const struct {
    unsigned depth;
    std::string expected;
  } cases[] = {
      {0, "path,depth,size,own_size,folders,files,error\r\nd,0,112,5,3,4,1\r\n"},
      {1, "path,depth,size,own_size,folders,files,error\r\nd,0,112,5,3,4,1\r\n\"d/a,b\",1,100,40,1,2,0\r\n"
          "\"d/q\"\"t\",1,7,7,0,1,1\r\n"},
      {2, "path,depth,size,own_size,folders,files,error\r\nd,0,112,5,3,4,1\r\n\"d/a,b\",1,100,40,1,2,0\r\n"
          "\"d/a,b/x\",2,60,60,0,1,0\r\n\"d/q\"\"t\",1,7,7,0,1,1\r\n"},
  };
  for (const auto& c : cases) {
    model::TreeExportOptions options = kBySizeDescending;
    options.depth = c.depth;
    EXPECT_EQ(model::TreeCsv(sample.root, options), Csv(c.expected)) << "depth " << c.depth;
  }
  model::TreeExportOptions ascending = kBySizeDescending;
  ascending.sorting.descending = false;
  EXPECT_EQ(model::TreeCsv(sample.root, ascending),
            Csv("path,depth,size,own_size,folders,files,error\r\nd,0,112,5,3,4,1\r\n\"d/q\"\"t\",1,7,7,0,1,1\r\n"
            "\"d/a,b\",1,100,40,1,2,0\r\n"));
}

TEST(TreeExport, JsonNestsChildrenDownToTheDepthOnly) {
  const Sample sample;
  EXPECT_EQ(model::TreeJson(sample.root, kBySizeDescending),
            Json("{\"path\": \"d\", \"size\": 112, \"own_size\": 5, \"folders\": 3, \"files\": 4, \"error\": true, "
            "\"children\": [\n"
            "  {\"path\": \"d/a,b\", \"size\": 100, \"own_size\": 40, \"folders\": 1, \"files\": 2, \"error\": false},\n"
            "  {\"path\": \"d/q\\\"t\", \"size\": 7, \"own_size\": 7, \"folders\": 0, \"files\": 1, \"error\": true}\n"
            "]}\n"));
  model::TreeExportOptions deeper = kBySizeDescending;
  deeper.depth = 5;
  const std::string json = model::TreeJson(sample.root, deeper);
  EXPECT_NE(json.find(Json("\"error\": false, \"children\": [\n    {\"path\": \"d/a,b/x\", \"size\": 60, \"own_size\": 60, "
                      "\"folders\": 0, \"files\": 1, \"error\": false, \"children\": []}\n  ]}")),
            std::string::npos)
      << json;
  model::TreeExportOptions alone = kBySizeDescending;
  alone.depth = 0;
  EXPECT_EQ(model::TreeJson(sample.root, alone),
            "{\"path\": \"d\", \"size\": 112, \"own_size\": 5, \"folders\": 3, \"files\": 4, \"error\": true}\n");
}

// By size with disk sizes: the order follows the sizes on disk, as the text
// report's does (a sparse file is large by length and small on disk).
TEST(TreeExport, SizeOrderFollowsTheSizesItIsGiven) {
  Sample sample;
  for (const auto& entry : sample.root.children) entry.second->totalDiskSize = entry.second->totalSize == 100 ? 4096 : 8192;
  model::TreeExportOptions onDisk{1, {RowOrder::kSize, true, SizeKind::kOnDisk}, true};
  const std::string csv = model::TreeCsv(sample.root, onDisk);
  EXPECT_LT(csv.find("q\"\"t"), csv.find("a,b")) << csv;
  const std::string json = model::TreeJson(sample.root, onDisk);
  EXPECT_LT(json.find("q\\\"t"), json.find("a,b")) << json;
  onDisk.sorting.sizes = SizeKind::kApparent;
  EXPECT_GT(model::TreeCsv(sample.root, onDisk).find("q\"\"t"), model::TreeCsv(sample.root, onDisk).find("a,b"));
}

// A name's bytes come back: in CSV as they are, in JSON a byte that is not
// UTF-8 as the escaped lone surrogate that stands for it (U+DC80 + byte - 0x80).
TEST(TreeExport, NamesKeepEveryCharacterAndByte) {
  FolderNode root;
  root.name = u"d";
  const std::u16string odd = u"line\nbreak\t\u00e9\U0001F600\xDCFF\\";
  Add(root, odd, 1, 1, 0, 1);
  model::TreeExportOptions options;
  const std::string csv = model::TreeCsv(root, options);
  EXPECT_NE(csv.find(Csv("\r\n\"d/line\nbreak\t\xC3\xA9\xF0\x9F\x98\x80\xFF\\\",1,1,1,0,1,0\r\n")), std::string::npos) << csv;
  const std::string json = model::TreeJson(root, options);
  EXPECT_NE(json.find(Json("\"d/line\\u000abreak\\u0009\xC3\xA9\xF0\x9F\x98\x80\\udcff\\\\\"")), std::string::npos) << json;
}

// A deep chain goes out piece by piece, never as one document: the pieces
// together are the document, none is much longer than a record, and a sink
// that takes no more ends the export at once.
TEST(TreeExport, DeepTreesAreWrittenInPieces) {
  constexpr int kDepth = 1500;
  FolderNode root;
  root.name = u"d";
  FolderNode* node = &root;
  for (int level = 0; level < kDepth; ++level) node = Add(*node, u"level", 1, 1, 0, 1);
  model::TreeExportOptions options;
  options.depth = 100000;
  for (const bool json : {false, true}) {
    SCOPED_TRACE(json ? "json" : "csv");
    const auto write = [&](const model::ExportSink& sink) {
      return json ? model::WriteTreeJson(root, options, sink) : model::WriteTreeCsv(root, options, sink);
    };
    std::string whole;
    size_t pieces = 0;
    size_t longest = 0;
    EXPECT_TRUE(write([&](std::string_view piece) {
      whole += piece;
      ++pieces;
      longest = std::max(longest, piece.size());
      return true;
    }));
    EXPECT_EQ(whole, json ? model::TreeJson(root, options) : model::TreeCsv(root, options));
    EXPECT_GT(pieces, 10u);
    EXPECT_LT(longest, 64u * 1024 + 4 * 6 * kDepth);  // a piece's worth and one record of the deepest folder
    EXPECT_GT(whole.size(), 20 * longest);

    size_t calls = 0;
    EXPECT_FALSE(write([&calls](std::string_view) {
      ++calls;
      return false;
    }));
    EXPECT_EQ(calls, 1u);
  }
}

// A folder rescanned elsewhere keeps its whole path as its name: the export
// shows that path and, after its subtree, its siblings' paths again.
TEST(TreeExport, AFolderWhoseNameIsAWholePathIsShownByIt) {
  FolderNode root;
  root.name = u"r";
  FolderNode* elsewhere = Add(root, u"q" + std::u16string(1, platform::kPathSeparator) + u"z", 4, 0, 1, 1);
  elsewhere->nameIsPath = true;
  Add(*elsewhere, u"w", 4, 4, 0, 1);
  Add(root, u"b", 2, 2, 0, 1);
  model::TreeExportOptions options;
  options.depth = 2;
  options.sorting.order = RowOrder::kName;
  EXPECT_EQ(model::TreeCsv(root, options), Csv("path,depth,size,own_size,folders,files,error\r\nr,0,0,0,0,0,0\r\n"
                                               "q/z,1,4,0,1,1,0\r\nq/z/w,2,4,4,0,1,0\r\nr/b,1,2,2,0,1,0\r\n"));
}

}  // namespace
