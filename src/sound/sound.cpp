// Sounds: samples made, sampled from a wave or read from a file, and their starts.
#include "sound/sound.h"

#include <sndfile.h>
#include <soxr.h>

#include <cmath>

#include "core/exception.h"
#include "sound/mixer.h"
#include "wave/wave.h"

namespace Oculomata {

namespace {

// Used as the title of each exception thrown through fail(), so the errors of one sound all read
// alike.
constexpr const char* kTitle = "SOUND ERROR";

[[noreturn]] void fail(const std::string& message) { throw Exception(typeid(Sound), kTitle, message); }

// The samples at another rate, through libsoxr at its high quality.
std::vector<float> resample(const std::vector<float>& in, int from, int to, int channels) {
  // The input comes back unchanged when no conversion is needed. start() meets this case when the
  // stream opens again at the sound's own source rate, and so gets the original samples back.
  if (from == to) return in;
  const size_t inFrames = in.size() / channels;
  // The buffer is the expected length rounded up, plus 16 spare frames: 44100 frames going from
  // 44100 to 48000 Hz get 48016. The conversion reports in done how many frames it really wrote,
  // and the vector is cut to that below.
  const size_t outFrames = static_cast<size_t>(std::ceil(static_cast<double>(inFrames) * to / from)) + 16;
  std::vector<float> out(outFrames * channels);
  size_t done = 0;
  const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
  const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
  const soxr_error_t error = soxr_oneshot(from, to, static_cast<unsigned>(channels), in.data(), inFrames, nullptr,
                                          out.data(), outFrames, &done, &io, &quality, nullptr);
  if (error) fail(std::string("cannot resample the sound: ") + error);
  out.resize(done * channels);
  // A very short input may yield no output frames at all. It is refused here so that a voice is
  // never left with an empty sample buffer.
  if (out.empty()) fail("the sound is too short to resample");
  return out;
}

// "sounds/beep.wav" gives "beep.wav". With no slash, find_last_of returns npos, and npos + 1 wraps
// to 0, so the whole path is the name.
std::string baseName(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

}  // namespace

// The constructors all end here. The arguments are checked before this method opens the stream or
// makes a voice, and the voice is listed only once it is complete.
void Sound::make(std::vector<float> samples, int rate, int channels, const std::string& name) {
  if (rate <= 0) fail("the rate must be positive, not " + std::to_string(rate));
  if (channels < 1 || channels > 32) fail("the channel count must be 1 to 32, not " + std::to_string(channels));
  if (samples.empty()) fail("a sound needs at least one sample");
  // The channel check above must come first, since this divides by channels. For example, 7
  // samples on 2 channels are refused.
  if (samples.size() % channels != 0)
    fail(std::to_string(samples.size()) + " samples are not a whole number of frames of " +
         std::to_string(channels) + " channels");
  for (size_t i = 0; i < samples.size(); ++i)
    if (!std::isfinite(samples[i])) fail("sample " + std::to_string(i) + " is not a finite number");
  Mixer::ensureOpen();
  const int deviceRate = Audio::rate();
  voice_ = std::make_unique<SoundVoice>();
  SoundVoice& v = *voice_;
  v.name = name;
  v.channels = channels;
  v.rate = deviceRate;
  // source is filled only when the rates differ; an empty source means that samples already holds
  // the original. The resampling has to read samples before the move below empties it.
  if (rate != deviceRate) {
    v.samples = std::make_shared<const std::vector<float>>(resample(samples, rate, deviceRate, channels));
    v.source = std::move(samples);
  } else {
    v.samples = std::make_shared<const std::vector<float>>(std::move(samples));
  }
  v.sourceRate = rate;
  v.frames = static_cast<long>(v.samples->size() / channels);
  // Listing comes last, because from here on the stream's thread may read the voice. If resampling
  // throws earlier, the unlisted voice is simply freed with the unique_ptr.
  Mixer::add(voice_.get());
}

Sound::Sound(const std::vector<float>& samples, int rate, int channels) { make(samples, rate, channels, "samples"); }

Sound::Sound(const Wave& wave, double seconds, int channels) {
  // Written as a negated comparison so that NaN, which compares false with everything, is refused
  // too.
  if (!(seconds > 0) || !std::isfinite(seconds)) fail("the duration must be a positive number of seconds");
  // The stream must be open before the samples are computed, since their number and spacing follow
  // its rate.
  Mixer::ensureOpen();
  const int rate = Audio::rate();
  // Half a second at 48000 Hz is 24000 frames. A duration that rounds to zero frames, such as
  // 0.00001 s (0.48 of a frame), still gets one.
  const long frames = std::max(1L, std::lround(seconds * rate));
  // make() checks this too, but the allocation below needs it now: a negative count would turn
  // into a huge size.
  if (channels < 1 || channels > 32) fail("the channel count must be 1 to 32, not " + std::to_string(channels));
  std::vector<float> samples(static_cast<size_t>(frames) * channels);
  for (long i = 0; i < frames; ++i) {
    const float value = static_cast<float>(wave(static_cast<double>(i) / rate));
    for (int c = 0; c < channels; ++c) samples[static_cast<size_t>(i) * channels + c] = value;
  }
  make(std::move(samples), rate, channels, "wave");
}

Sound::Sound(const std::string& path) {
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  // With no handle to ask, sf_strerror(nullptr) gives the reason for the failed open.
  if (!f) fail("cannot read \"" + path + "\": " + sf_strerror(nullptr));
  if (info.frames <= 0 || info.channels < 1) {
    sf_close(f);
    fail("\"" + path + "\" holds no samples");
  }
  if (info.channels > 32) {
    sf_close(f);
    fail("\"" + path + "\" has " + std::to_string(info.channels) + " channels; at most 32 are played");
  }
  std::vector<float> samples(static_cast<size_t>(info.frames) * info.channels);
  const sf_count_t got = sf_readf_float(f, samples.data(), info.frames);
  // The message is copied into a string before sf_close, because the handle cannot be asked
  // afterwards.
  const std::string error = sf_error(f) ? sf_strerror(f) : "";
  sf_close(f);
  if (got <= 0) fail("cannot read the samples of \"" + path + "\"" + (error.empty() ? "" : ": " + error));
  // A read that ends early keeps the frames that arrived: 900 stereo frames out of 1000 leave 1800
  // samples.
  samples.resize(static_cast<size_t>(got) * info.channels);
  make(std::move(samples), info.samplerate, info.channels, baseName(path));
}

Sound::~Sound() {
  // The voice leaves the mixer's list before voice_ frees it; otherwise the list would hold a
  // dangling pointer.
  if (voice_) Mixer::remove(voice_.get());
}

// Common to the three ways of starting. how is an int because sound.h only declares SoundVoice and
// so cannot name its How enum.
void Sound::start(int how, double requestNs, double offsetNs) {
  Mixer::ensureOpen();
  SoundVoice& v = *voice_;
  const int rate = Audio::rate();
  if (v.rate != rate) {
    // The stream opened again at another rate: the samples follow it.
    const std::vector<float>& source = v.source.empty() ? *v.samples : v.source;
    // Converted before the lock is taken, so the stream's thread does not wait for it. Working
    // from the source samples keeps repeated rate changes from adding up conversion losses.
    auto converted = std::make_shared<const std::vector<float>>(resample(source, v.sourceRate, rate, v.channels));
    std::lock_guard<std::mutex> guard(Mixer::lock());
    if (v.source.empty()) v.source = *v.samples;
    v.samples = std::move(converted);
    v.frames = static_cast<long>(v.samples->size() / v.channels);
    v.rate = rate;
  }
  std::lock_guard<std::mutex> guard(Mixer::lock());
  // Must run before the fields below are overwritten: setting logged to true would drop a previous
  // start that is not yet in the log.
  Mixer::collect();
  v.how = static_cast<SoundVoice::How>(how);
  v.asap = how == SoundVoice::PLAY;
  v.requestNs = requestNs;
  v.offsetNs = offsetNs;
  v.awaitingFlip = false;
  v.started = false;
  v.logged = true;
  v.state = how == SoundVoice::FLIP ? SoundVoice::ON_FLIP : SoundVoice::SCHEDULED;
}

void Sound::play() { start(SoundVoice::PLAY, static_cast<double>(Clock().ticks), 0); }

void Sound::playAt(Clock when) { start(SoundVoice::AT, static_cast<double>(when.ticks), 0); }

void Sound::playOnFlip(double offsetMs) {
  if (!std::isfinite(offsetMs)) fail("the offset must be a finite number of milliseconds");
  // Milliseconds become the clock's nanoseconds: 16.5 gives 16500000. The request time stays 0
  // because the flip is not known yet.
  start(SoundVoice::FLIP, 0, offsetMs * 1e6);
}

void Sound::stop() {
  std::lock_guard<std::mutex> guard(Mixer::lock());
  // A start that has happened but is not yet logged is recorded before the voice goes idle.
  Mixer::collect();
  voice_->state = SoundVoice::IDLE;
  voice_->awaitingFlip = false;
}

bool Sound::isPlaying() const {
  std::lock_guard<std::mutex> guard(Mixer::lock());
  return voice_->state != SoundVoice::IDLE;
}

bool Sound::hasStarted() const {
  std::lock_guard<std::mutex> guard(Mixer::lock());
  return voice_->started;
}

Clock Sound::onset() const {
  std::lock_guard<std::mutex> guard(Mixer::lock());
  if (!voice_->started) fail("the sound \"" + voice_->name + "\" has not started");
  return Clock(static_cast<uint64_t>(std::llround(voice_->onsetNs)));
}

void Sound::setVolume(double volume) {
  if (!(volume >= 0) || !std::isfinite(volume)) fail("the volume must be 0 or more");
  std::lock_guard<std::mutex> guard(Mixer::lock());
  voice_->volume = static_cast<float>(volume);
}

double Sound::volume() const {
  std::lock_guard<std::mutex> guard(Mixer::lock());
  // The volume is stored as a float, so 0.1 reads back as the nearest float and not exactly as the
  // double given.
  return voice_->volume;
}

void Sound::setLoops(int loops) {
  if (loops < -1) fail("loops must be -1 (for ever) or more, not " + std::to_string(loops));
  std::lock_guard<std::mutex> guard(Mixer::lock());
  voice_->loops = loops;
}

int Sound::loops() const {
  std::lock_guard<std::mutex> guard(Mixer::lock());
  return voice_->loops;
}

// Both values refer to the output's rate: 24000 frames at 48000 Hz are 0.5 s. They are read
// without the lock because only the main thread writes them.
double Sound::duration() const { return static_cast<double>(voice_->frames) / voice_->rate; }
long Sound::frames() const { return voice_->frames; }
int Sound::channels() const { return voice_->channels; }
const std::string& Sound::name() const { return voice_->name; }

}  // namespace Oculomata
