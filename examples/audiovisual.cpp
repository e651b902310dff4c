// Audio-visual simultaneity judgement: a white disc flashes for three frames and a short
// tone sounds at an offset from the flash's onset, from 100 ms before it to 100 ms after;
// the subject says whether the two were at the same time (1) or not (2).
//
// A tone after the flash is started with Sound::playOnFlip, which follows the flash's real
// onset as the frame log records it; a tone before it is started with Sound::playAt,
// aimed at the flash's due onset (Canvas::nextOnsetDue plus the frames still to come).
// Either way the row keeps what happened: the flash's onset, the tone's onset by the sound
// device's own timing, and the offset between them.
//
// A data file (data/audiovisual_<participant>_s<session>_<time>.csv in the user area) gets
// one row per trial: trial,offset_ms,flash_onset_ms,sound_onset_ms,actual_offset_ms,
// response,rt_ms; beside it the frame log and the sounds' record (.sounds.csv).
// Space starts; 1 or 2 answers; escape ends the session early (the rows are kept).
#include <oculomata.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace Oculomata;

static const ProgramHelp help(
    "Audio-visual simultaneity: a flash and a tone at an offset of -100 to +100 ms; answer\n"
    "1 (same time) or 2 (not). Needs a JACK sound server (jackd, or PipeWire's JACK).\n"
    "One row per trial goes to the data file in the user area's data/ folder.",
    "Space        starts the session\n1, 2         same time, not the same time\nUp/Down      choose a console variable\nLeft/Right   change it by its small step (with Shift, its large step)\nEscape       ends the session early (the rows written are kept)",
    "Trials  1 to 200 (10)");

namespace {

int trials = 10;  // a console variable

const double kOffsets[] = {-100, -50, 0, 50, 100};  // ms from the flash's onset to the tone's
const double kFixationMs = 600;
const int kFlashFrames = 3;

void fixationScreen(Canvas& canvas) {
  canvas.clear(Color::black, Canvas::BACK);
  Rectangle fixation;
  fixation.set(6, 6).centering(canvas.getHcenter(), canvas.getVcenter());
  canvas.rect(fixation, Color(0.5, 0.5, 0.5));
}

// The fixation screen with a line of text above it.
void textScreen(Canvas& canvas, const char* text) {
  fixationScreen(canvas);
  canvas.msg(text, canvas.getHcenter() - 200, canvas.getVcenter() - 60, Color::white);
}

void Simultaneity() {
  Range range;
  Independent << trials | "Trials" | (1 <= range <= 200) | 10 | 1;

  Canvas canvas(Canvas::FULLSCREEN);
  canvas.recordFrames(true);
  const double T = canvas.getFrameDuration();
  // A 1 kHz tone of 30 ms with 5 ms ramps, at the output's rate.
  Waveform::SIN sine(0.001, 0.5, Angle());
  struct Ramped : Wave {
    const Wave& w;
    explicit Ramped(const Wave& wave) : w(wave) {}
    double operator()(double t) const override { return w(t) * std::min({1.0, t / 0.005, (0.030 - t) / 0.005}); }
  } ramped(sine);
  Sound tone(ramped, 0.030);

  // The first screen, drawn each frame for the console, until Space or Escape.
  std::vector<KeyResponse> start;
  while (start.empty()) {
    textScreen(canvas, "SPACE: start      ESCAPE: quit");
    canvas.flip();
    start = Input::getKeys({Keyboard::SPACE, Keyboard::ESCAPE});
  }
  if (start[0].key == Keyboard::ESCAPE) return;

  DataFile data("audiovisual",
                {"trial", "offset_ms", "flash_onset_ms", "sound_onset_ms", "actual_offset_ms", "response", "rt_ms"});
  std::vector<double> order;
  for (int t = 0; t < trials; ++t) order.push_back(kOffsets[t % 5]);
  for (size_t i = order.size(); i > 1; --i) std::swap(order[i - 1], order[static_cast<size_t>(Oculomata::random(0.0, 1.0) * i) % i]);

  for (int trial = 1; trial <= trials; ++trial) {
    const double offset = order[trial - 1];
    const int fixationFrames = std::max(1, static_cast<int>(std::lround(kFixationMs / T)));
    // A tone before the flash is started this many frames ahead, so that its time is
    // still to come (with the output latency to spare) when it is asked for.
    const int lead = offset < 0 ? static_cast<int>(std::ceil((-offset + 40.0) / T)) : 0;
    for (int f = 0; f < fixationFrames; ++f) {
      fixationScreen(canvas);
      canvas.flip();
      if (lead > 0 && f == fixationFrames - lead) {
        // The flash is lead frames after the next one: its due onset.
        tone.playAt(canvas.nextOnsetDue() + Clock::fromMilliseconds((lead - 1) * T + offset));
      }
    }
    if (lead == 0) tone.playOnFlip(offset);
    fixationScreen(canvas);
    Rectangle disc;
    disc.set(120, 120).centering(canvas.getHcenter(), canvas.getVcenter());
    canvas.oval(disc, Color::white);
    canvas.flip(kFlashFrames);
    const Clock flash = canvas.lastFlipTime();
    fixationScreen(canvas);
    canvas.flip();
    for (int f = 0; f < 60 && (tone.isPlaying() || !tone.hasStarted()); ++f) {
      fixationScreen(canvas);
      canvas.flip();
    }
    const Clock sound = tone.onset();
    textScreen(canvas, "1: same time      2: not the same");
    canvas.flip();
    const KeyResponse answer = Input::waitKeys({Keyboard::NUM_1, Keyboard::NUM_2, Keyboard::ESCAPE});
    if (answer.key == Keyboard::ESCAPE) {
      data.close("escape");
      return;
    }
    const double actual = sound >= flash ? (sound - flash).toMilliseconds() : -(flash - sound).toMilliseconds();
    data.set("trial", trial)
        .set("offset_ms", offset)
        .set("flash_onset_ms", data.ms(flash))
        .set("sound_onset_ms", data.ms(sound))
        .set("actual_offset_ms", actual)
        .set("response", answer.key == Keyboard::NUM_1 ? "same" : "different")
        .set("rt_ms", (answer.time - flash).toMilliseconds())
        .commit();
  }
}

}  // namespace

void oculomata_main() {
  Oculomata::initialize();
  Procedure p;
  p.setDesign(Procedure::DEMO);
  p.setProcedure(Simultaneity);
  p.run();
}
