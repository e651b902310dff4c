// Sound on Linux through JACK (jackd2, or PipeWire's JACK library on a desktop).
//
// JACK runs every client's block in one cycle of the server and stamps each cycle with
// the frame count and the time of its start (jack_get_cycle_times). A block written in a
// cycle reaches the outside world the port's playback latency later, in frames. Those
// stamps are on JACK's clock, jack_get_time(): for jackd2 1.9 that is CLOCK_MONOTONIC_RAW
// in microseconds, not the framework's CLOCK_MONOTONIC (they differ by an offset and by
// the slew the time daemon applies to CLOCK_MONOTONIC). Each cycle therefore reads
// jack_get_time() between two stamps of the framework's clock and maps the cycle's stamp
// through that offset, so the mapping follows the drift at every block.
#include "platform/audio_device.h"

#include <jack/jack.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>

namespace Oculomata {

namespace {

constexpr int kMaxChannels = 32;

int64_t monotonicNs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// The last message libjack gave, for the errors; libjack's own printing is kept quiet.
std::mutex messageLock;
std::string lastMessage;
void keepMessage(const char* text) {
  std::lock_guard<std::mutex> guard(messageLock);
  lastMessage = text ? text : "";
}
void ignoreMessage(const char*) {}
std::string takeMessage() {
  std::lock_guard<std::mutex> guard(messageLock);
  std::string m;
  m.swap(lastMessage);
  return m;
}
void quietJack() {
  static const bool once = [] {
    jack_set_error_function(keepMessage);
    jack_set_info_function(ignoreMessage);
    return true;
  }();
  (void)once;
}

std::string serverName() {
  const char* s = std::getenv("JACK_DEFAULT_SERVER");
  return s && *s ? s : "default";
}

std::string noServer(jack_status_t status) {
  std::string text = "no sound server answers (JACK server \"" + serverName() + "\"";
  if (status & JackServerFailed) text += ": cannot connect to it";
  const std::string m = takeMessage();
  if (!m.empty()) text += ": " + m;
  return text + "); start one (jackd, or PipeWire with its JACK library)";
}

// The outputs: the clients that own physical playback ports, in the server's order.
std::vector<std::string> outputs(jack_client_t* c) {
  std::vector<std::string> names;
  const char** ports = jack_get_ports(c, nullptr, JACK_DEFAULT_AUDIO_TYPE, JackPortIsPhysical | JackPortIsInput);
  for (int i = 0; ports && ports[i]; ++i) {
    std::string p = ports[i];
    const std::string owner = p.substr(0, p.find(':'));
    if (std::find(names.begin(), names.end(), owner) == names.end()) names.push_back(owner);
  }
  if (ports) jack_free(ports);
  return names;
}

struct Stream {
  jack_client_t* client = nullptr;
  jack_port_t* ports[kMaxChannels] = {};
  int channels = 0;
  APIAudioDevice::Render render = nullptr;
  APIAudioDevice::Lost lost = nullptr;
  void* user = nullptr;
  APIAudioDevice::Facts facts;  // guarded by factsLock
  std::mutex factsLock;
  std::atomic<int> latency{0};
  std::atomic<long> xruns{0};
  std::atomic<double> drift{0};
  std::atomic<bool> gone{false};
  // The device thread's own: the offset from JACK's clock to the framework's, and the
  // first block's frame and time for the drift.
  double offsetNs = 0;
  bool haveOffset = false;
  bool haveFirst = false;
  int64_t firstFrame = 0;
  double firstNs = 0;
  int rate = 0;
};

Stream* stream = nullptr;  // the open stream, or null; changed by open and close only

void updateLatency(Stream& s) {
  jack_latency_range_t range{0, 0};
  if (s.channels > 0) jack_port_get_latency_range(s.ports[0], JackPlaybackLatency, &range);
  s.latency = static_cast<int>(range.max);
  std::lock_guard<std::mutex> guard(s.factsLock);
  s.facts.latencyFrames = static_cast<int>(range.max);
}

int process(jack_nframes_t frames, void* arg) {
  Stream& s = *static_cast<Stream*>(arg);
  float* out[kMaxChannels];
  for (int c = 0; c < s.channels; ++c) out[c] = static_cast<float*>(jack_port_get_buffer(s.ports[c], frames));

  jack_nframes_t cycleFrame;
  jack_time_t cycleUs, nextUs;
  float periodUs;
  if (jack_get_cycle_times(s.client, &cycleFrame, &cycleUs, &nextUs, &periodUs) != 0) {
    cycleFrame = jack_last_frame_time(s.client);
    cycleUs = jack_frames_to_time(s.client, cycleFrame);
    periodUs = static_cast<float>(1e6 * frames / std::max(1, s.rate));
  }
  // JACK's clock against the framework's: its reading between two of ours, taken again
  // whenever the pair is tight (a reading is whole microseconds, so its middle is +0.5).
  const int64_t before = monotonicNs();
  const jack_time_t jackNow = jack_get_time();
  const int64_t after = monotonicNs();
  if (after - before < 20000 || !s.haveOffset) {
    s.offsetNs = 0.5 * static_cast<double>(before + after) - (static_cast<double>(jackNow) * 1000.0 + 500.0);
    s.haveOffset = true;
  }
  AudioBlock block;
  block.frames = static_cast<int>(frames);
  // The frame counter is 32 bits wide; it is unwrapped against the first block.
  const double startNs = static_cast<double>(cycleUs) * 1000.0 + s.offsetNs;
  if (!s.haveFirst) {
    s.firstFrame = cycleFrame;
    s.firstNs = startNs;
    s.haveFirst = true;
  }
  const int64_t elapsed = static_cast<int64_t>(static_cast<uint32_t>(cycleFrame - static_cast<uint32_t>(s.firstFrame)));
  block.firstFrame = s.firstFrame + elapsed;
  block.nsPerFrame = 1000.0 * static_cast<double>(periodUs) / std::max<jack_nframes_t>(frames, 1);
  block.firstOutNs = startNs + s.latency.load(std::memory_order_relaxed) * block.nsPerFrame;
  if (elapsed >= s.rate && s.rate > 0) {
    const double nominal = static_cast<double>(elapsed) * 1e9 / s.rate;
    s.drift.store(((startNs - s.firstNs) / nominal - 1.0) * 1e6, std::memory_order_relaxed);
  }
  block.latencyFrames = s.latency.load(std::memory_order_relaxed);
  block.driftPpm = s.drift.load(std::memory_order_relaxed);
  block.xruns = s.xruns.load(std::memory_order_relaxed);
  s.render(s.user, out, s.channels, block);
  return 0;
}

int bufferSize(jack_nframes_t frames, void* arg) {
  Stream& s = *static_cast<Stream*>(arg);
  std::lock_guard<std::mutex> guard(s.factsLock);
  s.facts.period = static_cast<int>(frames);
  return 0;
}

void latencyChanged(jack_latency_callback_mode_t mode, void* arg) {
  if (mode == JackPlaybackLatency) updateLatency(*static_cast<Stream*>(arg));
}

int xrun(void* arg) {
  ++static_cast<Stream*>(arg)->xruns;
  return 0;
}

void shutdown(jack_status_t, const char* reason, void* arg) {
  Stream& s = *static_cast<Stream*>(arg);
  if (s.gone.exchange(true)) return;
  std::string text = "the sound server stopped";
  if (reason && *reason) text += std::string(" (") + reason + ")";
  s.lost(s.user, text.c_str());
}

}  // namespace

bool APIAudioDevice::devices(std::vector<std::string>& names, std::string& error) {
  quietJack();
  if (stream && !stream->gone) {
    names = outputs(stream->client);
    return true;
  }
  jack_status_t status;
  jack_client_t* c = jack_client_open("oculomata-list", JackNoStartServer, &status);
  if (!c) {
    error = noServer(status);
    return false;
  }
  names = outputs(c);
  jack_client_close(c);
  return true;
}

bool APIAudioDevice::open(const Request& request, Render render, Lost lost, void* user, Facts& facts,
                          std::string& error) {
  quietJack();
  if (stream) close();
  if (request.channels < 1 || request.channels > kMaxChannels) {
    error = "the channel count must be 1 to " + std::to_string(kMaxChannels);
    return false;
  }
  jack_status_t status;
  jack_client_t* c = jack_client_open("oculomata", JackNoStartServer, &status);
  if (!c) {
    error = noServer(status);
    return false;
  }
  auto fail = [&](const std::string& text) {
    jack_client_close(c);
    error = text;
    return false;
  };
  const std::vector<std::string> names = outputs(c);
  std::string device = request.device;
  if (device.empty()) {
    if (names.empty()) return fail("the sound server \"" + serverName() + "\" has no output");
    device = names.front();
  } else if (std::find(names.begin(), names.end(), device) == names.end()) {
    std::string list;
    for (const auto& n : names) list += (list.empty() ? "" : ", ") + ("\"" + n + "\"");
    return fail("no output named \"" + device + "\" (the outputs are: " + (list.empty() ? "none" : list) + ")");
  }
  const int rate = static_cast<int>(jack_get_sample_rate(c));
  if (request.rate != 0 && request.rate != rate)
    return fail("the sound server runs at " + std::to_string(rate) + " Hz, not " + std::to_string(request.rate) +
                " Hz (JACK's rate is set when its server starts)");
  int period = request.period;
  if (period == 0 && static_cast<int>(jack_get_buffer_size(c)) < request.minPeriod) period = request.minPeriod;
  if (period != 0 && static_cast<int>(jack_get_buffer_size(c)) != period &&
      jack_set_buffer_size(c, static_cast<jack_nframes_t>(period)) != 0)
    return fail("the sound server refused a period of " + std::to_string(period) + " frames");

  auto* s = new Stream;
  s->client = c;
  s->channels = request.channels;
  s->render = render;
  s->lost = lost;
  s->user = user;
  s->rate = rate;
  for (int i = 0; i < request.channels; ++i) {
    const std::string name = "out_" + std::to_string(i + 1);
    s->ports[i] = jack_port_register(c, name.c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    if (!s->ports[i]) {
      delete s;
      return fail("cannot make the output port " + name);
    }
  }
  s->facts.device = device;
  s->facts.backend = "JACK";
  s->facts.rate = rate;
  s->facts.channels = request.channels;
  s->facts.period = static_cast<int>(jack_get_buffer_size(c));
  jack_set_process_callback(c, process, s);
  jack_set_buffer_size_callback(c, bufferSize, s);
  jack_set_latency_callback(c, latencyChanged, s);
  jack_set_xrun_callback(c, xrun, s);
  jack_on_info_shutdown(c, shutdown, s);
  if (jack_activate(c) != 0) {
    delete s;
    return fail("the sound server would not start the stream");
  }
  // Channel i goes to the output's i-th playback port (the last one takes the rest).
  const char** ports = jack_get_ports(c, (device + ":").c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsPhysical | JackPortIsInput);
  int count = 0;
  while (ports && ports[count]) ++count;
  for (int i = 0; i < request.channels && count > 0; ++i)
    jack_connect(c, jack_port_name(s->ports[i]), ports[std::min(i, count - 1)]);
  if (ports) jack_free(ports);
  jack_recompute_total_latencies(c);
  updateLatency(*s);
  stream = s;
  std::lock_guard<std::mutex> guard(s->factsLock);
  facts = s->facts;
  return true;
}

void APIAudioDevice::close() {
  Stream* s = stream;
  if (!s) return;
  stream = nullptr;
  // jack_client_close waits for the cycle under way, then leaves the server; a server that
  // went away already is left by closing the client alone.
  if (!s->gone) jack_deactivate(s->client);
  jack_client_close(s->client);
  delete s;
}

bool APIAudioDevice::isOpen() { return stream != nullptr; }

}  // namespace Oculomata
