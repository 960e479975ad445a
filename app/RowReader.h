// The rows of a large folder read on a thread of their own, so that stepping
// into a folder of a hundred thousand subfolders leaves the window answering.
// The window starts a reading, shows the rows when the end call (on the
// reader's thread) has told it so, and drops a reading the user has moved on
// from. The tree must stay as it is while a reading runs: Cancel before a scan
// resets it.
#pragma once

#include <functional>
#include <list>
#include <memory>
#include <vector>

#include "model/Rows.h"

struct FolderNode;

class CRowReader {
 public:
  // `onRead` runs on the reader's thread with the reading's number once its
  // rows are read; it must not throw nor wait for the owner's thread.
  explicit CRowReader(std::function<void(unsigned)> onRead);
  // Waits for every reading.
  ~CRowReader();
  CRowReader(const CRowReader&) = delete;
  CRowReader& operator=(const CRowReader&) = delete;

  // Reads `node`'s rows in `sorting`'s order; the readings started before are
  // dropped (they end on their own). Returns the reading's number.
  unsigned Start(const FolderNode& node, const RowSorting& sorting);
  // A reading started last has not been taken yet.
  bool IsReading() const { return m_waiting; }
  // The number of the reading started last.
  unsigned Number() const { return m_number; }
  struct Taken {
    bool current = false;  // the reading is the last one started (not dropped, not taken before)
    bool read = false;     // false when reading the rows ran out of memory
    std::vector<ListRow> rows;
    RowSorting sorting;  // the order they were read in
  };
  // Reading `number`'s rows if it is the last one started: waits for it.
  Taken Take(unsigned number);
  // Drops the readings under way without waiting: they end on their own and
  // their rows are never taken.
  void Drop() { m_waiting = false; }
  // Waits for every reading and drops their rows.
  void Cancel();

 private:
  struct Reading;
  void ReapEnded();

  std::function<void(unsigned)> m_onRead;
  unsigned m_number = 0;
  bool m_waiting = false;
  std::list<std::unique_ptr<Reading>> m_readings;  // the last one is the last started
};
