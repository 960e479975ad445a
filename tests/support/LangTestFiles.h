// Real temporary files for the text file and language file tests.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>

namespace langtest {

// A fresh folder under the system's temporary folder, removed with its contents.
class TempDir {
 public:
  TempDir() {
    static std::atomic<int> s_counter{0};
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Test programs run side by side (ctest -j, other build trees), so the
    // name holds the whole test name and a number of this process's own.
    static const unsigned s_process = std::random_device{}();
    std::string name = "tallyra-lang-";
    name += info != nullptr ? std::string(info->test_suite_name()) + "." + info->name() : "test";
    name += '-' + std::to_string(s_process) + '-' + std::to_string(s_counter++);
    for (auto& c : name) {
      if (c == '/') c = '_';
    }
    m_path = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(m_path);
    std::filesystem::create_directories(m_path);
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& Path() const { return m_path; }
  std::filesystem::path File(std::string_view name) const { return m_path / name; }
  std::u16string U16(std::string_view name) const { return File(name).u16string(); }

 private:
  std::filesystem::path m_path;
};

inline void WriteBytes(const std::filesystem::path& file, std::string_view bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out.good()) << file;
}

inline std::string ReadBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// UTF-16LE bytes of the text, without a byte-order mark.
inline std::string Utf16Le(std::u16string_view text) {
  std::string bytes;
  for (const char16_t unit : text) {
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
  }
  return bytes;
}

inline const std::string kMark = "\xFF\xFE";

// A file of the source tree; under Wine the Linux root is drive Z:.
inline std::u16string SourcePath(std::string_view relative) {
  std::string path = std::string(TALLYRA_SOURCE_DIR) + "/" + std::string(relative);
#ifdef _WIN32
  for (auto& c : path) {
    if (c == '/') c = '\\';
  }
  if (!path.empty() && path[0] == '\\') path = "Z:" + path;
#endif
  return std::u16string(path.begin(), path.end());
}

}  // namespace langtest
