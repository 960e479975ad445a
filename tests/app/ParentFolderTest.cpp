// The folder Up goes to, for every form of Windows path the folder field may hold.
#include "app/ParentFolder.h"

#include <gtest/gtest.h>

#include "core/Text.h"

namespace {

TEST(ParentFolder, Table) {
  const struct {
    std::u16string_view path;
    std::optional<std::u16string_view> parent;  // nothing: Up does nothing
  } cases[] = {
      // Drives: the root keeps its backslash, so Up never names a drive's current folder.
      {u"Z:\\usr\\share", u"Z:\\usr"},
      {u"Z:\\usr", u"Z:\\"},
      {u"z:\\usr\\", u"z:\\"},
      {u"Z:\\\\usr", u"Z:\\"},
      {u"Z:\\usr\\\\share\\", u"Z:\\usr"},
      {u"Z:/usr/share", u"Z:/usr"},
      {u"Z:/usr", u"Z:/"},
      {u"Z:\\", std::nullopt},
      {u"Z:", std::nullopt},
      {u"Z:usr", std::nullopt},
      {u"Z:usr\\share", u"Z:usr"},
      // Shares: the share is the top.
      {u"\\\\server\\share\\folder\\sub", u"\\\\server\\share\\folder"},
      {u"\\\\server\\share\\folder", u"\\\\server\\share"},
      {u"\\\\server\\share\\folder\\", u"\\\\server\\share"},
      {u"//server/share/folder", u"//server/share"},
      {u"\\\\server\\share", std::nullopt},
      {u"\\\\server\\share\\", std::nullopt},
      {u"\\\\server", std::nullopt},
      {u"\\\\", std::nullopt},
      // The long forms; "/" is part of a name there.
      {u"\\\\?\\C:\\A\\B", u"\\\\?\\C:\\A"},
      {u"\\\\?\\C:\\A", u"\\\\?\\C:\\"},
      {u"\\\\?\\C:\\", std::nullopt},
      {u"\\\\?\\C:\\a/b", u"\\\\?\\C:\\"},
      {u"\\\\?\\UNC\\server\\share\\folder", u"\\\\?\\UNC\\server\\share"},
      {u"\\\\?\\unc\\server\\share", std::nullopt},
      {u"\\\\?\\Volume{1234}\\A", u"\\\\?\\Volume{1234}\\"},
      // The current drive's root and relative paths, as before.
      {u"\\usr\\share", u"\\usr"},
      {u"\\usr", std::nullopt},
      {u"\\", std::nullopt},
      {u"usr\\share", u"usr"},
      {u"usr", std::nullopt},
      {u"", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(text::ToUtf8(std::u16string(c.path)));
    const std::optional<std::u16string> parent = ParentFolder(c.path);
    ASSERT_EQ(parent.has_value(), c.parent.has_value()) << (parent ? text::ToUtf8(*parent) : "nothing");
    if (parent) {
      EXPECT_EQ(*parent, *c.parent);
    }
  }
}

// The name a folder has among its parent's rows, whatever its path ends with.
TEST(ParentFolder, TrailingSeparatorsGoButARootKeepsItsOwn) {
  const struct {
    std::u16string_view path, trimmed;
  } cases[] = {
      {u"Z:\\usr\\", u"Z:\\usr"},    {u"Z:\\usr", u"Z:\\usr"},     {u"Z:\\", u"Z:\\"},
      {u"Z:\\\\", u"Z:\\"},          {u"\\\\server\\share\\", u"\\\\server\\share"},
      {u"\\\\server\\share\\a\\\\", u"\\\\server\\share\\a"},      {u"", u""},
  };
  for (const auto& c : cases) EXPECT_EQ(WithoutTrailingSeparators(c.path), c.trimmed) << text::ToUtf8(std::u16string(c.path));
}

}  // namespace
