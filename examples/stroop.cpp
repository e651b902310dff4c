// stroop: the Stroop colour-word task. A colour word (RED, GREEN, BLUE) appears in an ink
// that matches it or not, and the participant answers the ink with R, G or B as fast as
// they can. A practice block with feedback comes first, then the main blocks (--blocks)
// with a break screen between them. The conditions are read from stroop.csv (word, ink,
// congruent, key), and an Experiment writes one row per trial into the user area's data/
// folder: the loops' condition columns and indices, then response, correct and rt_ms, the
// reaction time from the word's onset on screen to the time stamped on the key event.
// Escape ends the session at once; the rows written stay and the record says "escape".
#include <oculomata.h>

#include <algorithm>
#include <cstdio>
#include <string>

#ifndef OCULOMATA_STROOP_CONDITIONS
#define OCULOMATA_STROOP_CONDITIONS "stroop.csv"
#endif

using namespace Oculomata;

static const ProgramHelp help(
    "The Stroop task: colour words in an ink that matches them or not; answer the ink.\n"
    "A practice block with feedback, then the main blocks with a break between them. One row\n"
    "per trial goes to data/stroop_<participant>_s<session>_<date>.csv in the user area.",
    "R, G, B   answer red, green, blue ink\n"
    "Space     goes on from the instructions and the breaks\n"
    "Escape    ends the session (the rows written stay; the record says \"escape\")",
    "");
static const Option blocks("blocks", 2, "main blocks of trials", 1, 20);
static const Option repeats("repeats", 2, "how often each condition comes in a main block", 1, 20);
static const Option conditionsFile("conditions", OCULOMATA_STROOP_CONDITIONS,
                                   "the conditions file (columns word, ink, congruent, key)");

namespace {

const double kFixationMs = 500, kResponseMs = 2500, kFeedbackMs = 700;

Color inkColor(const std::string& ink) {
  return ink == "red" ? Color(1, 0, 0) : ink == "green" ? Color(0, 1, 0) : Color(0, 0, 1);
}

// The frames that last about ms on this canvas.
int frames(const Canvas& canvas, double ms) { return std::max(1, static_cast<int>(ms / canvas.getFrameDuration() + 0.5)); }

// One frame of text in the middle of the screen.
void draw(Canvas& canvas, const Font& font, const std::string& text, const Color& color) {
  TextLayout centred;
  centred.align = TextLayout::CENTER;
  centred.anchor = TextLayout::MIDDLE;
  canvas.clear(Color::black, Canvas::BACK);
  canvas.text(font, text, canvas.getHcenter(), canvas.getVcenter(), color, centred);
}

// The first key down among R, G, B, Space and Escape since the last call ("" for none).
// Escape ends the session then and there. when is the key's own time stamp.
std::string keyPressed(Experiment& exp, Clock& when) {
  InputEvent e;
  while (Input::nextEvent(e)) {
    if (e.kind != InputEvent::KEY_DOWN) continue;
    if (e.code == Keyboard::ESCAPE) exp.abort();
    when = e.time;
    if (e.code == Keyboard::R) return "r";
    if (e.code == Keyboard::G) return "g";
    if (e.code == Keyboard::B) return "b";
    if (e.code == Keyboard::SPACE) return "space";
  }
  return "";
}

// Drops the keys pressed so far, all but Escape.
void discardKeys(Experiment& exp) {
  Clock when;
  while (!keyPressed(exp, when).empty()) {
  }
}

// The same for an answer: Space is none.
std::string answer(Experiment& exp, Clock& when) {
  const std::string key = keyPressed(exp, when);
  return key == "space" ? "" : key;
}

// Text until Space.
void message(Experiment& exp, Canvas& canvas, const Font& font, const std::string& text) {
  Clock when;
  discardKeys(exp);
  do {
    draw(canvas, font, text, Color::white);
    canvas.flip();
  } while (keyPressed(exp, when) != "space");
}

// One trial: fixation, then the word until an answer or the time is up.
bool runTrial(Experiment& exp, Canvas& canvas, const Font& big, Trial& trial) {
  draw(canvas, big, "+", Color::white);
  canvas.flip(frames(canvas, kFixationMs));
  discardKeys(exp);  // a key pressed before the word counts for nothing
  std::string response;
  Clock onset, when;
  for (int f = 0; f < frames(canvas, kResponseMs) && response.empty(); ++f) {
    draw(canvas, big, trial.text("word"), inkColor(trial.text("ink")));
    canvas.flip();
    if (f == 0) onset = canvas.lastFlipTime();
    response = answer(exp, when);
  }
  const bool correct = response == trial.text("key");
  trial.set("response", response.empty() ? "none" : response).set("correct", correct);
  if (!response.empty()) trial.set("rt_ms", (when - onset).toMilliseconds());
  return correct;
}

void Stroop() {
  const Conditions conditions = Conditions::load(conditionsFile.text());
  Canvas canvas(1024, 768, 32, 60.0, Canvas::FULLSCREEN);
  const Font font("DejaVu Sans", 28), big("DejaVu Sans", 96);

  Experiment exp("stroop", {"response", "correct", "rt_ms"});
  Loop& practice = exp.loop("practice", conditions, 1, TrialSequence::RANDOM);
  Loop& mainBlocks = exp.loop("blocks", Conditions(), blocks.asInt(), TrialSequence::SEQUENTIAL, 0);
  Loop& trials = exp.loop("trials", conditions, repeats.asInt(), TrialSequence::RANDOM);

  message(exp, canvas, font, "Name the INK colour of each word, as fast as you can:\n"
                             "R for red, G for green, B for blue.\n\nPress Space to practise.");
  for (Trial& trial : practice) {
    const bool correct = runTrial(exp, canvas, big, trial);
    draw(canvas, font, correct ? "Correct" : "Wrong", correct ? Color::white : Color(1, 0.5, 0.5));
    canvas.flip(frames(canvas, kFeedbackMs));
  }
  message(exp, canvas, font, "Now the real thing, without feedback.\n\nPress Space to begin.");
  for (Trial& block : mainBlocks) {
    for (Trial& trial : trials) runTrial(exp, canvas, big, trial);
    if (!block.isLast())
      message(exp, canvas, font, "Block " + std::to_string(block.index() + 1) + " of " + std::to_string(block.count()) +
                                     " done. Take a break.\n\nPress Space to go on.");
  }
  exp.data().close();
  std::printf("%ld trials written to %s\n", exp.data().rows(), exp.data().path().c_str());
}

}  // namespace

void oculomata_main() {
  Oculomata::initialize();
  Stroop();
}
