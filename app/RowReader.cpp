// Readings of a folder's rows on threads of their own.
#include "app/RowReader.h"

#include <atomic>
#include <thread>
#include <utility>

struct CRowReader::Reading {
  unsigned number = 0;
  RowSorting sorting;
  // Written on the reading's thread before `ended`; read here after it is joined.
  std::vector<ListRow> rows;
  bool read = false;
  std::atomic<bool> ended{false};
  std::thread thread;
};

CRowReader::CRowReader(std::function<void(unsigned)> onRead) : m_onRead(std::move(onRead)) {}

CRowReader::~CRowReader() { Cancel(); }

unsigned CRowReader::Start(const FolderNode& node, const RowSorting& sorting) {
  ReapEnded();
  auto reading = std::make_unique<Reading>();
  reading->number = ++m_number;
  reading->sorting = sorting;
  Reading& started = *reading;
  m_readings.push_back(std::move(reading));
  m_waiting = true;
  started.thread = std::thread([this, &started, &node, sorting] {
    try {
      started.rows = SortedRows(node, sorting);
      started.read = true;
    } catch (...) {
      // Out of memory: the window reads them itself, or tells why it cannot.
      started.rows = {};
    }
    started.ended.store(true, std::memory_order_release);
    if (m_onRead) m_onRead(started.number);
  });
  return started.number;
}

CRowReader::Taken CRowReader::Take(unsigned number) {
  if (!m_waiting || m_readings.empty() || m_readings.back()->number != number) return {};
  Reading& last = *m_readings.back();
  last.thread.join();
  Taken taken{true, last.read, std::move(last.rows), last.sorting};
  m_readings.pop_back();
  m_waiting = false;
  return taken;
}

void CRowReader::Cancel() {
  for (const std::unique_ptr<Reading>& reading : m_readings) reading->thread.join();
  m_readings.clear();
  m_waiting = false;
}

void CRowReader::ReapEnded() {
  std::erase_if(m_readings, [](const std::unique_ptr<Reading>& reading) {
    if (!reading->ended.load(std::memory_order_acquire)) return false;
    reading->thread.join();
    return true;
  });
}
