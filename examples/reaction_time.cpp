// Simple reaction time: after a random foreperiod a white square appears, and the subject
// presses the space bar as soon as they see it. The reaction time is taken from the time
// stamped on the key event, not from the frame in which the program noticed it, and it is
// measured from the moment the square reached the screen (Canvas::lastFlipTime): Input::waitKeys
// waits for it from that onset, for two seconds at most, while the square stays on screen.
//
// One CSV row per trial goes into the user area: trial,foreperiod_ms,rt_ms,anticipation.
// foreperiod_ms is the time from the onset of the blank frame to the onset of the square;
// rt_ms is empty when no press came within the response window; anticipation is 1 when the
// space bar went down before the square appeared.
//
// Space starts the session; the arrow keys set the number of trials on the console first.
// Escape ends it early (the trials done so far are kept).
#include <oculomata.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

using namespace Oculomata;

static const ProgramHelp help(
    "Simple reaction time: after a random foreperiod of 0.5 to 1.5 s a white square appears;\n"
    "press space as soon as you see it. One row per trial goes to\n"
    "reaction_time-<date>-<time>.csv in the user area (~/Documents/Oculomata).",
    "Space        starts the session, and answers\nUp/Down      choose a console variable\nLeft/Right   change it by its small step (with Shift, its large step)\nEscape       ends the session early (the trials done are kept)",
    "Trials  1 to 500 (20)");

namespace {

int trials = 20;  // a console variable: the number of trials

const double kForeperiodMin = 500.0;   // ms
const double kForeperiodMax = 1500.0;  // ms
const double kResponseWindow = 2000.0;  // ms after the onset
const double kInterTrial = 700.0;       // ms of blank screen after a response

void blank(Canvas& canvas, const Rectangle& fixation) {
  canvas.clear(Color::black, Canvas::BACK);
  canvas.rect(fixation, Color(0.5, 0.5, 0.5));
}

std::string resultFileName() {
  char stamp[32];
  const std::time_t now = std::time(nullptr);
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&now));
  return std::string("reaction_time-") + stamp + ".csv";
}

void ReactionTime() {
  Range range;
  Independent << trials | "Trials" | (1 <= range <= 500) | 10 | 1;

  Canvas canvas(Canvas::FULLSCREEN);
  Rectangle fixation, square;
  fixation.set(4, 4).centering(canvas.getHcenter(), canvas.getVcenter());
  square.set(100, 100).centering(canvas.getHcenter(), canvas.getVcenter());

  // The instructions until space (start) or escape (nothing is written); the console's
  // Trials is set on this screen, so it is drawn afresh each frame.
  std::vector<KeyResponse> pressed;
  while (pressed.empty()) {
    blank(canvas, fixation);
    const double x = canvas.getHcenter() - 230, y = canvas.getVcenter() - 60;
    canvas.msg("Press SPACE as soon as the white square appears.", x, y, Color::white);
    canvas.msg("SPACE: start      ESCAPE: quit", x, y + 24, Color::gray);
    canvas.flip();
    pressed = Input::getKeys({Keyboard::SPACE, Keyboard::ESCAPE});
  }
  if (pressed[0].key == Keyboard::ESCAPE) return;

  const std::string name = resultFileName();
  std::FILE* out = std::fopen(name.c_str(), "w");
  if (!out) throw Exception(typeid(Canvas), "FILE ACCESS ERROR", "Failed to open " + name + " for writing.");
  std::fputs("trial,foreperiod_ms,rt_ms,anticipation\n", out);
  std::fflush(out);

  bool quit = false;
  int done = 0;
  for (int trial = 1; trial <= trials && !quit; ++trial) {
    // The foreperiod: a blank frame held for a whole number of periods from its onset,
    // then the square.
    const int foreFrames = canvas.framesFor(Oculomata::random(kForeperiodMin, kForeperiodMax));
    Input::flushEvents();  // presses of the pause before count for nothing
    blank(canvas, fixation);
    canvas.flipAfter(foreFrames);
    const Clock blankOnset = canvas.lastFlipTime();

    blank(canvas, fixation);
    canvas.rect(square, Color::white);
    canvas.flip();
    const Clock onset = canvas.lastFlipTime();

    // The presses queued in the foreperiod (anticipations) and any since the onset; else the
    // first from the onset on, while the square stays, within the response window.
    bool anticipation = false;
    KeyResponse response;
    response.timedOut = true;  // none yet
    for (const KeyResponse& k : Input::getKeys({Keyboard::SPACE, Keyboard::ESCAPE})) {
      if (k.key == Keyboard::SPACE && k.time < onset) anticipation = true;
      else if (response.timedOut) response = k;
    }
    if (response.timedOut) response = Input::waitKeys({Keyboard::SPACE, Keyboard::ESCAPE}, kResponseWindow, onset);
    if (response.key == Keyboard::ESCAPE) break;
    const bool responded = !response.timedOut;
    const double rtMs = (response.time - onset).toMilliseconds();

    char rt[32] = "";
    if (responded) std::snprintf(rt, sizeof rt, "%.3f", rtMs);
    std::fprintf(out, "%d,%.3f,%s,%d\n", trial, (onset - blankOnset).toMilliseconds(), rt, anticipation ? 1 : 0);
    std::fflush(out);
    ++done;

    blank(canvas, fixation);
    canvas.flip(canvas.framesFor(kInterTrial));
    quit = !Input::getKeys({Keyboard::ESCAPE}).empty();
  }
  std::fclose(out);

  std::error_code ec;
  const std::filesystem::path where = std::filesystem::absolute(name, ec);
  std::printf("%d trial%s written to %s\n", done, done == 1 ? "" : "s", ec ? name.c_str() : where.string().c_str());
}

}  // namespace

void oculomata_main() {
  Oculomata::initialize();
  Procedure p;
  p.setDesign(Procedure::DEMO);  // the console shows "Trials"
  p.setProcedure(ReactionTime);
  p.run();
}
