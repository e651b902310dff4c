// A contrast threshold by two-alternative forced choice: a grating patch appears left or
// right of the fixation for 12 frames, and the participant presses Left or Right for the side
// it was on. QUEST chooses the log contrast of each trial; the sides come from the
// experiment's loop over the two sides (each equally often, in a seeded random order). Each
// trial is a row of the session's data file, written the moment it is answered: the loop's
// columns (side and its indices) and
//   trial,log_contrast,response,correct,rt_ms,onset_ms
// rt_ms is from the patch's onset to the key event's own time stamp; onset_ms is the onset
// on the data file's clock (DataFile::ms), which the frame log beside it shares. At the end
// the threshold (QUEST's mean ± SD, in log10 contrast) is shown and printed with the files.
//
// On an eight-bit output a patch below about 0.4 % contrast is no longer the grating drawn:
// its swing around mid-grey is half a level of 255 or less, and it shows as a step of one
// level. --output pseudo-gray (1786 grey levels), ten-bit or mono++ (a Bits++ box) show
// finer steps (Canvas::setOutput), and --calibration FILE makes the contrasts those of the
// display's measured luminance (Canvas::setCalibration).
#include <oculomata.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

using namespace Oculomata;

static const ProgramHelp help(
    "A two-alternative forced-choice contrast threshold: a grating patch appears left or\n"
    "right of the fixation for 12 frames; answer with the arrow key of its side. QUEST sets\n"
    "each trial's contrast. Rows go to data/contrast_threshold_<participant>_s<session>_<date>\n"
    ".csv in the user area (~/Documents/Oculomata), with a .json record and the frame log.\n"
    "On an eight-bit output a contrast below about 0.4 % is no longer the grating drawn: its\n"
    "swing around mid-grey is half a level of 255 or less, and the patch shows as a step of one\n"
    "level. For such contrasts use --output pseudo-gray (1786 grey levels by bit-stealing),\n"
    "ten-bit (a 30-bit display) or mono++ (a Bits++ box in Mono++ mode), with --calibration\n"
    "FILE, the display's luminance calibration (JSON as Calibration::save writes it), so that\n"
    "the contrasts are those of the luminance measured.",
    "Space   starts the session (on the first screen)\n"
    "Left    the patch was left of the fixation\n"
    "Right   the patch was right of the fixation\n"
    "Escape  ends the session at once (the trials answered are kept)",
    "");
static const Option trials("trials", 40, "the number of trials", 2, 1000);
static const Option output("output", "eight-bit", {"eight-bit", "pseudo-gray", "ten-bit", "mono++"},
                           "how frames reach the display");
static const Option calibration("calibration", "",
                                "a luminance calibration file (JSON; a relative path is read from the "
                                "folder the program was started in)");

namespace {

constexpr int kPatchFrames = 12;
constexpr int kPatchRadius = 64;        // pixels: the patch is 129 × 129
constexpr double kWavelength = 16;      // pixels per grating cycle
constexpr double kSigma = 24;           // pixels: the Gaussian window's SD
constexpr int kOffset = 200;            // pixels from the fixation to the patch centre
constexpr double kFixationMs = 500;     // blank with fixation before each patch
constexpr double kMinLogContrast = -3;  // the lowest contrast shown, 0.1 %

const Color kBackground(0.5, 0.5, 0.5);
const Color kWaiting = Color::white;  // fixation before the patch
const Color kAnswer = Color::black;   // fixation while the answer is awaited (grey outputs show no hue)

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

Canvas::OutputMode outputMode(const std::string& name) {
  if (name == "pseudo-gray") return Canvas::PSEUDO_GRAY;
  if (name == "ten-bit") return Canvas::TEN_BIT;
  if (name == "mono++") return Canvas::MONO_PLUS_PLUS;
  return Canvas::EIGHT_BIT;
}

void background(Canvas& canvas, const Rectangle& fixation, const Color& fix) {
  canvas.clear(kBackground, Canvas::BACK);
  canvas.rect(fixation, fix);
}

void ContrastThreshold() {
  Canvas canvas;
  canvas.setOutput(outputMode(output.text()));  // before the opening: ten-bit asks for its visual then
  const std::string& file = calibration.text();
  if (!file.empty()) canvas.setCalibration(Calibration::load(file[0] == '/' ? file : startFolder() + "/" + file));
  canvas.set(Canvas::FULLSCREEN);
  canvas.recordFrames(true);
  const double cx = canvas.getHcenter(), cy = canvas.getVcenter();
  Rectangle fixation;
  fixation.set(6, 6).centering(cx, cy);
  Patch patch;

  // The first screen, until Space (or Escape: nothing is written).
  background(canvas, fixation, kWaiting);
  canvas.msg("A faint grating appears left or right of the square.", cx - 300, cy + 80, Color::white);
  canvas.msg("Press LEFT or RIGHT for its side; guess when unsure.", cx - 300, cy + 104, Color::white);
  canvas.msg("SPACE: start      ESCAPE: quit", cx - 300, cy + 128, Color::white);
  canvas.flip();
  if (Input::waitKeys({Keyboard::SPACE, Keyboard::ESCAPE}).key == Keyboard::ESCAPE) return;

  Experiment exp("contrast_threshold", {"trial", "log_contrast", "response", "correct", "rt_ms", "onset_ms"});
  const Conditions sides = Conditions::parse("side\nleft\nright\n", "the sides");
  Loop& loop = exp.loop("trials", sides, (trials.asInt() + 1) / 2, TrialSequence::RANDOM);
  Quest::Settings settings;
  settings.guess = -1;
  settings.guessSd = 2;
  Quest quest(settings);
  exp.data().setMeta("quest", "guess -1, guessSd 2, pThreshold 0.82, beta 3.5, delta 0.01, gamma 0.5, grain 0.01, range 5");

  const int fixationFrames = canvas.framesFor(kFixationMs);
  for (Trial& trial : loop) {
    const bool right = trial.text("side") == "right";
    const double logContrast = std::clamp(quest.quantile(), kMinLogContrast, 0.0);

    background(canvas, fixation, kWaiting);
    canvas.flipAfter(fixationFrames);
    background(canvas, fixation, kWaiting);
    patch.draw(canvas, cx + (right ? kOffset : -kOffset), cy, std::pow(10.0, logContrast));
    canvas.flipAfter(kPatchFrames);
    const Clock onset = canvas.lastFlipTime();
    background(canvas, fixation, kAnswer);
    canvas.flip();

    // The answer: the first Left or Right from the patch's onset on (a key before it answers nothing).
    const KeyResponse key = Input::waitKeys({Keyboard::LEFT, Keyboard::RIGHT, Keyboard::ESCAPE}, -1, onset);
    if (key.key == Keyboard::ESCAPE) exp.abort();
    const bool correct = (key.key == Keyboard::RIGHT) == right;
    quest.update(logContrast, correct);
    trial.set("trial", static_cast<int>(trial.index()) + 1)
        .set("log_contrast", logContrast)
        .set("response", key.key == Keyboard::RIGHT ? "right" : "left")
        .set("correct", correct)
        .set("rt_ms", key.rtMs)
        .set("onset_ms", exp.data().ms(onset));
    if (static_cast<int>(trial.index()) + 1 == trials.asInt()) break;  // an odd number ends a pair early
  }

  char result[160];
  std::snprintf(result, sizeof result, "Threshold: log10 contrast %.3f +- %.3f (QUEST mean +- SD, %d trials)",
                quest.mean(), quest.sd(), quest.trials());
  exp.data().setMeta("threshold_mean", std::to_string(quest.mean()));
  exp.data().setMeta("threshold_sd", std::to_string(quest.sd()));
  const std::string csv = exp.data().path(), json = exp.data().metadataPath();
  exp.data().close();

  // The result on screen and printed, until a key.
  background(canvas, fixation, kWaiting);
  canvas.msg(result, 40, cy - 40, Color::white);
  canvas.msg("Data: " + csv, 40, cy + 60, Color::white);
  canvas.msg("Any key ends.", 40, cy + 90, Color::white);
  canvas.flip();
  std::printf("%s\nData: %s\nRecord: %s\n", result, csv.c_str(), json.c_str());
  std::fflush(stdout);
  Input::waitKeys();
}

}  // namespace

void oculomata_main() {
  Oculomata::initialize();
  ContrastThreshold();
}
