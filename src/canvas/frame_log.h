#pragma once
// A record of flips: one row per flip with its number, the periods asked for, its onset
// and the interval since the flip before, and the periods it missed. The rows live in one
// block reserved when recording is first switched on, so recording allocates nothing per
// frame; when the block is full the oldest row gives way and is counted. Main thread only,
// but for the logs to be written at exit: an ending on another thread (a signal, the
// emergency chord, a lost server) writes them too, under a lock the changes here take.
#include <cstdint>
#include <memory>
#include <string>

namespace Oculomata {

class FrameLog {
public:
  // Rows held: one hour at 240 Hz.
  static constexpr unsigned long kCapacity = 240ul * 3600ul;

  // One flip of the log.
  struct Row {
    int64_t onset;     // clock ticks since the canvas opened
    int64_t interval;  // clock ticks since the onset of the flip before
    uint32_t frame;    // the flip's number since the canvas opened, from 1
    int32_t periods;   // the n asked of the flip
    int32_t failed;    // periods missed
  };

  FrameLog();
  ~FrameLog();
  FrameLog(const FrameLog&) = delete;
  FrameLog& operator=(const FrameLog&) = delete;

  // Switches recording on (reserving the rows the first time) or off; rows are kept.
  void record(bool on);
  bool recording() const { return on_; }
  // Adds one row while recording; the oldest row gives way when the log is full.
  void add(const Row& row);
  // Rows held now, and rows given way since the canvas opened.
  unsigned long size() const;
  unsigned long dropped() const { return dropped_; }
  // Row i, oldest first.
  const Row& at(unsigned long i) const {
    unsigned long k = first_ + i;
    return rows_[k >= kCapacity ? k - kCapacity : k];
  }
  // Forgets every row and the drop count.
  void clear();
  // Writes the rows as CSV (frame,periods,onset_ms,interval_ms,failed). Throws
  // Exception(Canvas, "FILE ACCESS ERROR", ...) naming the path and the reason.
  void save(const std::string& path) const;

  // The path named by OCULOMATA_FRAME_LOG when the program started (relative paths taken
  // from the folder it started in), or empty.
  static const std::string& environmentPath();
  // The file for the log of the n-th canvas opened with the environment's log: the path
  // itself for the first, then the path with -n before its extension (frames-2.csv ...).
  static std::string environmentPathFor(unsigned opening);
  // Takes the file of the next canvas opened with the environment's log for this log.
  void claimEnvironmentPath();
  // Saves to the file claimed (the environment's path when none was); a failure is one line
  // on standard output, never thrown.
  void saveToEnvironmentPath() const;
  // While this log is set to be written to the environment's path, a program that ends by
  // exit() with its canvas still open writes it too.
  void writeAtExit(bool on);

private:
  // Writes the logs set to be written at exit, on an ending that skips exit() (any ending).
  static void writeAtEnding(const char* how);
  // Writes the CSV file; false with the system's reason when it cannot.
  bool write(const std::string& path, std::string& reason) const;

  std::unique_ptr<Row[]> rows_;
  std::string environmentFile_;  // where saveToEnvironmentPath() writes
  unsigned long first_ = 0, count_ = 0, dropped_ = 0;
  bool on_ = false;
};

}  // namespace Oculomata
