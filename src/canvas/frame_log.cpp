// The frame log's storage, its CSV file, and the log asked for by OCULOMATA_FRAME_LOG.
#include "canvas/frame_log.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "canvas/canvas.h"
#include "core/exception.h"
#include "platform/clock.h"
#include "platform/file_replacement.h"
#include "platform/ending.h"

namespace Oculomata {

namespace {

// The framework makes the user area the working folder at start, so a relative path is
// made absolute here, before main() runs, against the folder the program started in.
std::string resolveEnvironmentPath() {
  const char* value = std::getenv("OCULOMATA_FRAME_LOG");
  if (!value || !*value) return {};
  std::error_code ec;
  std::filesystem::path p = std::filesystem::absolute(std::filesystem::path(value), ec);
  return ec ? std::string(value) : p.string();
}

const std::string startPath = resolveEnvironmentPath();

// Logs to be written by a program that ends through exit() with their canvas open (the
// Windows key pump ends the program that way on escape), or by an ending that skips exit().
// Never destroyed, so a canvas destroyed late in the program's end can still look at it.
// Changed on the main thread under loggedLock(), which also guards the rows of every log.
std::vector<const FrameLog*>& pendingAtExit() {
  static std::vector<const FrameLog*>* logs = new std::vector<const FrameLog*>;
  return *logs;
}

// Held for a moment by the main thread while it changes a log or the list above, and by
// an ending on another thread while it writes them. Never destroyed.
std::mutex& loggedLock() {
  static std::mutex* lock = new std::mutex;
  return *lock;
}

void writePendingLogs() {
  std::lock_guard<std::mutex> hold(loggedLock());
  std::vector<const FrameLog*>& logs = pendingAtExit();
  for (const FrameLog* log : logs) log->saveToEnvironmentPath();
  logs.clear();
}

double milliseconds(int64_t ticks) { return Clock(static_cast<unsigned long long>(ticks)).toMilliseconds(); }

}  // namespace

FrameLog::FrameLog() = default;

FrameLog::~FrameLog() { writeAtExit(false); }

void FrameLog::add(const Row& row) {
  if (!on_) return;
  std::lock_guard<std::mutex> hold(loggedLock());
  if (count_ == kCapacity) {
    first_ = first_ + 1 == kCapacity ? 0 : first_ + 1;
    --count_;
    ++dropped_;
  }
  unsigned long at = first_ + count_;
  if (at >= kCapacity) at -= kCapacity;
  rows_[at] = row;
  ++count_;
}

void FrameLog::record(bool on) {
  std::lock_guard<std::mutex> hold(loggedLock());
  if (on && !rows_) {
    rows_.reset(new Row[kCapacity]);
    // Touch every page now, so that writing a row later never waits for the system.
    std::memset(static_cast<void*>(rows_.get()), 0, sizeof(Row) * kCapacity);
  }
  on_ = on;
}

unsigned long FrameLog::size() const {
  std::lock_guard<std::mutex> hold(loggedLock());
  return count_;
}

void FrameLog::clear() {
  std::lock_guard<std::mutex> hold(loggedLock());
  first_ = count_ = dropped_ = 0;
}

bool FrameLog::write(const std::string& path, std::string& reason) const {
  // The old file is replaced only by a complete new one; a new one is the owner's alone, as
  // the session's data files are.
  APIFileReplacement out;
  std::FILE* f = out.open(path, true);
  if (!f) {
    reason = std::strerror(errno);
    return false;
  }
  std::fputs("frame,periods,onset_ms,interval_ms,failed\n", f);
  for (unsigned long i = 0; i < count_; ++i) {
    const Row& r = at(i);
    std::fprintf(f, "%lu,%ld,%.3f,%.3f,%ld\n", static_cast<unsigned long>(r.frame),
                 static_cast<long>(r.periods), milliseconds(r.onset), milliseconds(r.interval),
                 static_cast<long>(r.failed));
  }
  if (std::ferror(f)) {
    reason = std::strerror(errno);
    out.abandon();
    return false;
  }
  if (!out.commit()) {
    reason = std::strerror(errno);
    return false;
  }
  return true;
}

void FrameLog::save(const std::string& path) const {
  std::string reason;
  bool written;
  {
    // An ending on another thread may save while the main thread adds a row: the rows
    // are read whole.
    std::lock_guard<std::mutex> hold(loggedLock());
    written = write(path, reason);
  }
  if (!written)
    throw Exception(typeid(Canvas), "FILE ACCESS ERROR",
                    "Failed to write the frame log \"" + path + "\": " + reason + ".");
}

const std::string& FrameLog::environmentPath() { return startPath; }

std::string FrameLog::environmentPathFor(unsigned opening) {
  if (startPath.empty() || opening <= 1) return startPath;
  // frames.csv, frames-2.csv, frames-3.csv ...: the number goes before the extension.
  const std::string::size_type slash = startPath.find_last_of("/\\");
  const std::string::size_type dot = startPath.rfind('.');
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
  const std::string number = "-" + std::to_string(opening);
  return hasExtension ? startPath.substr(0, dot) + number + startPath.substr(dot) : startPath + number;
}

void FrameLog::claimEnvironmentPath() {
  static unsigned openings = 0;  // canvases opened with the environment's log; main thread
  environmentFile_ = environmentPathFor(++openings);
}

void FrameLog::saveToEnvironmentPath() const {
  const std::string& path = environmentFile_.empty() ? startPath : environmentFile_;
  // A child forked with the canvas open leaves its parent's log alone.
  if (path.empty() || Ending::forkedChild()) return;
  std::string reason;
  if (!write(path, reason)) {
    // Past stdio, bounded: this may run on an ending while the main thread holds stdout.
    const std::string line = "Oculomata: could not write the frame log to \"" + path + "\": " + reason + ".";
    Ending::line(line.c_str());
  }
}

void FrameLog::writeAtEnding(const char*) {
  // The main thread may be changing a log this moment; it holds the lock only briefly.
  // (A plain mutex tried in turns: timed locks escape ThreadSanitizer.)
  std::unique_lock<std::mutex> hold(loggedLock(), std::defer_lock);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!hold.try_lock()) {
    if (std::chrono::steady_clock::now() > until) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  std::vector<const FrameLog*>& logs = pendingAtExit();
  for (const FrameLog* log : logs) log->saveToEnvironmentPath();
  logs.clear();
}

void FrameLog::writeAtExit(bool on) {
  std::lock_guard<std::mutex> hold(loggedLock());
  std::vector<const FrameLog*>& logs = pendingAtExit();
  for (auto it = logs.begin(); it != logs.end(); ++it) {
    if (*it == this) {
      logs.erase(it);
      break;
    }
  }
  if (!on) return;
  static const bool registered = std::atexit(writePendingLogs) == 0;
  (void)registered;
  Ending::atEnding(writeAtEnding, Ending::DATA);
  logs.push_back(this);
}

}  // namespace Oculomata
