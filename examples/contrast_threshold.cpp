// A contrast threshold by two-alternative forced choice: a grating patch appears left or
// right of the fixation for 12 frames, and the participant presses Left or Right for the side
// it was on. QUEST chooses the log contrast of each trial; the sides come from a seeded
// trial sequence (both halves equal, in random order). Every trial is committed to a data
// file the moment it is answered:
//   trial,side,log_contrast,response,correct,rt_ms,onset_ms
// rt_ms is from the patch's onset to the key event's own time stamp; onset_ms is the onset
// on the data file's clock (DataFile::ms), which the frame log beside it shares. At the end
// the threshold (QUEST's mean ± SD, in log10 contrast) is shown and printed with the files.
#include <oculomata.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

using namespace Oculomata;

static const ProgramHelp help(
    "A two-alternative forced-choice contrast threshold: a grating patch appears left or\n"
    "right of the fixation for 12 frames; answer with the arrow key of its side. QUEST sets\n"
    "each trial's contrast. Rows go to data/contrast_threshold_<participant>_s<session>_<date>\n"
    ".csv in the user area (~/Documents/Oculomata), with a .json record and the frame log.",
    "Space   starts the session (on the first screen)\n"
    "Left    the patch was left of the fixation\n"
    "Right   the patch was right of the fixation\n"
    "Escape  ends the session early (the trials done are kept)",
    "Trials  the number of trials (40), set on the first screen");

namespace {

int trials = 40;  // a console variable

constexpr int kPatchFrames = 12;
constexpr int kPatchRadius = 64;        // pixels: the patch is 129 × 129
constexpr double kWavelength = 16;      // pixels per grating cycle
constexpr double kSigma = 24;           // pixels: the Gaussian window's SD
constexpr int kOffset = 200;            // pixels from the fixation to the patch centre
constexpr double kFixationMs = 500;     // blank with fixation before each patch
constexpr double kMinLogContrast = -3;  // the lowest contrast shown, 0.1 %

const Color kBackground(0.5, 0.5, 0.5);
const Color kWaiting(1.0, 1.0, 1.0);    // fixation before the patch
const Color kAnswer(1.0, 1.0, 0.0);     // fixation while the answer is awaited

// The patch's pixels and their grating × window profile, in [-1, 1].
struct Patch {
  std::vector<double> xs, ys, profile;
  std::vector<Color> colors;
  Patch() {
    for (int dy = -kPatchRadius; dy <= kPatchRadius; ++dy)
      for (int dx = -kPatchRadius; dx <= kPatchRadius; ++dx) {
        xs.push_back(dx);
        ys.push_back(dy);
        profile.push_back(std::sin(2 * PI * dx / kWavelength) * std::exp(-(dx * dx + dy * dy) / (2 * kSigma * kSigma)));
      }
    colors.resize(profile.size());
  }
  void draw(Canvas& canvas, double cx, double cy, double contrast) {
    std::vector<double> x(xs), y(ys);
    for (size_t i = 0; i < profile.size(); ++i) {
      x[i] += cx;
      y[i] += cy;
      const double v = 0.5 + 0.5 * contrast * profile[i];
      colors[i] = Color(v, v, v);
    }
    canvas.pix(static_cast<int>(x.size()), x.data(), y.data(), colors.data());
  }
};

void background(Canvas& canvas, const Rectangle& fixation, const Color& fix) {
  canvas.clear(kBackground, Canvas::BACK);
  canvas.rect(fixation, fix);
}

// The first screen: instructions and the console; false when escape ends it.
bool waitForStart(Canvas& canvas, const Rectangle& fixation) {
  Input::flushEvents();
  VariableMonitor_Console::switchdrawing(true);
  for (;;) {
    background(canvas, fixation, kWaiting);
    const double x = canvas.getHcenter() - 300, y = canvas.getVcenter() + 80;
    canvas.msg("A faint grating appears left or right of the square.", x, y, Color::white);
    canvas.msg("Press LEFT or RIGHT for its side; guess when unsure.", x, y + 24, Color::white);
    canvas.msg("SPACE: start      ESCAPE: quit", x, y + 48, Color::white);
    canvas.flip();
    InputEvent e;
    while (Input::nextEvent(e)) {
      if (e.kind != InputEvent::KEY_DOWN) continue;
      if (e.code == Keyboard::ESCAPE) return false;
      if (e.code == Keyboard::SPACE) {
        VariableMonitor_Console::switchdrawing(false);
        return true;
      }
    }
  }
}

void ContrastThreshold() {
  Range range;
  Independent << trials | "Trials" | (2 <= range <= 1000) | 10 | 1;

  Canvas canvas(Canvas::FULLSCREEN);
  canvas.recordFrames(true);
  const double period = canvas.getFrameDuration();
  const double cx = canvas.getHcenter(), cy = canvas.getVcenter();
  Rectangle fixation;
  fixation.set(6, 6).centering(cx, cy);
  Patch patch;

  if (!waitForStart(canvas, fixation)) return;

  DataFile data("contrast_threshold",
                {"trial", "side", "log_contrast", "response", "correct", "rt_ms", "onset_ms"});
  const uint32_t seed = std::random_device{}();
  data.addSeed(seed);
  data.setMeta("side_seed", std::to_string(seed));
  const int n = trials;
  const TrialSequence sides(2, (n + 1) / 2, TrialSequence::RANDOM, seed);
  Quest::Settings settings;
  settings.guess = -1;
  settings.guessSd = 2;
  Quest quest(settings);
  data.setMeta("quest", "guess -1, guessSd 2, pThreshold 0.82, beta 3.5, delta 0.01, gamma 0.5, grain 0.01, range 5");

  const int fixationFrames = std::max(1, static_cast<int>(std::lround(kFixationMs / period)));
  bool quit = false;
  for (int trial = 1; trial <= n && !quit; ++trial) {
    const bool right = sides.condition(static_cast<size_t>(trial - 1)) == 1;
    const double logContrast = std::clamp(quest.quantile(), kMinLogContrast, 0.0);

    background(canvas, fixation, kWaiting);
    canvas.flipAfter(fixationFrames);
    Input::flushEvents();  // a key before the patch answers nothing
    background(canvas, fixation, kWaiting);
    patch.draw(canvas, cx + (right ? kOffset : -kOffset), cy, std::pow(10.0, logContrast));
    canvas.flipAfter(kPatchFrames);
    const Clock onset = canvas.lastFlipTime();

    // The answer: the first Left or Right after the onset, timed by its own event.
    int response = -1;
    double rtMs = 0;
    while (response < 0 && !quit) {
      background(canvas, fixation, kAnswer);
      canvas.flip();
      InputEvent e;
      while (response < 0 && Input::nextEvent(e)) {
        if (e.kind != InputEvent::KEY_DOWN || e.time < onset) continue;
        if (e.code == Keyboard::ESCAPE) quit = true;
        if (e.code == Keyboard::LEFT || e.code == Keyboard::RIGHT) {
          response = e.code == Keyboard::RIGHT ? 1 : 0;
          rtMs = (e.time - onset).toMilliseconds();
        }
      }
    }
    if (quit) break;
    const bool correct = response == (right ? 1 : 0);
    quest.update(logContrast, correct);
    data.set("trial", trial)
        .set("side", right ? "right" : "left")
        .set("log_contrast", logContrast)
        .set("response", response == 1 ? "right" : "left")
        .set("correct", correct)
        .set("rt_ms", rtMs)
        .set("onset_ms", data.ms(onset));
    data.commit();
  }

  char result[160];
  std::snprintf(result, sizeof result, "Threshold: log10 contrast %.3f +- %.3f (QUEST mean +- SD, %d trials)",
                quest.mean(), quest.sd(), quest.trials());
  data.setMeta("threshold_mean", std::to_string(quest.mean()));
  data.setMeta("threshold_sd", std::to_string(quest.sd()));
  const std::string csv = data.path(), json = data.metadataPath();
  data.close(quit ? "escape" : "completed");
  std::printf("%s\nData: %s\nRecord: %s\n", result, csv.c_str(), json.c_str());
  std::fflush(stdout);

  // The result on screen until a key.
  Input::flushEvents();
  for (bool done = false; !done;) {
    background(canvas, fixation, kWaiting);
    canvas.msg(result, 40, cy - 40, Color::white);
    canvas.msg("Data: " + csv, 40, cy + 60, Color::white);
    canvas.msg("Any key ends.", 40, cy + 90, Color::white);
    canvas.flip();
    InputEvent e;
    while (Input::nextEvent(e)) done = done || e.kind == InputEvent::KEY_DOWN;
  }
}

}  // namespace

void oculomata_main() {
  Oculomata::initialize();
  Procedure p;
  p.setProcedure(ContrastThreshold);
  p.run();
}
