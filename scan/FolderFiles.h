// The files a folder holds itself, kept when the scan is asked to
// (ScanOptions::keepFiles): one block per folder holds every record and every
// name, so a file costs no allocation of its own and 32 bytes beside its name
// (UTF-16). Filled once by the scan that lists the folder, read-only after.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// One kept file as a reader sees it.
struct KeptFile {
  std::u16string_view name;
  uint64_t size = 0;
  // Bytes on the disk when the scan counted disk usage, else 0. A file with
  // several names (hard links) has them only where the scan counted it (see
  // FolderNode::ownDiskSize); its other names show 0.
  uint64_t allocated = 0;
  int64_t changed = 0;  // seconds since 1970-01-01 UTC; 0 when unknown
};

class FolderFiles {
 public:
  // The files of one folder as its listing is read, then made into the block.
  // One builder serves a worker for every folder it lists (its buffers are kept).
  class Builder {
   public:
    // Adds a file; returns its index among the folder's files.
    size_t Add(std::u16string_view name, uint64_t size, uint64_t allocated, int64_t changed);
    // A file added since the last Take: its bytes on the disk.
    void SetAllocated(size_t index, uint64_t allocated) { m_files[index].allocated = allocated; }
    // The block of the files added since the last Take; empty when there were none.
    FolderFiles Take();

   private:
    struct Pending {
      uint64_t size;
      uint64_t allocated;
      int64_t changed;
      uint32_t nameEnd;
    };
    std::vector<Pending> m_files;
    std::u16string m_names;
  };

  FolderFiles() = default;
  FolderFiles(FolderFiles&&) noexcept = default;
  FolderFiles& operator=(FolderFiles&&) noexcept = default;

  size_t size() const { return m_block ? Header().count : 0; }
  bool empty() const { return size() == 0; }
  KeptFile operator[](size_t index) const;
  // The scan settles a linked file's disk usage after the walk.
  void SetAllocated(size_t index, uint64_t allocated);
  void clear() { m_block.reset(); }

  // The bytes the block takes (for the benchmarks' account of memory).
  size_t BlockBytes() const;

 private:
  struct BlockHeader {
    uint32_t count;
    uint32_t nameUnits;
  };
  // 32 bytes: the sizes, the time and where the name ends in the names after the records.
  struct Record {
    uint64_t size;
    uint64_t allocated;
    int64_t changed;
    uint32_t nameEnd;
    uint32_t unused;
  };
  static_assert(sizeof(Record) == 32);

  const BlockHeader& Header() const { return *reinterpret_cast<const BlockHeader*>(m_block.get()); }
  Record* Records() const { return reinterpret_cast<Record*>(m_block.get() + kRecordsAt); }
  const char16_t* Names() const {
    return reinterpret_cast<const char16_t*>(m_block.get() + kRecordsAt + Header().count * sizeof(Record));
  }

  static constexpr size_t kRecordsAt = 8;  // after the header, 8-aligned
  std::unique_ptr<std::byte[]> m_block;    // null when the folder keeps no file
};
