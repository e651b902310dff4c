/*
 * Runs a jackd with the dummy driver for a test and records what reaches one of its inputs, so
 * that a sample's time of output can be compared with the monotonic clock. The server must come
 * first: once it answers, it puts its name in JACK_DEFAULT_SERVER, through which clients opened
 * later find it. The recorder's process callback runs in JACK's thread and stores cycles and
 * nonzero samples under a lock; the test's thread reads copies or turns frame numbers into
 * nanoseconds from the stored cycle times.
 */
#include "sound_server.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

namespace SoundTest {

namespace {
int64_t monotonicNs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}
void quiet(const char*) {}
}  // namespace

JackServer::JackServer(int period, int rate) {
  static int count = 0;
  // Process id and counter keep the names apart, both between test processes running at once and
  // between servers of one process.
  name_ = "oculomata-test-" + std::to_string(getpid()) + "-" + std::to_string(++count);
  jack_set_error_function(quiet);
  jack_set_info_function(quiet);
  const std::string p = std::to_string(period), r = std::to_string(rate);
  // Realtime scheduling where the system grants it (as root), so that a loaded machine does
  // not make the dummy driver's cycles late; else without.
  for (const char* mode : {"--realtime", "--no-realtime"}) {
    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ == 0) {
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      // The parent may have died before prctl took effect, and then no signal would come; a
      // changed parent id shows it.
      if (getppid() != parent) _exit(1);
      const int null = open("/dev/null", O_RDWR);
      dup2(null, 1);
      dup2(null, 2);
      execlp("jackd", "jackd", mode, "-n", name_.c_str(), "-d", "dummy", "-r", r.c_str(), "-p", p.c_str(),
             static_cast<char*>(nullptr));
      // Reached when execlp fails; the parent then reaps the child in its waiting loop and goes on
      // to the next mode.
      _exit(127);
    }
    if (pid_ < 0) {
      error_ = "cannot fork for jackd";
      return;
    }
    // Ready once a client can join it.
    for (int i = 0; i < 200 && pid_ > 0; ++i) {
      jack_status_t status;
      jack_client_t* c = jack_client_open("probe", static_cast<jack_options_t>(JackNoStartServer | JackServerName),
                                          &status, name_.c_str());
      if (c) {
        jack_client_close(c);
        if (const char* old = std::getenv("JACK_DEFAULT_SERVER")) previous_ = old, hadPrevious_ = true;
        setenv("JACK_DEFAULT_SERVER", name_.c_str(), 1);
        return;
      }
      int st;
      // Reaping an ended server sets pid_ to -1, which ends the wait early and lets the next mode
      // be tried. One that lives but stays silent is given 200 tries, 50 ms apart.
      if (waitpid(pid_, &st, WNOHANG) == pid_) pid_ = -1;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (pid_ > 0) break;
  }
  if (pid_ <= 0) {
    error_ = "jackd did not start (is jackd2 installed?)";
    return;
  }
  stop();
  error_ = "jackd did not answer";
}

JackServer::~JackServer() { stop(); }

void JackServer::stop() {
  if (pid_ <= 0) return;
  // SIGTERM, so that the server leaves JACK's registry of servers (a killed one stays in it,
  // and the registry holds only a few); SIGKILL after two seconds.
  kill(pid_, SIGTERM);
  int st;
  bool ended = false;
  for (int i = 0; i < 200 && !ended; ++i) {
    ended = waitpid(pid_, &st, WNOHANG) == pid_;
    if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (!ended) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  // Makes a second call, such as the destructor's after a failed start, return at once.
  pid_ = -1;
  if (hadPrevious_)
    setenv("JACK_DEFAULT_SERVER", previous_.c_str(), 1);
  else
    unsetenv("JACK_DEFAULT_SERVER");
}

Recorder::Recorder() {
  jack_status_t status;
  client_ = jack_client_open("recorder", JackNoStartServer, &status);
  if (!client_) return;
  in_ = jack_port_register(client_, "in", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
  // Room is taken before the callback runs, which stops storing at capacity, so its push_back
  // never reallocates in JACK's thread.
  hits_.reserve(1 << 20);
  cycles_.reserve(1 << 18);
  jack_set_process_callback(client_, process, this);
  // The offset between JACK's clock and the framework's, read between two stamps.
  double best = 1e18;
  for (int i = 0; i < 50; ++i) {
    const int64_t a = monotonicNs();
    const jack_time_t j = jack_get_time();
    const int64_t b = monotonicNs();
    if (b - a < best) {
      best = static_cast<double>(b - a);
      // The narrowest pair of stamps bounds the error best. JACK's time is in whole microseconds,
      // so half of one, 500 ns, is added for the part cut off: stamps 1000000 and 1002000 around 5
      // us give 1001000 - 5500 = 995500.
      offsetNs_ = 0.5 * static_cast<double>(a + b) - (static_cast<double>(j) * 1000.0 + 500.0);
    }
  }
  jack_activate(client_);
}

Recorder::~Recorder() {
  if (client_) jack_client_close(client_);
}

int Recorder::process(jack_nframes_t n, void* arg) {
  Recorder& r = *static_cast<Recorder*>(arg);
  const float* in = static_cast<const float*>(jack_port_get_buffer(r.in_, n));
  jack_nframes_t frame;
  jack_time_t us, next;
  float period;
  jack_get_cycle_times(r.client_, &frame, &us, &next, &period);
  std::lock_guard<std::mutex> guard(r.lock_);
  if (!r.cycles_.empty() && r.cycles_.back().frame == static_cast<int64_t>(frame)) return 0;  // the same cycle again
  if (r.cycles_.size() < r.cycles_.capacity()) r.cycles_.push_back({frame, us, period, static_cast<int>(n)});
  for (jack_nframes_t i = 0; i < n; ++i)
    if (in[i] != 0.0f && r.hits_.size() < r.hits_.capacity()) r.hits_.push_back({frame + static_cast<int64_t>(i), in[i]});
  return 0;
}

bool Recorder::listen(int channel) {
  // The closing $ keeps out_1 from matching out_10 as well.
  const std::string pattern = "^oculomata.*:out_" + std::to_string(channel) + "$";
  const char** ports = jack_get_ports(client_, pattern.c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput);
  if (!ports) return false;
  const bool ok = jack_connect(client_, ports[0], jack_port_name(in_)) == 0;
  jack_free(ports);
  return ok;
}

void Recorder::clear() {
  std::lock_guard<std::mutex> guard(lock_);
  hits_.clear();
  cycles_.clear();
}

std::vector<Recorder::Hit> Recorder::hits() {
  std::lock_guard<std::mutex> guard(lock_);
  return hits_;
}

std::vector<Recorder::Cycle> Recorder::cycles() {
  std::lock_guard<std::mutex> guard(lock_);
  return cycles_;
}

int Recorder::playbackLatency() const {
  jack_port_t* p = jack_port_by_name(client_, "system:playback_1");
  jack_latency_range_t range{0, 0};
  if (p) jack_port_get_latency_range(p, JackPlaybackLatency, &range);
  return static_cast<int>(range.max);
}

// Finds the cycle holding the frame and interpolates by that cycle's own period: with 256 frames
// in 5333.3 us, a frame 128 into the cycle at latency 0 comes 2666.7 us after its start. NaN when
// no stored cycle holds it.
double Recorder::outputNs(int64_t frame, int latency) {
  std::lock_guard<std::mutex> guard(lock_);
  for (const Cycle& c : cycles_)
    if (frame >= c.frame && frame < c.frame + c.frames)
      return static_cast<double>(c.us) * 1000.0 + offsetNs_ +
             static_cast<double>(frame - c.frame + latency) * 1000.0 * c.periodUs / c.frames;
  return std::nan("");
}

// Gives the time at which the previous cycle's output ended if a gap precedes the cycle starting
// at frame, else NaN. A previous cycle of 256 frames at 1024 ends at 1280, so a next start at 1536
// is a gap; so is a start over one frame's duration late.
double Recorder::gapBefore(int64_t frame, int latency) {
  std::lock_guard<std::mutex> guard(lock_);
  for (size_t i = 1; i < cycles_.size(); ++i) {
    const Cycle& c = cycles_[i];
    const Cycle& b = cycles_[i - 1];
    if (c.frame != frame) continue;
    const double end = static_cast<double>(b.us) * 1000.0 + offsetNs_ +
                       static_cast<double>(b.frames + latency) * 1000.0 * b.periodUs / b.frames;
    const double start = static_cast<double>(c.us) * 1000.0 + offsetNs_ + latency * 1000.0 * c.periodUs / c.frames;
    // Frames the server never ran (a cycle it skipped), or a stamp that jumped ahead.
    if (b.frame + b.frames < c.frame || start - end > 1000.0 * c.periodUs / c.frames) return end;
  }
  return std::nan("");
}

bool Recorder::frameworkPresent() const {
  const char** ports = jack_get_ports(client_, "^oculomata", nullptr, 0);
  const bool present = ports != nullptr;
  if (ports) jack_free(ports);
  return present;
}

}  // namespace SoundTest
