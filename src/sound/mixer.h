#pragma once
// Private to the library: not installed, not part of <oculomata.h>.
// The voices the stream mixes: one per Sound, owned by it, listed in the mixer while the
// Sound lives. Every field a voice shares with the stream's thread is guarded by the
// mixer's lock; the stream's thread takes it once per block and neither allocates nor
// frees under it.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "sound/audio.h"

namespace Oculomata {

struct SoundVoice {
  enum State { IDLE, ON_FLIP, SCHEDULED, PLAYING };
  enum How { PLAY, AT, FLIP };

  // Set on the main thread before the voice is listed, or under the lock.
  std::string name;
  std::vector<float> source;  // the samples as given, at sourceRate
  int sourceRate = 0;
  int channels = 1;
  std::shared_ptr<const std::vector<float>> samples;  // at rate (the output's when it was made)
  int rate = 0;
  long frames = 0;

  // Under the mixer's lock.
  State state = IDLE;
  How how = PLAY;
  bool asap = false;         // play(): the next block's first sample
  bool awaitingFlip = false; // aimed at a flip's due onset, to be moved to its real onset
  double requestNs = 0;      // the time asked for, on the framework's clock
  double offsetNs = 0;       // playOnFlip's offset
  float volume = 1.0f;
  int loops = 0;
  int loopsLeft = 0;
  long position = 0;         // the next frame to play
  bool started = false;
  bool logged = true;        // its start is in the log
  double onsetNs = 0;
};

namespace Mixer {
// The lock guarding the voices and the log.
std::mutex& lock();
// Lists and unlists a voice (main thread).
void add(SoundVoice* v);
void remove(SoundVoice* v);
// Moves the starts not yet logged into the log; lock held.
void collect();
// Opens the stream with the default settings when none is open; throws "SOUND ERROR"
// when the stream was lost.
void ensureOpen();
}  // namespace Mixer

}  // namespace Oculomata
