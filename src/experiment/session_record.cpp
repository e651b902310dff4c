// The JSON record beside a data file.
#include <charconv>
#include <chrono>
#include <ctime>
#include <nlohmann/json.hpp>

#include "process/build_info.h"
#include "process/options.h"
#include "canvas/display.h"
#include "console/console.h"
#include "experiment/data_file_state.h"
#include "platform/canvas_properties.h"
#include "platform/row_file.h"

namespace Oculomata {
namespace SessionRecord {

namespace {
// A label that occurs twice keeps its last value, and an empty list gives an empty object rather
// than null.
nlohmann::json variablesJson(const std::vector<std::pair<std::string, double>>& vars) {
  nlohmann::json j = nlohmann::json::object();
  for (const auto& [label, value] : vars) j[label] = value;
  return j;
}

// Subtracts the earlier reading from the later one whichever way round they come, then restores
// the sign: a file opened 5 ms before the canvas gives -5.
double signedMs(Clock later, Clock earlier) {
  return later >= earlier ? (later - earlier).toMilliseconds() : -(earlier - later).toMilliseconds();
}
}  // namespace

std::string isoNow() {
  using namespace std::chrono;
  // Seconds and milliseconds both come from this one reading; two readings could fall on either
  // side of a second and disagree.
  const auto now = system_clock::now();
  const std::time_t t = system_clock::to_time_t(now);
  const long ms = static_cast<long>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
  std::tm tm{};
#ifdef _WIN32
  // gmtime_s takes the result first and gmtime_r takes it last. Both give UTC, which the Z at the
  // end of the text states.
  gmtime_s(&tm, &t);
#else
  gmtime_r(&t, &tm);
#endif
  char buf[40];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
  char out[48];
  std::snprintf(out, sizeof out, "%s.%03ldZ", buf, ms);
  return out;
}

std::vector<std::pair<std::string, double>> consoleVariables() { return VariableMonitor_Console::values(); }

// Without a created canvas the Screen goes back as constructed, and write() then records null for
// the display and for the offset.
DataFile::State::Screen screen(Clock opened) {
  DataFile::State::Screen s;
  Canvas* c = Display::target();
  if (!c || !c->isCreated()) return s;
  s.present = true;
  s.width = c->getWidth();
  s.height = c->getHeight();
  s.depth = c->getColorDepth();
  s.refreshRate = c->getRefreshRate();
  s.virtualRetrace = c->platform() && c->platform()->usesVirtualRetrace();
  // Positive when the data file was opened after the canvas, negative when before.
  s.openedInFrameLogMs = signedMs(opened, c->openTime());
  return s;
}

// Builds the whole record in memory, writes it to a temporary file and then puts that in place of
// the JSON file. Returns an empty string on success, or a message when a file operation fails.
std::string write(DataFile::State& s) {
  nlohmann::json j;
  j["participant"] = s.participant;
  j["session"] = s.session;
  j["program"] = s.program;
  j["arguments"] = s.arguments;
  j["library"] = {{"name", "Oculomata"}, {"version", version()}, {"commit", buildCommit()}};
  j["start"] = s.startTime;
  // The end is null as long as no end time has been set.
  j["end"] = s.endTime.empty() ? nlohmann::json() : nlohmann::json(s.endTime);
  j["ending"] = s.ending;
  j["rows"] = s.rows;
  j["columns"] = s.columns;
  j["durable"] = s.durable;
  j["host"] = hostName();
  j["os"] = operatingSystem();
  if (s.screen.present) {
    j["display"] = {{"width", s.screen.width},
                    {"height", s.screen.height},
                    {"depth", s.screen.depth},
                    {"refresh_rate", s.screen.refreshRate},
                    {"virtual_retrace", s.screen.virtualRetrace}};
    j["opened_in_frame_log_ms"] = s.screen.openedInFrameLogMs;
  } else {
    j["display"] = nullptr;
    j["opened_in_frame_log_ms"] = nullptr;
  }
  j["seeds"] = s.seeds;
  // Closing variables that were not read are null, which keeps them apart from an empty object,
  // read but with no variables.
  j["variables"] = {{"opening", variablesJson(s.variablesAtOpening)},
                    {"closing", s.closingVariablesRead ? variablesJson(s.variablesAtClosing) : nlohmann::json()}};
  nlohmann::json meta = nlohmann::json::object();
  for (const auto& [k, v] : s.meta) {
    switch (v.kind) {
      case DataFile::State::MetaValue::TEXT: meta[k] = v.text; break;
      case DataFile::State::MetaValue::NUMBER: meta[k] = v.number; break;
      case DataFile::State::MetaValue::INTEGER: meta[k] = v.integer; break;
      case DataFile::State::MetaValue::BOOL: meta[k] = v.flag; break;
    }
  }
  // The program's declared options and participant fields, as the command line gave them.
  nlohmann::json options = nlohmann::json::object(), fields = nlohmann::json::object();
  for (const DeclaredValue& d : declaredValues()) {
    nlohmann::json value = d.value;
    // An option without a value becomes null, so it differs from one given an empty text.
    if (!d.hasValue) {
      value = nullptr;
    } else if (d.type == Option::INT) {
      // stoll throws on text that does not start with a number, so an INT value must hold integer
      // text.
      value = std::stoll(d.value);
    } else if (d.type == Option::DOUBLE) {
      double x = 0;  // the text is to_chars's, read whatever the locale
      std::from_chars(d.value.data(), d.value.data() + d.value.size(), x);
      value = x;
    } else if (d.type == Option::BOOL) {
      value = d.value == "true";
    }
    (d.participantField ? fields : options)[d.name] = value;
  }
  if (!options.empty()) meta["options"] = options;
  j["meta"] = meta;
  j["participant_fields"] = fields;
  // Without a separator find_last_of gives npos, and npos + 1 wraps to 0, so the whole name is
  // kept; "data/s1.csv" gives "s1.csv".
  const auto fileName = [](const std::string& p) { return p.substr(p.find_last_of("/\\") + 1); };
  j["files"] = {{"csv", fileName(s.csvPath)},
                {"frame_log", s.frameLogSaved ? nlohmann::json(fileName(s.framesPath)) : nlohmann::json()}};
  if (!s.frameLogError.empty()) j["frame_log_error"] = s.frameLogError;

  // Invalid UTF-8 in a text (a meta value) is replaced rather than refused.
  const std::string text = j.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  std::string reason;
  std::string temp;
  APIRowFile file;
  // Tries the suffixes .tmp, .tmp1 and so on up to .tmp20. Only FAILED ends the search early;
  // other results short of CREATED move on to the next name.
  for (int attempt = 0;; ++attempt) {
    temp = s.jsonPath + ".tmp" + (attempt ? std::to_string(attempt) : "");
    const APIRowFile::Creation c = file.create(temp, reason);
    if (c == APIRowFile::CREATED) break;
    if (c == APIRowFile::FAILED || attempt == 20) return "cannot create \"" + temp + "\": " + reason;
  }
  bool ok = file.append(text.data(), text.size(), reason) && file.sync(reason);
  // close() stands before ok so that it runs even when the append or sync failed; the other order
  // would skip it and leave the file open.
  ok = file.close(reason) && ok;
  // The replacement comes only after the text is synced and closed, so a failed write leaves an
  // earlier record as it was.
  if (!ok || !APIRowFile::replace(temp, s.jsonPath, reason)) {
    APIRowFile::remove(temp);
    return "cannot write \"" + s.jsonPath + "\": " + reason;
  }
  // Makes the folder's changed entry durable too, so it has to follow the replacement. Its outcome
  // does not affect the result.
  APIRowFile::syncFolder(s.folder);
  return "";
}

}  // namespace SessionRecord
}  // namespace Oculomata
