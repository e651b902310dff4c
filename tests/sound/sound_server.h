#pragma once
// The sound tests' own sound servers and ears: a private JACK server with the dummy driver
// (no sound card), and a recording client of the test's own on it.
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include <jack/jack.h>
#include <sys/types.h>

namespace SoundTest {

// A JACK server of a unique name with the dummy driver, started for one test program;
// JACK_DEFAULT_SERVER names it while it runs (and is put back when it stops).
class JackServer {
public:
  explicit JackServer(int period = 256, int rate = 48000);
  ~JackServer();
  JackServer(const JackServer&) = delete;
  JackServer& operator=(const JackServer&) = delete;
  bool ok() const { return pid_ > 0; }
  const std::string& error() const { return error_; }
  const std::string& name() const { return name_; }
  // Kills the server (as a sound server that goes away would be).
  void stop();

private:
  pid_t pid_ = -1;
  std::string name_, error_, previous_;
  bool hadPrevious_ = false;
};

// A client that records the framework's first output: every sample that is not zero with
// its JACK frame, and every cycle's stamps, so that a recorded frame's output time can be
// told by the device's own clock.
class Recorder {
public:
  struct Hit {
    int64_t frame;
    float value;
  };
  struct Cycle {
    int64_t frame;    // the cycle's first frame
    uint64_t us;      // its start on JACK's clock
    float periodUs;   // its length as JACK's filter has it
    int frames;
  };

  Recorder();
  ~Recorder();
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;
  bool ok() const { return client_ != nullptr; }
  // Connects the input to the framework's output port out_<channel>; false when none.
  bool listen(int channel = 1);
  // Forgets what was recorded.
  void clear();
  std::vector<Hit> hits();
  std::vector<Cycle> cycles();
  // The playback latency of the server's first playback port, in frames.
  int playbackLatency() const;
  // The output time, on the framework's clock in ns, of recorded frame f played latency
  // frames after its cycle, by the stamps of the cycle that holds it; NaN when no recorded
  // cycle holds it.
  double outputNs(int64_t frame, int latency);
  // Where frame starts a recorded cycle after a gap (the server skipped a cycle after an
  // xrun, or its stamp jumped ahead): the output time of the end of the cycle before, by
  // its own stamps; NaN otherwise.
  double gapBefore(int64_t frame, int latency);
  // Whether a client whose name starts with "oculomata" is on the server.
  bool frameworkPresent() const;

private:
  static int process(jack_nframes_t n, void* arg);
  jack_client_t* client_ = nullptr;
  jack_port_t* in_ = nullptr;
  std::mutex lock_;
  std::vector<Hit> hits_;
  std::vector<Cycle> cycles_;
  double offsetNs_ = 0;  // framework clock minus JACK's, in ns
};

}  // namespace SoundTest
