#pragma once
// Private to the library: not installed, not part of <oculomata.h>.
// The state of one data file, shared by DataFile, its record writer and the ending paths.
// Every field is guarded by lock.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "experiment/data_file.h"
#include "platform/row_file.h"

namespace Oculomata {

struct DataFile::State {
  // Guards every field.
  std::mutex lock;
  // The CSV file the rows are appended to.
  APIRowFile file;
  // Whether the file is open: set once the opening record is written, cleared when it closes.
  bool open = false;
  // Whether each committed row is synced to the disk (setDurable).
  bool durable = false;
  // The thread that opened it: the only one that reads the canvas and the console's
  // variables for the record.
  std::thread::id owner;

  // The name given, the paths of the CSV file, its JSON record and its frame log, and the data folder.
  std::string name, csvPath, jsonPath, framesPath, folder;
  // The declared column names, in order.
  std::vector<std::string> columns;
  // The cells of the row being built, one per column.
  std::vector<std::string> cells;
  // Which cells of the row being built have been set.
  std::vector<bool> cellSet;
  // Rows committed so far.
  long rows = 0;

  // When the file was opened.
  Clock opened;
  // When the file was opened and closed, ISO 8601 in UTC (endTime is empty until it closes).
  std::string startTime, endTime;
  // How the session ended: "running" while open, then "completed", "escape", "error" or "signal".
  std::string ending = "running";
  // The participant's ID and the program's name, from the command line.
  std::string participant, program;
  // The session number, from the command line.
  int session = 1;
  // The arguments main() received.
  std::vector<std::string> arguments;
  // A value of the record's "meta" object, as JSON is to write it.
  struct MetaValue {
    // A string, a number (finite), a whole number or a bool.
    enum Kind { TEXT, NUMBER, INTEGER, BOOL } kind = TEXT;
    // The text of a TEXT.
    std::string text;
    // The value of a NUMBER.
    double number = 0;
    // The value of an INTEGER.
    long long integer = 0;
    // The value of a BOOL.
    bool flag = false;
    // An empty TEXT.
    MetaValue() = default;
    // A TEXT: what the framework's own closing steps and outputs note.
    MetaValue(std::string t) : text(std::move(t)) {}
  };
  // The keys and values of the record's "meta" object, in the order first set.
  std::vector<std::pair<std::string, MetaValue>> meta;
  // The random seeds noted with addSeed(), in order.
  std::vector<uint32_t> seeds;
  // The console's registered variables, by label, with their values at opening.
  std::vector<std::pair<std::string, double>> variablesAtOpening, variablesAtClosing;  // the same at closing
  // Whether variablesAtClosing was read (only the opening thread reads it, when it closes).
  bool closingVariablesRead = false;

  // What the default canvas was, for the record.
  struct Screen {
    // Whether a created canvas was there to describe (the other fields are zero when not).
    bool present = false;
    // Its size in pixels and its colour depth.
    int width = 0, height = 0, depth = 0;
    // Its refresh rate.
    double refreshRate = 0;
    // Whether its swaps are paced by the platform's virtual retrace clock, not the display.
    bool virtualRetrace = false;
    // The file's opening on the frame log's clock.
    double openedInFrameLogMs = 0;
  } screen;  // the canvas at opening, replaced by the one at closing when the opening thread closes
  // Whether the frame log was saved beside the rows.
  bool frameLogSaved = false;
  // Closed by an ending on another thread: the process ends.
  bool endedElsewhere = false;
  // Why saving the frame log failed, or empty.
  std::string frameLogError;

  // Finishes the file with lock held: syncs and closes the CSV, saves the frame log (when
  // the canvas records), writes the final record. Returns the first failure's text, or "".
  std::string finish(const std::string& how);
};

namespace SessionRecord {
// Writes the JSON record of s to its path (temporary file, then rename). Lock held. Returns
// the failure's text, or "".
std::string write(DataFile::State& s);
// The present time, ISO 8601 in UTC with milliseconds ("2026-12-18T04:30:00.123Z").
std::string isoNow();
// The console's registered variables, by label, with their values now. Main thread only.
std::vector<std::pair<std::string, double>> consoleVariables();
// What the default canvas is now, the file's opening put on its frame log's clock.
DataFile::State::Screen screen(Clock opened);
}  // namespace SessionRecord

namespace OpenDataFiles {
void add(const std::shared_ptr<DataFile::State>& s);
void remove(const DataFile::State* s);
// The files open now, in the order they opened, into out (its room kept; any thread).
void list(std::vector<std::shared_ptr<DataFile::State>>& out);
// Closes every open data file this process opened, recording ending; failures are said on
// standard error. For the program's own end of the session (endSession), on its main thread.
void closeEvery(const char* ending);
}  // namespace OpenDataFiles

namespace SessionEnding {
// Closes every open data file, recording ending ("escape", "error", "signal"). Registered
// with the program's endings when the first file opens; any thread, before the process ends.
void closeDataFiles(const char* ending) noexcept;
}  // namespace SessionEnding

}  // namespace Oculomata
