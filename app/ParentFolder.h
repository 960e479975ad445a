// The folder one level up from a Windows path, as the Up command needs it:
// portable, so that its rules are tested natively too.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The folder that holds `path`, written as the user wrote the path:
//   C:\A\B -> C:\A;  C:\A -> C:\ (the drive's root: "C:" would name the drive's
//   current folder);  \\server\share\folder -> \\server\share;  \\?\C:\A -> \\?\C:\;
//   \\?\UNC\server\share\folder -> \\?\UNC\server\share;  A\B -> A.
// Separators at the end are no level of their own (C:\A\ -> C:\). Nothing for a
// path with no folder above it: a drive's root (C:\, C:), a share (\\server\share),
// a server (\\server), a lone name, the empty path; nor for the forms whose parent
// would be a drive's current folder or the current drive's root (C:A, \A).
// "\" and "/" both separate, but after "\\?\" only "\" does.
std::optional<std::u16string> ParentFolder(std::u16string_view path);

// The path without the separators at its end that its root does not need
// (C:\A\ -> C:\A, C:\ stays): how the folder is named in its parent's rows.
std::u16string WithoutTrailingSeparators(std::u16string_view path);
