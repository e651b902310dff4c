// The BIDS events files: `<stem>_events.tsv` beside each open data file, one row a marker,
// appended in one write as the data file's rows are, with its `<stem>_events.json` sidecar.
#include <cstdio>

#include <nlohmann/json.hpp>

#include "experiment/data_file_state.h"
#include "experiment/number_text.h"
#include "markers/device_outputs.h"
#include "platform/marker_devices.h"
#include "platform/row_file.h"
#include "process/build_info.h"

namespace Oculomata {

namespace {
// The columns stand in the order in which write() appends its cells and sidecarText() describes
// them, so a column added or moved here has to change in both.
const char kHeader[] = "onset\tduration\ttrial_type\tvalue\tsample\n";

// A file URI for an absolute path: the bytes outside RFC 3986's unreserved set (and '/')
// percent-encoded.
std::string fileUri(const std::string& path) {
  static const char hex[] = "0123456789ABCDEF";
  std::string uri = "file://";
  // Read as unsigned, a byte above 127 still gives a table index of 0 to 15: the two UTF-8 bytes
  // of "é", C3 A9, become "%C3%A9", and a space (0x20) becomes "%20".
  for (unsigned char c : path) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '.' || c == '_' || c == '~' || c == '/';
    if (plain) {
      uri += static_cast<char>(c);
    } else {
      uri += '%';
      uri += hex[c >> 4];
      uri += hex[c & 15];
    }
  }
  return uri;
}

std::string sidecarText() {
  // The ordered kind of JSON object keeps the keys as inserted, so the sidecar lists the columns
  // as the TSV header does.
  nlohmann::ordered_json j;
  j["onset"] = {{"LongName", "Onset"},
                {"Description", "When the marker's frame appeared (its flip's onset, as the frame log records it), "
                                "or when the marker was sent, from the opening of the data file."},
                {"Units", "s"}};
  j["duration"] = {{"LongName", "Duration"},
                   {"Description", "How long the marker's flip held its frame (the refresh periods asked of it); "
                                   "0 for a marker sent at once."},
                   {"Units", "s"}};
  j["trial_type"] = {{"LongName", "Label"}, {"Description", "The marker's label."}};
  j["value"] = {{"LongName", "Code"}, {"Description", "The marker's code, as the trigger outputs send it."}};
  j["sample"] = {{"LongName", "LSL sample"},
                 {"Description", "The marker's sample number in the stream of the first Lab Streaming Layer "
                                 "outlet open, counted from 0."}};
  nlohmann::ordered_json presentation;
  presentation["OperatingSystem"] = operatingSystem();
  presentation["SoftwareName"] = "Oculomata";
  presentation["SoftwareVersion"] = version();
  const std::string program = executablePath();
  if (!program.empty()) presentation["Code"] = fileUri(program);
  j["StimulusPresentation"] = presentation;
  return j.dump(2) + "\n";
}

// A TSV cell: tabs and line ends become spaces, an empty text "n/a".
std::string cell(const std::string& text) {
  if (text.empty()) return "n/a";
  std::string out = text;
  for (char& c : out)
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  return out;
}

// Writes text as a whole new file at path: a temporary file renamed into place.
bool writeWhole(const std::string& path, const std::string& text, std::string& reason) {
  // The temporary file stands beside its target, so the final step is a rename within one
  // directory. One left by an earlier run is removed first, as a create that finds the name taken
  // fails.
  const std::string temporary = path + ".tmp";
  APIRowFile::remove(temporary);
  APIRowFile f;
  if (f.create(temporary, reason) != APIRowFile::CREATED) {
    if (reason.empty()) reason = "a file of that name is there";
    return false;
  }
  // The order matters: the text is synced and the file closed before the rename, so the final name
  // does not come to stand for a half-written file. The first step that fails skips the rest and
  // leaves its reason.
  const bool ok = f.append(text.data(), text.size(), reason) && f.sync(reason) && f.close(reason) &&
                  APIRowFile::replace(temporary, path, reason);
  if (!ok) APIRowFile::remove(temporary);
  return ok;
}

// Keeps one File for each data file, opened by the first marker that names it, closed by idle()
// once the data file has closed, or by finish() at the end. The sender thread makes these calls,
// so files_ has no lock; the data file's state is shared with other threads and is read under its
// own lock.
class EventsOutput : public MarkerOutput {
public:
  std::string name() const override { return "events file"; }

  bool write(const Marker& m, std::string& reason) override {
    // The marker must carry a data file: open() locks its state without a null check.
    File* f = find(m.file.get());
    if (!f) f = open(m.file);
    // Tested before isOpen(), because a finished file is not open either and would be reported as
    // one that could not be opened, with no error to show.
    if (f->finished) {
      reason = "the events file " + f->path + " was closed with its data file before the marker came";
      return false;
    }
    if (!f->rows.isOpen()) {
      reason = "the events file " + f->path + " could not be opened: " + f->error;
      return false;
    }
    // Seconds since the data file opened: a marker 2500 ms after the opening gets the onset 2.5.
    const double onset = (m.onset - f->opened).toMilliseconds() / 1000.0;
    std::string row = numberText(onset);
    row += '\t';
    row += numberText(m.duration);
    row += '\t';
    row += cell(m.label);
    row += '\t';
    row += std::to_string(m.code);
    row += '\t';
    // Numbers count from 0, so 0 is a real sample; the default of -1 means no LSL outlet numbered
    // the marker.
    row += m.sample >= 0 ? std::to_string(m.sample) : std::string("n/a");
    row += '\n';
    if (!f->rows.append(row.data(), row.size(), reason)) {
      reason = f->path + ": " + reason;
      return false;
    }
    // The flag is copied out so that the sync below, which may wait on the disk, runs without
    // holding the data file's lock.
    bool durable;
    {
      std::lock_guard<std::mutex> guard(f->state->lock);
      durable = f->state->durable;
    }
    if (durable && !f->rows.sync(reason)) {
      reason = f->path + ": " + reason;
      return false;
    }
    return true;
  }

  // With nothing queued: the events files of the data files that closed are closed.
  void idle() override {
    for (auto& f : files_) {
      if (f->finished) continue;
      bool open;
      {
        std::lock_guard<std::mutex> guard(f->state->lock);
        open = f->state->open;
      }
      if (!open) {
        closeFile(*f);
        // The entry stays in files_ with this mark. If it were removed, a late marker would find
        // no entry and open() would try to create the same files again.
        f->finished = true;
      }
    }
  }

  void finish() override {
    for (auto& f : files_) closeFile(*f);
    files_.clear();
  }

private:
  struct File {
    // Sharing ownership keeps the state alive as long as the entry, so find() can compare
    // addresses: no newer state can take the same one.
    std::shared_ptr<DataFile::State> state;
    APIRowFile rows;
    std::string path, error;
    // The data file's opening time, copied once in open(): the zero of the onset column.
    Clock opened{0};
    // Closed once its data file was: a later marker for it fails.
    bool finished = false;
  };

  File* find(const DataFile::State* s) {
    for (auto& f : files_)
      if (f->state.get() == s) return f.get();
    return nullptr;
  }

  // Opens the events files of s: the sidecar, then the rows with their header. A failure
  // is kept with the file, so its later markers fail the same way.
  File* open(const std::shared_ptr<DataFile::State>& s) {
    // Held by pointer, so the address handed to write() stays good when files_ grows.
    auto f = std::make_unique<File>();
    f->state = s;
    std::string csv;
    {
      std::lock_guard<std::mutex> guard(s->lock);
      csv = s->csvPath;
      f->opened = s->opened;
    }
    // "run1.csv" gives the stem "run1", hence "run1_events.tsv". A path without that ending, or
    // one that is nothing but ".csv", is used whole.
    const std::string stem = csv.size() > 4 && csv.compare(csv.size() - 4, 4, ".csv") == 0 ? csv.substr(0, csv.size() - 4) : csv;
    f->path = stem + "_events.tsv";
    const std::string sidecar = stem + "_events.json";
    std::string why;
    if (!writeWhole(sidecar, sidecarText(), why)) {
      f->error = sidecar + ": " + why;
    } else if (f->rows.create(f->path, why) != APIRowFile::CREATED) {
      f->error = why.empty() ? std::string("a file of that name is there") : why;
      APIRowFile::remove(sidecar);
    } else if (!f->rows.append(kHeader, sizeof kHeader - 1, why)) {
      f->error = why;
      // The error was copied first because close() may write its own reason into the same string.
      f->rows.close(why);
      APIRowFile::remove(f->path);
      APIRowFile::remove(sidecar);
    } else {
      // The data file's record names the events file only once the header is written, and an
      // "events" entry already there is kept.
      std::lock_guard<std::mutex> guard(s->lock);
      bool found = false;
      for (auto& kv : s->meta)
        if (kv.first == "events") found = true;
      if (!found) s->meta.emplace_back("events", f->path);
    }
    // Reached on success and failure alike, so the caller gets an entry in either case and checks
    // rows.isOpen().
    files_.push_back(std::move(f));
    return files_.back().get();
  }

  // Files that never opened are passed over. A failure can only go to standard error, since no
  // marker is left for write() to refuse.
  static void closeFile(File& f) {
    std::string reason;
    if (f.rows.isOpen() && !(f.rows.sync(reason) && f.rows.close(reason)))
      std::fprintf(stderr, "Oculomata [MARKER ERROR] Closing the events file %s failed: %s.\n", f.path.c_str(), reason.c_str());
  }

  std::vector<std::unique_ptr<File>> files_;
};
}  // namespace

// Touches no file yet: the first marker of a data file opens its pair.
std::unique_ptr<MarkerOutput> makeEventsOutput() { return std::make_unique<EventsOutput>(); }

}  // namespace Oculomata
