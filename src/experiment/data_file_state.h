#pragma once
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
  std::mutex lock;
  APIRowFile file;
  bool open = false;
  bool durable = false;
  std::thread::id owner;  // the thread that opened it: the only one that reads the canvas
                          // and the console's variables for the record

  std::string name, csvPath, jsonPath, framesPath, folder;
  std::vector<std::string> columns;
  std::vector<std::string> cells;
  std::vector<bool> cellSet;
  long rows = 0;

  Clock opened;
  std::string startTime, endTime;  // ISO 8601, UTC
  std::string ending = "running";
  std::string participant, program;
  int session = 1;
  std::vector<std::string> arguments;
  std::vector<std::pair<std::string, std::string>> meta;
  std::vector<uint32_t> seeds;
  std::vector<std::pair<std::string, double>> variablesAtOpening, variablesAtClosing;
  bool closingVariablesRead = false;

  struct Screen {
    bool present = false;
    int width = 0, height = 0, depth = 0;
    double refreshRate = 0;
    bool virtualRetrace = false;
    double openedInFrameLogMs = 0;  // the file's opening on the frame log's clock
  } screen;
  bool frameLogSaved = false;
  bool endedElsewhere = false;  // closed by an ending on another thread: the process ends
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
}  // namespace OpenDataFiles

}  // namespace Oculomata
