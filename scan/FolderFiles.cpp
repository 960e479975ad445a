// The one block per folder: header, records, then the names back to back.
#include "scan/FolderFiles.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <stdexcept>

// Gathers one folder's files in two growing buffers, then packs them into a single allocation. Add
// appends to both buffers; Take copies them out and empties them, so the indexes Add returns
// restart at 0 after each Take. A record holds only where its name ends, and reading takes the
// start from the record before, so records must stay in the order they were added.
size_t FolderFiles::Builder::Add(std::u16string_view name, uint64_t size, uint64_t allocated, int64_t changed) {
  if (uint64_t{m_names.size()} + name.size() > UINT32_MAX || uint64_t{m_files.size()} >= UINT32_MAX) throw std::length_error("folder files");
  m_names += name;
  m_files.push_back(Pending{size, allocated, changed, static_cast<uint32_t>(m_names.size())});
  return m_files.size() - 1;
}

FolderFiles FolderFiles::Builder::Take() {
  FolderFiles files;
  if (!m_files.empty()) {
    // Files named a.txt and bc need 8 + 2 * 32 + 7 * 2 = 86 bytes.
    const size_t bytes = kRecordsAt + m_files.size() * sizeof(Record) + m_names.size() * sizeof(char16_t);
    files.m_block = std::make_unique_for_overwrite<std::byte[]>(bytes);
    BlockHeader header{static_cast<uint32_t>(m_files.size()), static_cast<uint32_t>(m_names.size())};
    std::memcpy(files.m_block.get(), &header, sizeof header);
    Record* records = files.Records();
    for (size_t i = 0; i < m_files.size(); ++i) {
      const Pending& file = m_files[i];
      new (&records[i]) Record{file.size, file.allocated, file.changed, file.nameEnd, 0};
    }
    // Names() reads the count from the block, so the header must be in place before this copy.
    std::memcpy(const_cast<char16_t*>(files.Names()), m_names.data(), m_names.size() * sizeof(char16_t));
  }
  // A huge folder's buffers are let go of, the usual ones kept for the next folder.
  if (m_files.capacity() > 4096) {
    m_files = {};
    m_names = {};
  } else {
    m_files.clear();
    m_names.clear();
  }
  return files;
}

KeptFile FolderFiles::operator[](size_t index) const {
  const Record& record = Records()[index];
  // With name ends 5 and 7, index 1 begins at 5 and is 2 units long.
  const uint32_t begin = index == 0 ? 0 : Records()[index - 1].nameEnd;
  return KeptFile{std::u16string_view(Names() + begin, record.nameEnd - begin), record.size, record.allocated,
                  record.changed};
}

void FolderFiles::SetAllocated(size_t index, uint64_t allocated) { Records()[index].allocated = allocated; }

size_t FolderFiles::BlockBytes() const {
  return m_block ? kRecordsAt + Header().count * sizeof(Record) + Header().nameUnits * sizeof(char16_t) : 0;
}
