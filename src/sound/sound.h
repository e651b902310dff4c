#pragma once
// A sound: samples at the output's rate, played on the framework's stream (sound/audio.h).
//
// Start times are on the framework's clock, the one of frame onsets and input events.
// play() starts at the next block the server asks for; playAt(when) places the first
// sample at the exact sample of the block in which `when` falls (never at the block's
// start), so that it leaves the device at `when` within half a sample, as the device's
// clock maps it. A time already past when its block is rendered starts at once, late, and
// onset() and the record show by how much.
//
// playOnFlip(offset) follows the next flip's real onset, as the frame log records it:
// just before the swap it is aimed at Canvas::nextOnsetDue() + offset, and after the flip
// it is moved to lastFlipTime() + offset. The move reaches it while its first block is not
// yet rendered: for offsets of at least the output latency plus a period (about 16 ms at
// 48 kHz with 256-frame periods) the onset is the real flip onset + offset whatever the
// flip's lateness; below that, or for negative offsets, it is right when the flip comes when
// due, and otherwise starts at the time aimed at (onset() and the record tell).
//
// Threads: the main thread only.
#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"

namespace Oculomata {

class Wave;
struct SoundVoice;

class Sound {
public:
  // From interleaved samples (frames × channels), in [-1, 1], at rate frames per second;
  // resampled to the output's rate where it differs. Throws "SOUND ERROR" for a rate not
  // positive, a channel count outside 1 to 32, a length not a whole number of frames, no
  // samples, or a sample that is not a finite number.
  Sound(const std::vector<float>& samples, int rate, int channels);
  // wave(t) for t = 0, 1/rate, ... up to seconds (t in seconds from the start: a SIN of
  // wavelength 1/440 is a 440 Hz tone), at the output's rate, copied to each channel.
  Sound(const Wave& wave, double seconds, int channels = 1);
  // A WAV, FLAC or Ogg file (anything libsndfile reads), resampled to the output's rate
  // where it differs. Throws "SOUND ERROR" naming the file and the fault.
  explicit Sound(const std::string& path);
  // Stops it.
  ~Sound();
  Sound(const Sound&) = delete;
  Sound& operator=(const Sound&) = delete;

  // Starts as soon as possible (a sound playing already starts over).
  void play();
  // Starts so that the first sample leaves the device at when.
  void playAt(Clock when);
  // Starts at the next flip's onset plus offsetMs (see above).
  void playOnFlip(double offsetMs = 0);
  // Stops it (nothing when it is not playing).
  void stop();
  // Whether it is waiting to start or playing.
  bool isPlaying() const;
  // Whether its last start has happened.
  bool hasStarted() const;
  // When its first sample left the device (the output stamp of the block holding it plus
  // its place in the block); throws "SOUND ERROR" when it has not started.
  Clock onset() const;

  // The gain its samples are multiplied by (0 or more; 1 as made); a change reaches a
  // playing sound at the next block.
  void setVolume(double volume);
  double volume() const;
  // How many times it plays again after the first (0 as made; -1 for ever, until stop()).
  void setLoops(int loops);
  int loops() const;

  // Its length in seconds and in frames (at the output's rate), its channels, and its name.
  double duration() const;
  long frames() const;
  int channels() const;
  const std::string& name() const;

private:
  void make(std::vector<float> samples, int rate, int channels, const std::string& name);
  void start(int how, double requestNs, double offsetNs);

  std::unique_ptr<SoundVoice> voice_;
};

}  // namespace Oculomata
