// Data files: rows of declared columns, each committed with one write.
#include "experiment/data_file.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <exception>

#include "process/arguments.h"
#include "canvas/display.h"
#include "core/exception.h"
#include "experiment/data_file_state.h"
#include "experiment/number_text.h"

namespace Oculomata {

namespace {
constexpr const char* kTitle = "DATA FILE ERROR";

[[noreturn]] void fail(const std::string& message) { throw Exception(typeid(DataFile), kTitle, message); }

// The text of a cell as RFC 4180 writes it: quoted when it holds a comma, a quote or a line
// break, with quotes doubled.
void appendCell(std::string& row, const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) {
    row += text;
    return;
  }
  row += '"';
  for (char c : text) {
    if (c == '"') row += '"';
    row += c;
  }
  row += '"';
}

// The header line of these columns.
std::string headerOf(const std::vector<std::string>& columns) {
  std::string header;
  for (size_t i = 0; i < columns.size(); ++i) {
    if (i) header += ',';
    appendCell(header, columns[i]);
  }
  return header + "\r\n";
}

// Local time to the second, without colons, which Windows file names cannot hold. The text has 17
// characters, well within buf. Two files opened in the same second get the same stamp, and the
// constructor then tells them apart by a number.
std::string localStamp() {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
#ifdef _WIN32
  localtime_s(&tm, &t);
#else
  localtime_r(&t, &tm);
#endif
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d_%H%M%S", &tm);
  return buf;
}

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

// Saves the default canvas's frame log to path when it holds rows; the failure's text, or "".
std::string saveFrameLog(const std::string& path, bool& saved) {
  Canvas* c = Display::target();
  // Having no canvas or no logged frames is no failure: nothing is written and saved keeps its
  // value.
  if (!c || !c->isCreated() || c->frameLogSize() == 0) return "";
  try {
    c->saveFrameLog(path);
    saved = true;
    return "";
  } catch (const Exception& e) {
    return e.message();
  }
}

// The same from a thread that ends the program at once (the emergency chord, a signal the
// main thread does not reach). The log's rows are read whole under the log's lock, but
// which canvas is the default is read without one while the main thread may still run:
// accepted at an emergency end, and named in the ThreadSanitizer suppressions; nothing
// else reads the canvas from another thread.
__attribute__((noinline)) std::string saveFrameLogFromAnotherThread(const std::string& path, bool& saved) {
  return saveFrameLog(path, saved);
}

// The closing work other rooms added, in the order added.
constexpr int kClosingWorks = 8;
std::atomic<DataFile::ClosingWork> closingWorks[kClosingWorks];
std::atomic<int> closingWorkCount{0};

// Runs each work in turn, even after one has failed, and keeps the first error text. close() holds
// the file's lock during this, so a work that called a locking method of the same DataFile would
// block for good.
void runClosingWork(DataFile::State& s, std::string& first) {
  // Cuts off the 4 characters of ".csv", which leaves the stem the record and the frame log are
  // named after.
  const std::string stem = s.csvPath.substr(0, s.csvPath.size() - 4);
  const int n = std::min(closingWorkCount.load(), kClosingWorks);
  for (int i = 0; i < n; ++i) {
    const DataFile::ClosingWork work = closingWorks[i].load();
    if (!work) continue;
    std::vector<std::pair<std::string, std::string>> meta;
    std::string error;
    try {
      error = work(stem, s.opened, meta);
    } catch (...) {
      // An exception becomes an error text, because finish() has yet to write the record after
      // this.
      error = "a closing step failed";
    }
    for (auto& [key, value] : meta) {
      // A key that is there already is overwritten in its place, so a closing work can replace a
      // value the program gave with setMeta().
      auto it = std::find_if(s.meta.begin(), s.meta.end(), [&](const auto& kv) { return kv.first == key; });
      if (it != s.meta.end())
        it->second = value;
      else
        s.meta.emplace_back(key, value);
    }
    if (!error.empty() && first.empty()) first = error;
  }
}

// A data file the framework's ending closed: the process is about to end, so the program's
// own thread waits for that end here instead of failing on the closed file.
void waitForTheEnd() {
  // 100 sleeps of 50 ms make about 5 seconds. The callers release the file's lock first and take
  // it again afterwards; if the process is still alive by then, they fail on the closed file after
  // all.
  for (int i = 0; i < 100; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
}
}  // namespace

// Closes the file and completes its record; close() calls it with the lock held. A failed step
// does not stop the later ones, and the text of the first failure is returned, or "" when there
// was none.
std::string DataFile::State::finish(const std::string& how) {
  if (!open) return "";
  // Cleared before the steps that can fail, so a file whose closing failed is not open again and a
  // second call does nothing.
  open = false;
  ending = how;
  std::string first, reason;
  if (!file.isOnDisk(reason))
    first = "cannot sync \"" + csvPath + "\": " + reason + "; its " + std::to_string(rows) +
            " rows are no longer on disk";
  // The call stands left of the &&, so the sync is tried even when an earlier failure is already
  // noted; the same holds for the close below.
  if (!file.sync(reason) && first.empty()) first = "cannot sync \"" + csvPath + "\": " + reason;
  if (!file.close(reason) && first.empty()) first = "cannot close \"" + csvPath + "\": " + reason;
  endTime = SessionRecord::isoNow();
  const bool own = std::this_thread::get_id() == owner;
  // Console variables and the screen are read again on the thread that opened the file and on no
  // other. Otherwise the record keeps the screen seen at opening, as it also does when no screen
  // is present now.
  if (own) {
    variablesAtClosing = SessionRecord::consoleVariables();
    closingVariablesRead = true;
    const Screen now = SessionRecord::screen(opened);
    if (now.present) screen = now;
  }
  // Makes a later set() or commit() wait for the process to end instead of failing at once.
  if (!own) endedElsewhere = true;
  // The frame log beside the rows.
  const std::string logError = own ? saveFrameLog(framesPath, frameLogSaved)
                                   : saveFrameLogFromAnotherThread(framesPath, frameLogSaved);
  if (!logError.empty()) {
    frameLogError = logError;
    if (first.empty()) first = logError;
  }
  runClosingWork(*this, first);
  // Written last, so that the record holds the end time, the outcome of the frame log and what the
  // closing works added.
  const std::string recordError = SessionRecord::write(*this);
  if (first.empty()) first = recordError;
  return first;
}

// Adding the same work twice has no effect, and once the 8 places are taken a further one is
// ignored.
void DataFile::atClosing(ClosingWork work) {
  static std::mutex adding;
  std::lock_guard<std::mutex> guard(adding);
  const int n = closingWorkCount.load();
  for (int i = 0; i < n; ++i)
    if (closingWorks[i].load() == work) return;
  if (n == kClosingWorks) return;
  // The slot is filled before the count is raised: runClosingWork() reads both without the mutex,
  // and must not see a count that covers an empty slot.
  closingWorks[n].store(work);
  closingWorkCount.store(n + 1);
}

DataFile::DataFile(const std::string& name, const std::vector<std::string>& columns)
    : state_(std::make_shared<State>()), uncaught_(std::uncaught_exceptions()) {
  State& s = *state_;
  // The name becomes part of a path, so it is checked before anything is made on disk, as are the
  // columns.
  if (!isValidId(name))
    fail("the name " + quoted(name) + " is not valid: it must be 1 to 64 ASCII letters, digits, '-' and '_'");
  if (columns.empty()) fail("a data file needs at least one column");
  for (size_t i = 0; i < columns.size(); ++i) {
    if (columns[i].empty()) fail("column " + std::to_string(i + 1) + " has an empty name");
    for (size_t k = 0; k < i; ++k)
      if (columns[k] == columns[i]) fail("the column " + quoted(columns[i]) + " is declared twice");
  }
  s.name = name;
  s.columns = columns;
  s.cells.assign(columns.size(), std::string());
  s.cellSet.assign(columns.size(), false);
  s.owner = std::this_thread::get_id();
  s.participant = participant();
  s.session = session();
  s.program = programName();
  s.arguments = arguments();

  std::string reason;
  s.folder = APIRowFile::currentFolder() + "/data";
  if (!APIRowFile::makePrivateFolder(s.folder, reason))
    fail("cannot make the data folder \"" + s.folder + "\": " + reason);

  const std::string base =
      s.folder + "/" + name + "_" + s.participant + "_s" + std::to_string(s.session) + "_" + localStamp();
  // Tries the base name, then the base with "_2", "_3" and so on, until a CSV could be created.
  for (int n = 1;; ++n) {
    const std::string stem = n == 1 ? base : base + "_" + std::to_string(n);
    // A record or frame log left under this stem also rules it out, since this file would later
    // write to the same names.
    if (APIRowFile::exists(stem + ".json") || APIRowFile::exists(stem + ".frames.csv")) continue;
    const APIRowFile::Creation c = s.file.create(stem + ".csv", reason);
    // The name was taken already, so the next number is tried; other failures end the opening.
    if (c == APIRowFile::EXISTS) continue;
    if (c == APIRowFile::FAILED) fail("cannot create \"" + stem + ".csv\": " + reason);
    s.csvPath = stem + ".csv";
    s.jsonPath = stem + ".json";
    s.framesPath = stem + ".frames.csv";
    break;
  }
  // From here on a failed opening removes what it made: no CSV stays without its record.
  bool recordWritten = false;
  try {
    const std::string header = headerOf(columns);
    // The header is synced before the record is written, so a record does not describe a CSV that
    // has no header yet.
    if (!s.file.append(header.data(), header.size(), reason) || !s.file.sync(reason))
      fail("cannot write \"" + s.csvPath + "\": " + reason);
    APIRowFile::syncFolder(s.folder);
    // The zero of ms() and the value of openTime(), taken once the header is on disk.
    s.opened.update();
    s.startTime = SessionRecord::isoNow();
    s.variablesAtOpening = SessionRecord::consoleVariables();
    s.screen = SessionRecord::screen(s.opened);
    s.open = true;
    const std::string recordError = SessionRecord::write(s);
    if (!recordError.empty()) fail(recordError);
    recordWritten = true;
    // Comes last, so that a file whose opening failed is not among the open ones.
    OpenDataFiles::add(state_);
  } catch (...) {
    s.open = false;
    s.file.close(reason);
    APIRowFile::remove(s.csvPath);
    // The record is removed just when this opening has finished writing it.
    if (recordWritten) APIRowFile::remove(s.jsonPath);
    APIRowFile::syncFolder(s.folder);
    throw;
  }
}

DataFile::~DataFile() {
  // A destructor cannot throw: a failed close is said on standard error, so that it is
  // not lost (the record, where it could be written, says how far the file got).
  try {
    // Compares with the count taken at construction, not with zero. A file made and destroyed
    // while another exception is already unwinding sees 1 and 1 and ends as "completed"; one
    // destroyed by a new exception sees a higher count and ends as "error". After an explicit
    // close() this call returns at once and the earlier ending stands.
    close(std::uncaught_exceptions() > uncaught_ ? "error" : "completed");
  } catch (const Exception& e) {
    std::fprintf(stderr, "%s\n", e.to_s().c_str());
  } catch (...) {
    std::fprintf(stderr, "Oculomata: the data file \"%s\" could not be closed.\n", state_->csvPath.c_str());
  }
}

namespace {
size_t columnIndex(const DataFile::State& s, const std::string& column) {
  for (size_t i = 0; i < s.columns.size(); ++i)
    if (s.columns[i] == column) return i;
  fail("the column " + quoted(column) + " was not declared in \"" + s.csvPath + "\"");
}

// The common path of the set() overloads. A value stays in memory until commit(), and setting the
// column again before that replaces it.
void setCell(DataFile::State& s, const std::string& column, std::string text) {
  std::unique_lock<std::mutex> guard(s.lock);
  if (!s.open && s.endedElsewhere) {
    // The lock is not held during the wait, so the thread that ends the program is not blocked by
    // this one.
    guard.unlock();
    waitForTheEnd();
    guard.lock();
  }
  if (!s.open) fail("set(" + quoted(column) + ") after \"" + s.csvPath + "\" was closed");
  const size_t i = columnIndex(s, column);
  s.cells[i] = std::move(text);
  s.cellSet[i] = true;
}
}  // namespace

DataFile& DataFile::set(const std::string& column, double value) {
  setCell(*state_, column, numberText(value));
  return *this;
}
DataFile& DataFile::set(const std::string& column, int value) {
  setCell(*state_, column, std::to_string(value));
  return *this;
}
DataFile& DataFile::set(const std::string& column, long value) {
  setCell(*state_, column, std::to_string(value));
  return *this;
}
DataFile& DataFile::set(const std::string& column, long long value) {
  setCell(*state_, column, std::to_string(value));
  return *this;
}
DataFile& DataFile::set(const std::string& column, bool value) {
  setCell(*state_, column, value ? "1" : "0");
  return *this;
}
DataFile& DataFile::set(const std::string& column, const std::string& value) {
  setCell(*state_, column, value);
  return *this;
}
// Without this overload a string literal would go to the bool one, since C++ prefers the built-in
// pointer conversion, and the cell would read 1. A null pointer gives an empty cell.
DataFile& DataFile::set(const std::string& column, const char* value) {
  setCell(*state_, column, value ? std::string(value) : std::string());
  return *this;
}

// Builds the whole line in memory and appends it in one call. The row is counted and the cells are
// emptied after the append has succeeded, so a failed one leaves both as they were.
void DataFile::commit() {
  State& s = *state_;
  std::unique_lock<std::mutex> guard(s.lock);
  if (!s.open && s.endedElsewhere) {
    guard.unlock();
    waitForTheEnd();
    guard.lock();
  }
  if (!s.open) fail("commit() after \"" + s.csvPath + "\" was closed");
  std::string reason;
  // A file whose name is gone (its folder deleted) takes writes that reach no readable file.
  if (!s.file.isOnDisk(reason))
    fail("row " + std::to_string(s.rows + 1) + " could not be written to \"" + s.csvPath + "\": " + reason +
         "; the " + std::to_string(s.rows) + " rows committed before it are no longer on disk");
  std::string row;
  row.reserve(16 * s.columns.size());
  for (size_t i = 0; i < s.columns.size(); ++i) {
    if (i) row += ',';
    // A column that was not set gives an empty cell, the same text as one set to "".
    if (s.cellSet[i]) appendCell(row, s.cells[i]);
  }
  // One empty cell alone would be a blank line, which CSV readers skip: it is quoted.
  if (row.empty()) row = "\"\"";
  row += "\r\n";
  if (!s.file.append(row.data(), row.size(), reason))
    fail("row " + std::to_string(s.rows + 1) + " could not be written to \"" + s.csvPath + "\": " + reason +
         "; the " + std::to_string(s.rows) + " rows before it are intact");
  ++s.rows;
  // Emptied so that a value forgotten in the next row shows as an empty cell and not as this row's
  // value.
  for (size_t i = 0; i < s.columns.size(); ++i) {
    s.cells[i].clear();
    s.cellSet[i] = false;
  }
  // The row is in the file and counted by now, hence no + 1 in the message. Calling commit() again
  // after this error would add a further row of empty cells.
  if (s.durable && !s.file.sync(reason))
    fail("row " + std::to_string(s.rows) + " of \"" + s.csvPath + "\" could not be synced: " + reason);
}

namespace {
// Adds or replaces a meta key and writes the record at once.
void putMeta(DataFile::State& s, const std::string& key, DataFile::State::MetaValue value) {
  // Unlike set() and commit(), this does not wait for the process to end: a file closed from
  // elsewhere fails at once.
  std::lock_guard<std::mutex> guard(s.lock);
  if (!s.open) fail("setMeta(" + quoted(key) + ") after \"" + s.csvPath + "\" was closed");
  if (key == "options") fail("the meta key \"options\" is the framework's: it holds the program's declared options");
  bool found = false;
  for (auto& kv : s.meta) {
    if (kv.first == key) {
      kv.second = std::move(value);
      found = true;
      break;
    }
  }
  if (!found) s.meta.emplace_back(key, std::move(value));
  // When this write fails the value stays in s.meta, so the next write of the record includes it.
  const std::string error = SessionRecord::write(s);
  if (!error.empty()) fail(error);
}

DataFile::State::MetaValue metaText(std::string text) {
  DataFile::State::MetaValue v;
  v.text = std::move(text);
  return v;
}
}  // namespace

void DataFile::setMeta(const std::string& key, const std::string& value) { putMeta(*state_, key, metaText(value)); }
// Serves string literals, which would otherwise be taken as bool; null is stored as an empty text.
void DataFile::setMeta(const std::string& key, const char* value) {
  putMeta(*state_, key, metaText(value ? value : ""));
}
void DataFile::setMeta(const std::string& key, double value) {
  // JSON has no number for nan or infinity, so these are stored as text.
  if (!std::isfinite(value)) return putMeta(*state_, key, metaText(numberText(value)));
  State::MetaValue v;
  v.kind = State::MetaValue::NUMBER;
  v.number = value;
  putMeta(*state_, key, v);
}
// int and long take the long long path, so that whole numbers share one kind in the record.
void DataFile::setMeta(const std::string& key, int value) { setMeta(key, static_cast<long long>(value)); }
void DataFile::setMeta(const std::string& key, long value) { setMeta(key, static_cast<long long>(value)); }
void DataFile::setMeta(const std::string& key, long long value) {
  State::MetaValue v;
  v.kind = State::MetaValue::INTEGER;
  v.integer = value;
  putMeta(*state_, key, v);
}
void DataFile::setMeta(const std::string& key, bool value) {
  State::MetaValue v;
  v.kind = State::MetaValue::BOOL;
  v.flag = value;
  putMeta(*state_, key, v);
}

void DataFile::addSeed(uint32_t seed) {
  State& s = *state_;
  std::lock_guard<std::mutex> guard(s.lock);
  if (!s.open) fail("addSeed after \"" + s.csvPath + "\" was closed");
  // Seeds are kept in the order given, repeats included.
  s.seeds.push_back(seed);
  const std::string error = SessionRecord::write(s);
  if (!error.empty()) fail(error);
}

// Widens the table while it has no rows, by emptying the file and writing a longer header. Names
// that exist already are skipped: with column a, adding b, b, a gives a, b.
void DataFile::addColumns(const std::vector<std::string>& columns) {
  State& s = *state_;
  std::lock_guard<std::mutex> guard(s.lock);
  if (!s.open) fail("addColumns after \"" + s.csvPath + "\" was closed");
  // Works on a copy, so a refused name leaves the declared columns as they are.
  std::vector<std::string> wider = s.columns;
  for (const std::string& c : columns) {
    if (c.empty()) fail("a column added to \"" + s.csvPath + "\" has an empty name");
    bool there = false;
    for (const std::string& old : wider) there = there || old == c;
    if (!there) wider.push_back(c);
  }
  // With nothing new to add the call is allowed even after rows were written.
  if (wider.size() == s.columns.size()) return;
  if (s.rows > 0)
    fail("the column " + quoted(wider[s.columns.size()]) + " cannot be added to \"" + s.csvPath + "\": " +
         std::to_string(s.rows) + " rows are written already");
  const std::string header = headerOf(wider);
  std::string reason;
  // The steps run in this order and stop at the first failure; the columns in memory change after
  // all three have succeeded.
  if (!s.file.empty(reason) || !s.file.append(header.data(), header.size(), reason) || !s.file.sync(reason))
    fail("cannot write the header of \"" + s.csvPath + "\" again: " + reason);
  s.columns = wider;
  // New columns stand at the end, so values already set for the coming row keep their index.
  s.cells.resize(wider.size());
  s.cellSet.resize(wider.size(), false);
  const std::string error = SessionRecord::write(s);
  if (!error.empty()) fail(error);
}

// Returns a copy, since addColumns() may change the list once the lock is released.
std::vector<std::string> DataFile::columns() const {
  std::lock_guard<std::mutex> guard(state_->lock);
  return state_->columns;
}

// Takes effect from the next commit(); rows written before are not synced here.
void DataFile::setDurable(bool durable) {
  std::lock_guard<std::mutex> guard(state_->lock);
  state_->durable = durable;
}

const char* DataFile::endingText(Ending ending) {
  switch (ending) {
    case ENDING_COMPLETED: return "completed";
    case ENDING_ESCAPE: return "escape";
    case ENDING_ERROR: return "error";
    case ENDING_SIGNAL: return "signal";
  }
  // Reached by a number cast to Ending that is none of the four.
  fail("the ending " + std::to_string(static_cast<int>(ending)) + " is not one of DataFile's endings");
}

void DataFile::close() { close("completed"); }

void DataFile::close(const std::string& ending) {
  // Checked before the lock is taken, so a wrong text throws and leaves the file open.
  if (ending != "completed" && ending != "escape" && ending != "error" && ending != "signal")
    fail("the ending " + quoted(ending) + " is not one of \"completed\", \"escape\", \"error\", \"signal\"");
  std::string error;
  {
    std::lock_guard<std::mutex> guard(state_->lock);
    // A second close() is no error, and the ending given first stays in the record.
    if (!state_->open) return;
    error = state_->finish(ending);
  }
  OpenDataFiles::remove(state_.get());
  // Thrown last: the file is closed and off the list of open files even when its closing reports a
  // failure.
  if (!error.empty()) fail(error);
}

bool DataFile::isOpen() const {
  std::lock_guard<std::mutex> guard(state_->lock);
  return state_->open;
}

// The three paths are set in the constructor and not changed afterwards, so they are returned
// without the lock.
const std::string& DataFile::path() const { return state_->csvPath; }
const std::string& DataFile::metadataPath() const { return state_->jsonPath; }
const std::string& DataFile::frameLogPath() const { return state_->framesPath; }

long DataFile::rows() const {
  std::lock_guard<std::mutex> guard(state_->lock);
  return state_->rows;
}

double DataFile::ms(Clock t) const {
  const Clock o = state_->opened;
  // Subtracts the earlier time from the later and puts the sign on afterwards: a moment 5 ms
  // before the opening gives -5.
  return t >= o ? (t - o).toMilliseconds() : -(o - t).toMilliseconds();
}

Clock DataFile::openTime() const { return state_->opened; }

}  // namespace Oculomata
