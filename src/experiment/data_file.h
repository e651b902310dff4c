#pragma once
// A session's data file: a CSV file of declared columns written one committed row at a
// time, with a JSON record beside it that says what produced it and how the session ended.
//
// The files are `<working folder>/data/<name>_<participant>_s<session>_<YYYY-MM-DD_HHMMSS>`
// .csv and .json (the working folder is the user area once the framework has started); the
// time in the name is the local time of the opening, while the record's times are UTC. A
// stem that is taken gets "_2", "_3" ... so no file is ever overwritten; all three files are
// the owner's alone. commit() hands the whole row to the kernel in one write, so a killed
// program loses no committed row; a file whose name is gone (its folder deleted) fails the
// next commit. The record is written at opening (ending "running") and at closing, each time
// to a temporary file renamed over the old one; an opening that fails leaves no file behind.
// Closing also saves the default canvas's frame log beside them as `<stem>.frames.csv` when
// it is recording.
//
// Files still open when the program ends through exit() are closed then ("completed", or
// "error" while an exception unwinds); a terminating signal closes them as "signal", with a
// canvas open or not (platform/signal_endings.h).
//
// Threads: one thread uses a data file; the framework's ending paths may close it from
// another (each file has its own lock).
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/clock.h"

namespace Oculomata {

class DataFile {
public:
  // Opens a new data file with these columns (names unique and not empty); name is 1 to 64
  // ASCII letters, digits, '-' and '_'. Throws "DATA FILE ERROR" naming the fault.
  DataFile(const std::string& name, const std::vector<std::string>& columns);
  // Closes the file ("completed", or "error" while an exception unwinds); never throws: a
  // failure is said on standard error.
  ~DataFile();
  DataFile(const DataFile&) = delete;
  DataFile& operator=(const DataFile&) = delete;

  // Sets a cell of the row being built; an undeclared column, or a closed file, throws.
  DataFile& set(const std::string& column, double value);
  DataFile& set(const std::string& column, int value);
  DataFile& set(const std::string& column, long value);
  DataFile& set(const std::string& column, long long value);
  DataFile& set(const std::string& column, bool value);
  DataFile& set(const std::string& column, const std::string& value);
  DataFile& set(const std::string& column, const char* value);
  // Writes the row (cells not set are empty; a row of one empty cell is `""`, not a blank
  // line) with one write, and starts an empty one. A failed write throws, and the rows
  // written before stay intact; a file removed from the disk throws saying so.
  void commit();
  // Adds or replaces a key of the record's "meta" object: text as a JSON string, numbers as
  // JSON numbers (nan and the infinities, which JSON lacks, as the strings "nan", "inf",
  // "-inf"), bool as true or false. The record is rewritten at once (a temporary file renamed
  // over it, synced), so a program killed right after keeps the key; it costs a disk sync,
  // so set meta between trials, not while frames are timed. The key "options" is the
  // framework's (the program's declared options) and is refused. Throws when the file is
  // closed or the record cannot be written (the key is then kept for the next writing).
  void setMeta(const std::string& key, const std::string& value);
  void setMeta(const std::string& key, const char* value);
  void setMeta(const std::string& key, double value);
  void setMeta(const std::string& key, int value);
  void setMeta(const std::string& key, long value);
  void setMeta(const std::string& key, long long value);
  void setMeta(const std::string& key, bool value);
  // Notes a random seed the session used (a TrialSequence's, say) in the record's "seeds";
  // the record is rewritten at once, as by setMeta.
  void addSeed(uint32_t seed);
  // Adds columns after the declared ones while no row has been committed: the header is
  // written again (the file is emptied and rewritten, so a program killed in between leaves
  // a file with no header and no rows) and the record names them. Names already there are
  // skipped; an empty name, or any new one once a row is committed, throws.
  void addColumns(const std::vector<std::string>& columns);
  // The columns, in order.
  std::vector<std::string> columns() const;
  // Syncs each committed row to the disk (fdatasync) from now on, or not.
  void setDurable(bool durable);
  // Closes as "completed": syncs the rows, saves the frame log, writes the final record.
  // Throws when any of them fails (a file removed from the disk among them), after doing the
  // rest.
  void close();
  // How a session ended, as the record writes it ("completed", "escape", "error", "signal").
  enum Ending { ENDING_COMPLETED, ENDING_ESCAPE, ENDING_ERROR, ENDING_SIGNAL };
  // The record's text for an ending.
  static const char* endingText(Ending ending);
  // Closes recording how the session ended: "completed", "escape", "error" or "signal".
  void close(const std::string& ending);
  // The same, with the ending named by the enumeration.
  void close(Ending ending) { close(std::string(endingText(ending))); }
  // Whether the file is open: not yet closed, here or by the framework's ending.
  bool isOpen() const;

  // The CSV file's absolute path; the record and the frame log share its stem.
  const std::string& path() const;
  // The JSON record's absolute path.
  const std::string& metadataPath() const;
  // The frame log's absolute path (the file exists only once it has been saved).
  const std::string& frameLogPath() const;
  // Rows committed so far.
  long rows() const;
  // Milliseconds from the file's opening to t (negative before it), on the clock of frame
  // onsets and input events.
  double ms(Clock t) const;
  // When the file was opened.
  Clock openTime() const;

  // Work that another room adds to every data file's closing, for a file of its own beside
  // the rows (the sound room's `<stem>.sounds.csv`): called after the frame log is saved
  // and before the final record is written, with the stem the files share, the time the
  // file opened, and the record's "meta" keys to add to or replace. It returns the failure's
  // text, or "". It may run on the thread of an ending, while the main thread is anywhere,
  // so it bounds its waits. Each work once; a handful in all.
  using ClosingWork = std::string (*)(const std::string& stem, Clock opened,
                                      std::vector<std::pair<std::string, std::string>>& meta);
  static void atClosing(ClosingWork work);

  struct State;  // the file's state, shared with the framework's ending paths

private:
  std::shared_ptr<State> state_;
  int uncaught_;  // exceptions unwinding when the file opened
};

}  // namespace Oculomata
