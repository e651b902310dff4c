// The stream, the mixer and the record of onsets.
#include "sound/audio.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "canvas/canvas.h"
#include "canvas/flip_hooks.h"
#include "core/exception.h"
#include "experiment/data_file.h"
#include "platform/audio_device.h"
#include "platform/ending.h"
#include "platform/row_file.h"
#include "sound/mixer.h"

namespace Oculomata {

namespace {

constexpr const char* kTitle = "SOUND ERROR";

[[noreturn]] void fail(const std::string& message) { throw Exception(typeid(Audio), kTitle, message); }

struct State {
  std::mutex lock;            // the voices, the log, the facts below
  std::mutex device;          // open and close of the stream; taken before lock, never inside it
  std::vector<SoundVoice*> voices;
  std::vector<Audio::Record> log;
  APIAudioDevice::Facts facts;
  bool open = false;          // a stream is open (lost or not)
  bool everOpened = false;
  // Atomic so that throwIfLost() can test it without the lock; the reason is read under the lock.
  std::atomic<bool> lost{false};
  std::string lostReason;
  // Preset by Audio::open() from the device's facts, then overwritten by render() at each block,
  // as are the three below.
  int period = 0;             // frames of the last block
  int latencyFrames = 0;
  double driftPpm = 0;
  long xruns = 0;
};
State& state() {
  static State* s = new State;  // never destroyed: endings and exit may use it at any time
  return *s;
}

// Tries for about a second (200 times 5 ms) and then gives up, so an ending cannot hang on a lock
// that is not released. The guard must come in unlocked, made with std::defer_lock.
template <class Lock>
bool lockBounded(Lock& guard) {
  for (int i = 0; i < 200 && !guard.try_lock(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  return guard.owns_lock();
}

// Mixes one voice into the block from frame `from`; false when it has ended.
bool mix(SoundVoice& v, float* const* out, int channels, int frames, int from) {
  const float* s = v.samples->data();
  const int vc = v.channels;
  const float gain = v.volume;
  for (int i = from; i < frames; ++i) {
    // The end is tested before each frame, so a loop wraps inside a block without a gap. loopsLeft
    // 0 ends the voice, a positive count goes down (2 gives three passes), and a negative one
    // repeats without end. A voice that ends exactly with the block is found finished in the next
    // one.
    if (v.position >= v.frames) {
      if (v.loopsLeft == 0) return false;
      if (v.loopsLeft > 0) --v.loopsLeft;
      v.position = 0;
    }
    const float* frame = s + static_cast<size_t>(v.position) * vc;
    for (int c = 0; c < channels; ++c) {
      // A mono sound goes to each output channel. Otherwise channel c feeds output c; outputs the
      // sound has no channel for get nothing from it, and its surplus channels are dropped.
      const int sc = vc == 1 ? 0 : c;
      if (sc < vc) out[c][i] += gain * frame[sc];
    }
    ++v.position;
  }
  return true;
}

// The callback that fills one block: silence first, because mix() adds to what is there, then each
// due voice, then the limit. It holds the state lock while mixing, so code that keeps that lock
// for long delays the sound.
void render(void*, float* const* out, int channels, const AudioBlock& block) {
  State& st = state();
  const int n = block.frames;
  for (int c = 0; c < channels; ++c) std::fill(out[c], out[c] + n, 0.0f);
  std::lock_guard<std::mutex> guard(st.lock);
  st.period = n;
  st.latencyFrames = block.latencyFrames;
  st.driftPpm = block.driftPpm;
  st.xruns = block.xruns;
  for (SoundVoice* v : st.voices) {
    int from = 0;
    if (v->state == SoundVoice::SCHEDULED) {
      if (!v->asap) {
        // The sample of this block whose output time is nearest the time asked for.
        const double x = (v->requestNs - block.firstOutNs) / block.nsPerFrame;
        // With n = 480, an x of 479.5 or more is nearer to the next block and waits for it, where
        // it becomes -0.5 and starts at frame 0. So the rounded frame stays below n.
        if (x >= n - 0.5) continue;
        // A time already past starts at frame 0; the delay then shows in the log as a positive
        // difference.
        from = x <= 0 ? 0 : static_cast<int>(std::lround(x));
      }
      v->state = SoundVoice::PLAYING;
      // These two marks make collectLocked() write one record for this start, even if the voice
      // has ended by then.
      v->started = true;
      v->logged = false;
      // The computed output time of the first frame: from = 4 at 20000 ns per frame is 80000 ns
      // after the start of the block.
      v->onsetNs = block.firstOutNs + from * block.nsPerFrame;
      v->position = 0;
      v->loopsLeft = v->loops;
    } else if (v->state != SoundVoice::PLAYING) {
      continue;
    }
    if (!mix(*v, out, channels, n, from)) v->state = SoundVoice::IDLE;
  }
  // Voices are summed, so two at 0.8 reach 1.6 and are cut to 1.0 here.
  for (int c = 0; c < channels; ++c)
    for (int i = 0; i < n; ++i) out[c][i] = std::clamp(out[c][i], -1.0f, 1.0f);
}

// Leaves open set: a lost stream still counts as open until Audio::open() or Audio::close() clears
// both flags.
void lost(void*, const char* reason) {
  State& st = state();
  std::lock_guard<std::mutex> guard(st.lock);
  st.lostReason = reason;
  st.lost = true;
}

const char* howText(SoundVoice::How how) {
  switch (how) {
    case SoundVoice::AT: return "at";
    case SoundVoice::FLIP: return "flip";
    default: return "play";
  }
}

// The caller must hold the state lock, which is not recursive. A voice whose flip is not over is
// passed by, because afterFlip() will still correct its requested time; with all set it is logged
// with the time it has.
void collectLocked(bool all) {
  for (SoundVoice* v : state().voices) {
    if (!v->started || v->logged || (v->awaitingFlip && !all)) continue;
    Audio::Record r;
    r.sound = v->name;
    r.how = howText(v->how);
    r.requested = Clock(static_cast<uint64_t>(std::llround(v->requestNs)));
    r.onset = Clock(static_cast<uint64_t>(std::llround(v->onsetNs)));
    r.differenceMs = (v->onsetNs - v->requestNs) / 1e6;
    state().log.push_back(std::move(r));
    v->logged = true;
  }
}

// Flips: a sound to start on the next flip is aimed at its due onset before the swap, and
// moved to its real onset after the flip.
void beforeSwap(Canvas& canvas) {
  State& st = state();
  std::lock_guard<std::mutex> guard(st.lock);
  const double due = static_cast<double>(canvas.nextOnsetDue().ticks);
  for (SoundVoice* v : st.voices) {
    if (v->state != SoundVoice::ON_FLIP) continue;
    v->requestNs = due + v->offsetNs;
    v->awaitingFlip = true;
    // Scheduled before the swap so that render() can place the start in time; the requested time
    // is provisional until afterFlip().
    v->state = SoundVoice::SCHEDULED;
  }
}

void afterFlip(Canvas& canvas) {
  State& st = state();
  std::lock_guard<std::mutex> guard(st.lock);
  const double onset = static_cast<double>(canvas.lastFlipTime().ticks);
  for (SoundVoice* v : st.voices) {
    if (!v->awaitingFlip) continue;
    // A voice that is still scheduled now aims at the corrected time. One that has started keeps
    // its onset, and only its logged difference changes.
    v->requestNs = onset + v->offsetNs;
    v->awaitingFlip = false;
  }
  collectLocked(false);
}

// Subtracts the earlier time from the later and adds the sign itself, as Clock is built from
// unsigned ticks. A sound requested 2 ms before the file opened gives -2.
double signedMs(Clock t, Clock from) {
  return t >= from ? (t - from).toMilliseconds() : -(from - t).toMilliseconds();
}

std::string number(double v, const char* format = "%.4f") {
  char buf[64];
  std::snprintf(buf, sizeof buf, format, v);
  return buf;
}

// The data file's closing: the sounds since its opening beside its rows, the stream's
// facts in its record.
std::string writeRecord(const std::string& stem, Clock opened, std::vector<std::pair<std::string, std::string>>& meta) {
  State& st = state();
  std::unique_lock<std::mutex> guard(st.lock, std::defer_lock);
  if (!lockBounded(guard)) return "the sound record could not be read (the stream held its lock)";
  // A program that never opened a stream gets neither a sound file nor sound entries in its
  // record.
  if (!st.everOpened) return "";
  collectLocked(true);
  std::string text = "sound,how,requested_ms,onset_ms,difference_ms\r\n";
  for (const Audio::Record& r : st.log) {
    // The log spans the whole run, so sounds that began before this data file opened are left out.
    if (r.onset < opened) continue;
    std::string name = r.sound;
    // CSV quoting: the name a"b is written as "a""b".
    if (name.find_first_of(",\"\r\n") != std::string::npos) {
      std::string q = "\"";
      for (char c : name) q += c == '"' ? std::string("\"\"") : std::string(1, c);
      name = q + "\"";
    }
    text += name + "," + r.how + "," + number(signedMs(r.requested, opened)) + "," + number(signedMs(r.onset, opened)) +
            "," + number(r.differenceMs) + "\r\n";
  }
  const std::string path = stem + ".sounds.csv";
  const std::string fileName = path.substr(path.find_last_of('/') + 1);
  meta.emplace_back("sound_log", fileName);
  meta.emplace_back("sound_backend", st.facts.backend);
  meta.emplace_back("sound_device", st.facts.device);
  meta.emplace_back("sound_rate", std::to_string(st.facts.rate));
  meta.emplace_back("sound_channels", std::to_string(st.facts.channels));
  meta.emplace_back("sound_period", std::to_string(st.period ? st.period : st.facts.period));
  meta.emplace_back("sound_latency_frames", std::to_string(st.latencyFrames));
  meta.emplace_back("sound_clock_drift_ppm", number(st.driftPpm, "%.3f"));
  meta.emplace_back("sound_xruns", std::to_string(st.xruns));
  // Released before the file is written, so that a slow disk does not hold up render().
  guard.unlock();
  APIRowFile file;
  std::string reason;
  if (file.create(path, reason) != APIRowFile::CREATED) return "cannot create \"" + path + "\": " + reason;
  const bool ok = file.append(text.data(), text.size(), reason) && file.sync(reason);
  if (!file.close(reason) || !ok) return "cannot write \"" + path + "\": " + reason;
  return "";
}

// Every ending stops and closes the stream, after the data and the logs.
void closeAtEnding(const char*) {
  State& st = state();
  std::unique_lock<std::mutex> guard(st.device, std::defer_lock);
  if (!lockBounded(guard)) return;
  APIAudioDevice::close();
}

void closeAtExit() {
  State& st = state();
  std::unique_lock<std::mutex> guard(st.device, std::defer_lock);
  if (!lockBounded(guard)) return;
  APIAudioDevice::close();
  // Taken after the device is closed, not before: render() and lost() need this lock too, and a
  // close that waits for them would not return.
  std::lock_guard<std::mutex> g(st.lock);
  st.open = false;
}

// Takes the state lock, so it must not be called with that lock held.
void throwIfLost() {
  State& st = state();
  if (!st.lost) return;
  std::string reason;
  {
    std::lock_guard<std::mutex> guard(st.lock);
    reason = st.lostReason;
  }
  fail("the sound stream is lost: " + reason + "; Audio::open() opens it again");
}

// A power of two has a single bit set: 256 & 255 is 0, while 48 & 47 is 32.
bool isPowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

}  // namespace

namespace Mixer {
std::mutex& lock() { return state().lock; }

// The list does not own the voice: it must be removed before it is destroyed.
void add(SoundVoice* v) {
  State& st = state();
  std::lock_guard<std::mutex> guard(st.lock);
  st.voices.push_back(v);
}

// Logs first, because an onset not yet collected would go with the voice. Once this returns,
// render() no longer uses the pointer, since it mixes under the same lock.
void remove(SoundVoice* v) {
  State& st = state();
  std::lock_guard<std::mutex> guard(st.lock);
  collectLocked(true);
  st.voices.erase(std::remove(st.voices.begin(), st.voices.end(), v), st.voices.end());
}

// Takes no lock itself; the caller holds Mixer::lock().
void collect() { collectLocked(false); }

// Opens a closed stream with the default settings, but throws for a lost one. The lock is released
// before Audio::open(), which takes the device lock first and then this one.
void ensureOpen() {
  throwIfLost();
  bool open;
  {
    std::lock_guard<std::mutex> guard(state().lock);
    open = state().open;
  }
  if (!open) Audio::open();
}
}  // namespace Mixer

// The settings are checked before anything is closed, so a bad one leaves the current stream
// running. If the device then fails to open, the old stream is already gone and the state says
// closed.
void Audio::open(const Settings& settings) {
  if (settings.rate != 0 && settings.rate != 44100 && settings.rate != 48000)
    fail("the rate must be 44100 or 48000 Hz (or 0 for the server's own), not " + std::to_string(settings.rate));
  if (settings.channels < 1 || settings.channels > 32)
    fail("the channel count must be 1 to 32, not " + std::to_string(settings.channels));
  if (settings.period != 0 && (!isPowerOfTwo(settings.period) || settings.period < 16 || settings.period > 8192))
    fail("the period must be a power of two from 16 to 8192 frames (or 0), not " + std::to_string(settings.period));
  State& st = state();
  std::lock_guard<std::mutex> deviceGuard(st.device);
  APIAudioDevice::close();
  {
    std::lock_guard<std::mutex> guard(st.lock);
    st.open = false;
    st.lost = false;
    st.lostReason.clear();
    // Sounds that were playing or waiting do not carry over to the new stream.
    for (SoundVoice* v : st.voices) v->state = SoundVoice::IDLE, v->awaitingFlip = false;
  }
  APIAudioDevice::Request request;
  request.device = settings.device;
  request.rate = settings.rate;
  request.channels = settings.channels;
  request.period = settings.period;
  request.minPeriod = settings.buffering == SAFE ? 1024 : 0;
  APIAudioDevice::Facts facts;
  std::string error;
  if (!APIAudioDevice::open(request, render, lost, nullptr, facts, error)) fail(error);
  {
    std::lock_guard<std::mutex> guard(st.lock);
    st.facts = facts;
    st.period = facts.period;
    st.latencyFrames = facts.latencyFrames;
    st.driftPpm = 0;
    st.open = true;
    st.everOpened = true;
  }
  // Runs once, after the first successful open, so opening again does not add the hooks twice.
  static const bool registered = [] {
    Ending::atEnding(closeAtEnding, Ending::DEVICE);
    DataFile::atClosing(writeRecord);
    FlipHooks::add(FlipHooks::BEFORE_SWAP, beforeSwap);
    FlipHooks::add(FlipHooks::AFTER_FLIP, afterFlip);
    std::atexit(closeAtExit);
    return true;
  }();
  (void)registered;
}

void Audio::open() { open(Settings()); }

void Audio::close() {
  State& st = state();
  std::lock_guard<std::mutex> deviceGuard(st.device);
  APIAudioDevice::close();
  std::lock_guard<std::mutex> guard(st.lock);
  // Logs the sounds before awaitingFlip is cleared; from then on a later flip no longer alters
  // their requested times.
  collectLocked(true);
  for (SoundVoice* v : st.voices) v->state = SoundVoice::IDLE, v->awaitingFlip = false;
  st.open = false;
  st.lost = false;
  st.lostReason.clear();
}

bool Audio::isOpen() {
  std::lock_guard<std::mutex> guard(state().lock);
  return state().open;
}

std::vector<std::string> Audio::devices() {
  State& st = state();
  std::lock_guard<std::mutex> deviceGuard(st.device);
  std::vector<std::string> names;
  std::string error;
  if (!APIAudioDevice::devices(names, error)) fail(error);
  return names;
}

namespace {
// Reads one State field under the lock, chosen by member pointer. Like the other getters built on
// ensureOpen(), it may open the stream or throw.
template <class T>
T fact(T State::*member) {
  Mixer::ensureOpen();
  std::lock_guard<std::mutex> guard(state().lock);
  return state().*member;
}
}  // namespace

std::string Audio::device() {
  Mixer::ensureOpen();
  std::lock_guard<std::mutex> guard(state().lock);
  return state().facts.device;
}
int Audio::rate() {
  Mixer::ensureOpen();
  std::lock_guard<std::mutex> guard(state().lock);
  return state().facts.rate;
}
int Audio::channels() {
  Mixer::ensureOpen();
  std::lock_guard<std::mutex> guard(state().lock);
  return state().facts.channels;
}
int Audio::period() { return fact(&State::period); }
int Audio::latencyFrames() { return fact(&State::latencyFrames); }
double Audio::latencyMs() {
  Mixer::ensureOpen();
  std::lock_guard<std::mutex> guard(state().lock);
  // 480 frames at 48000 Hz are 10 ms; the max keeps a rate of 0 from dividing.
  return 1000.0 * state().latencyFrames / std::max(1, state().facts.rate);
}
double Audio::driftPpm() { return fact(&State::driftPpm); }

// Returns a copy and opens no stream. Closing or reopening the stream does not empty the log.
std::vector<Audio::Record> Audio::log() {
  std::lock_guard<std::mutex> guard(state().lock);
  collectLocked(false);
  return state().log;
}

}  // namespace Oculomata
