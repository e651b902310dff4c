// gabor-detection: two-interval forced-choice detection of a Gabor patch, with QUEST
// choosing each trial's log contrast.
//
// Each trial shows two intervals of 200 ms, 500 ms apart, each marked by the fixation
// turning black; the Gabor is in one of them, chosen at random. When the fixation turns
// yellow, press 1 or 2 for the interval that held it. The Gabor is a Grating with a GAUSS
// mask; its contrast changes from trial to trial by a setter call. One line per trial is
// printed, and at the end (or on escape) QUEST's threshold.
//
// Console (arrow keys, on the first screen, which shows the Gabor at full contrast): the
// Gabor's spatial frequency, its sigma and its orientation. Space starts; escape ends.
#include <oculomata.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

using namespace Oculomata;

static const ProgramHelp help(
    "Two-interval forced-choice detection of a Gabor patch on a grey screen: the patch is in\n"
    "one of two intervals marked by the fixation turning black; QUEST sets each trial's\n"
    "contrast. One line per trial and the threshold (log10 contrast) go to standard output.",
    "Up/Down      choose a console variable (first screen)\n"
    "Left/Right   change it by its small step (with Shift, its large step)\n"
    "Space        starts the trials\n"
    "1, 2         the interval that held the Gabor\n"
    "Escape       ends the program (the threshold so far is printed)",
    "Frequency (c/px)   0.01 to 0.25 (0.05)\nSigma (px)         4 to 64 (16)\nOrientation (deg)  0 to 180 (45)");

namespace {

// The Gabor's parameters: console variables.
double frequency = 0.05, sigma = 16, orientation = 45;

const int kTrials = 40;
const int kFixationFrames = 30, kIntervalFrames = 12, kGapFrames = 30;  // at 60 Hz: 500, 200, 500 ms
const Color kGrey(128 / 255.0);
const Color kWhite(1.0), kBlack(0.0), kYellow(1.0, 1.0, 0.0);

// One frame: grey, the Gabor when shown, the fixation on top.
void frame(Canvas& canvas, const Grating& gabor, bool shown, const Color& fixation) {
  const Point centre(canvas.getHcenter(), canvas.getVcenter());
  canvas.clear(kGrey, Canvas::BACK);
  if (shown) gabor.draw(canvas, centre);
  canvas.rect(Rectangle().set(6, 6).centering(centre.x, centre.y), fixation);
}

// The Gabor as the console sets it: a cosine-phase carrier in a window of 6 sigma.
void follow(Grating& gabor) {
  gabor.setFrequency(frequency).setSigma(sigma).setOrientation(orientation).setSize(std::ceil(6 * sigma));
}

// The answer: 1 or 2 pressed once the fixation asks for it, or 0 for escape at any time.
int answer(Canvas& canvas, const Grating& gabor) {
  const Clock asked;  // now: the second interval is over
  for (;;) {
    frame(canvas, gabor, false, kYellow);
    canvas.flip();
    InputEvent e;
    while (Input::nextEvent(e)) {
      if (e.kind != InputEvent::KEY_DOWN) continue;
      if (e.code == Keyboard::ESCAPE) return 0;
      if (e.time < asked) continue;  // a guess before the question answers nothing
      if (e.code == Keyboard::NUM_1) return 1;
      if (e.code == Keyboard::NUM_2) return 2;
    }
  }
}

void GaborDetection() {
  Range f, s, o;
  // Each with its range, its large step and its small step.
  Independent << frequency | "Frequency (c/px)" | (0.01 <= f <= 0.25) | 0.05 | 0.01;
  Independent << sigma | "Sigma (px)" | (4.0 <= s <= 64.0) | 8.0 | 2.0;
  Independent << orientation | "Orientation (deg)" | (0.0 <= o <= 180.0) | 45.0 | 15.0;

  Canvas canvas(1024, 768, 32, 60.0, Canvas::FULLSCREEN);
  Grating::Settings settings;
  settings.mask = Grating::GAUSS;
  settings.phase = 0.25;  // a peak at the centre
  settings.mean = kGrey;
  Grating gabor(settings);

  // The first screen: the Gabor at full contrast, tuned on the console; space starts.
  VariableMonitor_Console::switchdrawing(true);
  for (bool start = false; !start;) {
    follow(gabor);
    frame(canvas, gabor, true, kWhite);
    canvas.msg("Press 1 or 2 for the interval that held the patch.  SPACE: start", 300, 700, kWhite);
    canvas.flip();
    InputEvent e;
    while (Input::nextEvent(e)) {
      if (e.kind != InputEvent::KEY_DOWN) continue;
      if (e.code == Keyboard::ESCAPE) return;
      start = start || e.code == Keyboard::SPACE;
    }
  }
  VariableMonitor_Console::switchdrawing(false);

  Quest::Settings q;
  q.guess = -1.5;  // log10 contrast
  q.guessSd = 2;
  Quest quest(q);
  std::mt19937 rng(std::random_device{}());
  for (int trial = 1; trial <= kTrials; ++trial) {
    const double logContrast = std::clamp(quest.quantile(), -3.0, 0.0);
    gabor.setContrast(std::pow(10.0, logContrast));
    const int target = std::uniform_int_distribution<int>(1, 2)(rng);

    frame(canvas, gabor, false, kWhite);
    canvas.flip(kFixationFrames);
    frame(canvas, gabor, target == 1, kBlack);
    canvas.flip(kIntervalFrames);
    frame(canvas, gabor, false, kWhite);
    canvas.flip(kGapFrames);
    frame(canvas, gabor, target == 2, kBlack);
    canvas.flip(kIntervalFrames);

    const int response = answer(canvas, gabor);
    if (response == 0) break;
    quest.update(logContrast, response == target);
    std::printf("trial %d: interval %d, log10 contrast %.3f, answer %d, %s\n", trial, target, logContrast, response,
                response == target ? "correct" : "wrong");
    std::fflush(stdout);
  }
  std::printf("Threshold: log10 contrast %.3f +- %.3f (QUEST mean +- SD, %d trials)\n", quest.mean(), quest.sd(),
              quest.trials());
  std::fflush(stdout);
}

}  // namespace

void oculomata_main() {
  Oculomata::initialize();
  Procedure p;
  p.setProcedure(GaborDetection);
  p.run();
}
