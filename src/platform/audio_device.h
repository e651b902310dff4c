#pragma once
// Private to the library: not installed, not part of <oculomata.h>.
// The platform side of sound: one output stream on the platform's sound server. The
// platform folder that has sound implements it (Linux: JACK, src/platform/linux/); nothing
// here names an OS or library type.
//
// Time: every time handed out is on the framework's clock (Clock ticks, nanoseconds on
// Linux), mapped from the device's own timing inside each block, so that the mapping
// follows the drift between the two clocks.
//
// Threads: open, close and devices on one thread at a time (the main thread, or the thread
// that ends the program); render and lost are called on the device's own thread.
#include <cstdint>
#include <string>
#include <vector>

namespace Oculomata {

// One block the device asks for.
struct AudioBlock {
  // Frames in the block.
  int frames = 0;
  // The device's count of the block's first frame.
  int64_t firstFrame = 0;
  // When the block's first sample leaves the device: the output time of the block's first
  // frame (its stamp plus the output latency), on the framework's clock in nanoseconds.
  double firstOutNs = 0;
  // The length of one frame on the framework's clock now, in nanoseconds.
  double nsPerFrame = 0;
  // The output latency now, in frames (included in firstOutNs).
  int latencyFrames = 0;
  // The drift of the device's clock against the framework's, in parts per million
  // (positive: the device's frames take longer than their nominal length on the framework's
  // clock), measured from the stream's first block; 0 in its first second.
  double driftPpm = 0;
  // Blocks the server could not fill in time (xruns) since the stream opened.
  long xruns = 0;
};

class APIAudioDevice {
public:
  // What to open.
  struct Request {
    std::string device;  // the output by name, or empty for the default one
    int rate = 0;        // frames per second asked for, or 0 for the server's own
    int channels = 2;    // output channels
    int period = 0;      // frames per block asked of the server, or 0 to keep its own
    int minPeriod = 0;   // with period 0: the fewest frames per block to accept (asked for where shorter)
  };
  // What was opened.
  struct Facts {
    std::string device;     // the output's name
    std::string backend;    // the sound server's kind ("JACK")
    int rate = 0;           // frames per second
    int channels = 0;       // output channels
    int period = 0;         // frames per block now
    int latencyFrames = 0;  // frames from a block's stamp to its first sample leaving the device
  };
  // Fills out[c][0 .. block.frames) for each channel c; called once per block on the
  // device's thread, never while open() or close() is still under way.
  using Render = void (*)(void* user, float* const* out, int channels, const AudioBlock& block);
  // Tells that the stream is gone for good (the server stopped, the device was unplugged),
  // with the reason; called once, on a thread of the device's own.
  using Lost = void (*)(void* user, const char* reason);

  // The outputs' names, the default first. False with the reason where no server answers.
  static bool devices(std::vector<std::string>& names, std::string& error);
  // Opens the stream and starts it; false with the reason (nothing left open).
  static bool open(const Request& request, Render render, Lost lost, void* user, Facts& facts,
                   std::string& error);
  // Stops and closes the stream (nothing when none is open); bounded in time.
  static void close();
  // Whether a stream is open (a lost one counts as open until close()).
  static bool isOpen();
};

}  // namespace Oculomata
