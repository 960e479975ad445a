// The platform's error codes for each reason a folder can fail to be read, as
// its directory search reports them: the tests' one table of them.
#pragma once

#ifndef _WIN32
#include <cerrno>
#endif

namespace testing_codes {

#ifdef _WIN32
constexpr int kDenied = 5;      // ERROR_ACCESS_DENIED
constexpr int kNotFound = 3;    // ERROR_PATH_NOT_FOUND
constexpr int kTooLong = 206;   // ERROR_FILENAME_EXCED_RANGE
constexpr int kDiskError = 23;  // ERROR_CRC
#else
constexpr int kDenied = EACCES;
constexpr int kNotFound = ENOENT;
constexpr int kTooLong = ENAMETOOLONG;
constexpr int kDiskError = EIO;
#endif

}  // namespace testing_codes
