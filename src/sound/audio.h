#pragma once
// The sound output: one stream on the platform's sound server, shared by every Sound.
//
// Linux plays through JACK (jackd2, or PipeWire's JACK library on a desktop): JACK stamps
// every block with the device's frame count and time, which the framework maps onto its own
// clock at each block, so a sound asked for a time starts at the exact sample of the block
// that time falls in, and its onset() is the output time of that sample. The Windows build
// has no sound yet.
//
// The stream opens on first use with the default settings (the default output, the
// server's rate, two channels, the server's period), or with open(settings). Every ending
// of the program stops and closes it after the data files and logs are written. A stream
// the server takes away (the server stops) is an error, "SOUND ERROR", at the next call of
// Audio or Sound; flips go on regardless.
//
// Mixing: the sounds playing at once are summed, each times its volume, and the sum is
// clipped to [-1, 1] on every channel.
//
// Threads: the main thread; the stream renders on a thread of the server's.
#include <string>
#include <vector>

#include "platform/clock.h"

namespace Oculomata {

class Audio {
public:
  // How much the server's period may be traded for safety.
  enum Buffering {
    LOW_LATENCY,  // the server's own period (or the one asked for)
    SAFE          // at least 1024 frames a period, asked of the server where it runs shorter
  };
  // What to open.
  struct Settings {
    std::string device;               // the output by name (see devices()), or "" for the default
    int rate = 0;                     // 44100 or 48000, or 0 for the server's own rate
    int channels = 2;                 // 1 to 32
    Buffering buffering = LOW_LATENCY; // LOW_LATENCY or SAFE
    int period = 0;                   // frames per block to ask of the server (16 to 8192, a power of two), 0 to keep
  };

  // Opens the stream (closing one that is open). Throws "SOUND ERROR" naming the fault: no
  // server, an unknown output, a rate the server does not run at, bad settings. JACK's rate
  // and period are the server's and are shared by all its clients: a period asked for
  // changes the server's.
  static void open(const Settings& settings);
  // Opens the stream with the default settings.
  static void open();
  // Stops every sound and closes the stream; nothing when none is open.
  static void close();
  // Whether a stream is open.
  static bool isOpen();
  // The outputs' names, the default first. Throws "SOUND ERROR" when no server answers.
  static std::vector<std::string> devices();

  // The open stream's facts (the stream opens with defaults when none is open).
  static std::string device();
  static int rate();
  static int channels();
  // Frames per block now.
  static int period();
  // The output latency: from a block's stamp to its first sample leaving the device.
  static int latencyFrames();
  static double latencyMs();
  // The drift of the device's clock against the framework's clock, in parts per million,
  // since the stream opened (0 in its first second).
  static double driftPpm();

  // One sound that started, as the record writes it.
  struct Record {
    std::string sound;       // the sound's name (its file's name, "samples" or "wave")
    std::string how;         // "play", "at" or "flip"
    Clock requested;         // the time asked for (for play(), the time of the call)
    Clock onset;             // when its first sample left the device, by the device's timing
    double differenceMs = 0; // onset - requested
  };
  // Every sound that started since the program started, in the order they started. The
  // data file's closing writes the rows since its opening to `<stem>.sounds.csv`
  // (sound,how,requested_ms,onset_ms,difference_ms, times in ms since the file opened)
  // and the stream's facts and drift to its record's meta ("sound_..." keys).
  static std::vector<Record> log();
};

}  // namespace Oculomata
