// Markers: the outputs open, the markers waiting for the next flip, and the hook that sends
// them once the flip's onset is known.
#include "markers/markers.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "canvas/canvas.h"
#include "canvas/flip_hooks.h"
#include "core/exception.h"
#include "experiment/data_file_state.h"
#include "experiment/number_text.h"
#include "markers/device_outputs.h"
#include "markers/marker_output.h"
#include "platform/ending.h"

namespace Oculomata {

namespace {
struct Registry {
  // Guards senders and events against an ending on another thread.
  std::mutex lock;
  // The open outputs, LSL outlets first (they number the markers the events files record).
  std::vector<MarkerSender*> senders;
  // The events files' output, made when a marker first meets an open data file.
  MarkerSender* events = nullptr;
  // Main thread only: the markers attached to the next flip, and the open data files.
  std::vector<Marker> pending;
  std::vector<std::shared_ptr<DataFile::State>> files;
  std::atomic<long> dropped{0}, failed{0};
  // Dropped and failed counts of closed outputs.
  bool hooked = false;
};
Registry& registry() {
  static Registry* r = new Registry;  // never destroyed: endings may run during exit
  return *r;
}

// Stops a sender; one whose thread did not end in time is left to the process's end.
void retire(MarkerSender* s, double timeoutMs) {
  if (s->stop(timeoutMs)) delete s;
}

// Writes what is queued and closes every output; bounded by about timeoutMs an output.
void closeAll(double timeoutMs) {
  Registry& r = registry();
  std::vector<MarkerSender*> senders;
  MarkerSender* events = nullptr;
  {
    std::lock_guard<std::mutex> guard(r.lock);
    senders.swap(r.senders);
    std::swap(events, r.events);
  }
  for (MarkerSender* s : senders) retire(s, timeoutMs);
  if (events) retire(events, timeoutMs);
}

// A program that ends through exit(): the outputs write what was queued.
void closeAtExit() { closeAll(1000); }

// Any ending: what was queued is written (the events files' rows are data), within about a
// second in all; the process ends after.
void flushAtEnding(const char*) {
  Registry& r = registry();
  std::unique_lock<std::mutex> guard(r.lock, std::defer_lock);
  for (int i = 0; i < 100 && !guard.try_lock(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  if (!guard.owns_lock()) return;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  auto left = [&] {
    const double ms = std::chrono::duration<double, std::milli>(until - std::chrono::steady_clock::now()).count();
    return ms > 0 ? ms : 0.0;
  };
  for (MarkerSender* s : r.senders) s->flush(left());
  if (r.events) r.events->flush(left());
}

void registerEndings() {
  static const bool registered = [] {
    std::atexit(closeAtExit);
    Ending::atEnding(flushAtEnding, Ending::DATA);
    return true;
  }();
  (void)registered;
}

void noteDropped(long total) { MarkerRecord::note("markers_dropped", std::to_string(total)); }

// Sends m to every output, and to the events file of every open data file.
void dispatch(Marker& m) {
  Registry& r = registry();
  std::lock_guard<std::mutex> guard(r.lock);
  long drops = 0;
  for (MarkerSender* s : r.senders)
    if (!s->push(m)) ++drops;
  OpenDataFiles::list(r.files);
  if (!r.files.empty()) {
    if (!r.events) r.events = new MarkerSender(makeEventsOutput(), MarkerOutputs::kQueueLength);
    for (const auto& f : r.files) {
      m.file = f;
      if (!r.events->push(m)) ++drops;
    }
    m.file.reset();
    r.files.clear();
  }
  if (drops) noteDropped(r.dropped += drops);
}

// After every flip: the markers attached to it go out, stamped with its onset.
void afterFlip(Canvas& canvas) {
  Registry& r = registry();
  if (r.pending.empty()) return;
  const Clock onset = canvas.lastFlipTime();
  // The periods this flip holds its frame (one for flip(0) and flip(1)).
  const double duration = (canvas.nextOnsetDue() - onset).toMilliseconds() / 1000.0;
  for (Marker& m : r.pending) {
    m.onset = onset;
    m.duration = duration;
    dispatch(m);
  }
  r.pending.clear();
}

// Throws when code does not fit a byte and a byte output is open.
void checkCode(int code) {
  if (code >= 0 && code <= 255) return;
  Registry& r = registry();
  std::lock_guard<std::mutex> guard(r.lock);
  for (MarkerSender* s : r.senders)
    if (s->output().byteCodes())
      throw Exception(typeid(Markers), "MARKER ERROR",
                      "The code " + std::to_string(code) + " is outside 0 to 255, the codes the " +
                          s->output().name() + " carries.");
}

[[noreturn]] void openingError(const std::string& device, const std::string& reason) {
  throw Exception(typeid(Markers), "MARKER ERROR", "Cannot open the " + device + ": " + reason + ".");
}

// Whether text may name an LSL stream: not empty, no quotes (a query quotes values in
// them), no control characters.
bool validStreamText(const std::string& text, std::string& reason) {
  if (text.empty()) {
    reason = "it is empty";
    return false;
  }
  if (text.size() > 200) {
    reason = "it is longer than 200 bytes";
    return false;
  }
  for (unsigned char c : text) {
    if (c == '\'' || c == '"') {
      reason = "it holds a quote, which LSL's queries cannot carry";
      return false;
    }
    if (c < 0x20 || c == 0x7f) {
      reason = "it holds a control character";
      return false;
    }
  }
  return true;
}
}  // namespace

namespace MarkerOutputs {
void add(std::unique_ptr<MarkerOutput> output, size_t capacity) {
  registerEndings();
  Registry& r = registry();
  const bool first = output->numbers();
  auto* s = new MarkerSender(std::move(output), capacity);
  std::lock_guard<std::mutex> guard(r.lock);
  if (first) {
    // After the outlets opened before it, ahead of every other output.
    size_t i = 0;
    while (i < r.senders.size() && r.senders[i]->output().numbers()) ++i;
    r.senders.insert(r.senders.begin() + static_cast<long>(i), s);
  } else {
    r.senders.push_back(s);
  }
}
}  // namespace MarkerOutputs

namespace MarkerRecord {
void note(const std::string& key, const std::string& value) {
  std::vector<std::shared_ptr<DataFile::State>> files;
  OpenDataFiles::list(files);
  for (const auto& f : files) {
    std::lock_guard<std::mutex> guard(f->lock);
    bool found = false;
    for (auto& kv : f->meta)
      if (kv.first == key) {
        kv.second = value;
        found = true;
      }
    if (!found) f->meta.emplace_back(key, value);
  }
}

void failure(const std::string& output, const std::string& reason, bool say) {
  const long total = ++registry().failed;
  if (say) std::fprintf(stderr, "Oculomata [MARKER ERROR] Writing to the %s failed: %s.\n", output.c_str(), reason.c_str());
  note("markers_failed", std::to_string(total));
}
}  // namespace MarkerRecord

void Markers::onFlip(int code, const std::string& label) {
  checkCode(code);
  Registry& r = registry();
  if (!r.hooked) {
    FlipHooks::add(FlipHooks::AFTER_FLIP, afterFlip);
    r.hooked = true;
  }
  registerEndings();
  Marker m;
  m.code = code;
  m.label = label;
  r.pending.push_back(std::move(m));
}

void Markers::send(int code, const std::string& label) { send(code, label, Clock()); }

void Markers::send(int code, const std::string& label, Clock at) {
  checkCode(code);
  registerEndings();
  Marker m;
  m.code = code;
  m.label = label;
  m.onset = at;
  m.duration = 0;
  dispatch(m);
}

void Markers::openSerial(const std::string& path, int baud, double pulseMs) {
  const std::string device = "serial port " + path;
  if (!(pulseMs >= 0) || pulseMs > 10000) openingError(device, "the pulse of " + numberText(pulseMs) + " ms is not 0 to 10000 ms");
  std::string reason;
  auto out = openSerialOutput(path, baud, pulseMs, reason);
  if (!out) openingError(device, reason);
  MarkerOutputs::add(std::move(out), MarkerOutputs::kQueueLength);
}

void Markers::openParallel(const std::string& path, double pulseMs) {
  const std::string device = "parallel port " + path;
  if (!(pulseMs >= 0) || pulseMs > 10000) openingError(device, "the pulse of " + numberText(pulseMs) + " ms is not 0 to 10000 ms");
  std::string reason;
  auto out = openParallelOutput(path, pulseMs, reason);
  if (!out) openingError(device, reason);
  MarkerOutputs::add(std::move(out), MarkerOutputs::kQueueLength);
}

void Markers::openLsl(const std::string& name, const std::string& type, const std::string& sourceId, LslSamples samples) {
  const std::string device = "LSL outlet \"" + name + "\"";
  const std::string source = sourceId.empty() ? "oculomata-" + name : sourceId;
  std::string reason;
  if (!validStreamText(name, reason)) openingError(device, "its name is not one LSL can carry: " + reason);
  if (!validStreamText(type, reason)) openingError(device, "its type is not one LSL can carry: " + reason);
  if (!validStreamText(source, reason)) openingError(device, "its source id is not one LSL can carry: " + reason);
  if (samples != LSL_INT32 && samples != LSL_STRING) openingError(device, "its samples are neither int32 nor string");
  auto out = openLslOutput(name, type, source, samples == LSL_STRING, reason);
  if (!out) openingError(device, reason);
  MarkerOutputs::add(std::move(out), MarkerOutputs::kQueueLength);
}

void Markers::close() {
  registry().pending.clear();
  closeAll(1000);
}

bool Markers::flush(double timeoutMs) {
  Registry& r = registry();
  std::lock_guard<std::mutex> guard(r.lock);
  const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(static_cast<long long>(timeoutMs * 1000));
  auto left = [&] {
    const double ms = std::chrono::duration<double, std::milli>(until - std::chrono::steady_clock::now()).count();
    return ms > 0 ? ms : 0.0;
  };
  bool all = true;
  for (MarkerSender* s : r.senders) all = s->flush(left()) && all;
  if (r.events) all = r.events->flush(left()) && all;
  return all;
}

long Markers::dropped() { return registry().dropped; }
long Markers::failed() { return registry().failed; }

int Markers::outputs() {
  Registry& r = registry();
  std::lock_guard<std::mutex> guard(r.lock);
  return static_cast<int>(r.senders.size());
}

int Markers::pending() { return static_cast<int>(registry().pending.size()); }

}  // namespace Oculomata
