// questionnaire: a short questionnaire on the screen. A paragraph of instructions, then
// questions answered by typing a line (in whatever keyboard layout is in force, accents and
// dead keys included) or by a key from 1 to 7, and a closing line in Arabic and Hebrew. The
// answers are printed on the standard output when the last question is done, one a line:
//   question<TAB>answer
// Escape ends the questionnaire early; the answers given so far are printed.
#include <oculomata.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

using namespace Oculomata;

static const ProgramHelp help(
    "A short questionnaire: instructions, questions answered by typing a line or by a key\n"
    "from 1 to 7, and a closing line in Arabic and Hebrew. The answers are printed on the\n"
    "standard output, one a line (question, a tab, the answer).",
    "Space        goes on from the instructions\n"
    "typing       answers a text question (Back-space erases, Return ends the line)\n"
    "1 to 7       answers a rating question\n"
    "Escape       ends the questionnaire (the answers so far are printed)",
    "");

namespace {

const Color kInk(1.0, 1.0, 1.0);
const Color kDim(0.6, 0.6, 0.6);

// Ends the questionnaire from a rating question.
struct Abandoned {};

void printAnswers(const std::vector<std::pair<std::string, std::string>>& answers) {
  for (const auto& [question, answer] : answers) std::printf("%s\t%s\n", question.c_str(), answer.c_str());
  std::fflush(stdout);
}

void showInstructions(Canvas& canvas, const Font& font, const Font& small) {
  TextLayout paragraph;
  paragraph.align = TextLayout::LEFT;
  paragraph.anchor = TextLayout::MIDDLE;
  paragraph.wrapWidth = canvas.getWidth() * 0.7;
  paragraph.lineSpacing = 1.3;
  const std::string text =
      "Thank you for taking part. A few questions follow. Some are answered by typing: type "
      "your answer in your own keyboard layout, correct it with Back-space and end it with "
      "Return. Others are answered with a key from 1 (not at all) to 7 (very much). There are "
      "no right or wrong answers; answer as you feel.";
  TextLayout hint;
  hint.align = TextLayout::CENTER;
  hint.anchor = TextLayout::BOTTOM;
  Input::refresh();
  while (!Input::get(Keyboard::SPACE, Keyboard::PUSHED)) {
    if (Input::get(Keyboard::ESCAPE, Keyboard::PUSHED)) throw Abandoned();
    canvas.clear(Color::black, Canvas::BACK);
    canvas.text(font, text, canvas.getWidth() * 0.15, canvas.getVcenter(), kInk, paragraph);
    canvas.text(small, "Press Space to begin.", canvas.getHcenter(), canvas.getHeight() - 40, kDim, hint);
    canvas.flip();
  }
}

// A rating from 1 to 7 by the number keys (the top row or the keypad).
int askRating(Canvas& canvas, const Font& font, const Font& small, const std::string& question) {
  TextLayout centred;
  centred.align = TextLayout::CENTER;
  centred.anchor = TextLayout::MIDDLE;
  centred.wrapWidth = canvas.getWidth() * 0.8;
  Input::flushEvents();
  for (;;) {
    InputEvent e;
    while (Input::nextEvent(e)) {
      if (e.kind != InputEvent::KEY_DOWN) continue;
      if (e.code == Keyboard::ESCAPE) throw Abandoned();
      if (e.code >= Keyboard::NUM_1 && e.code <= Keyboard::NUM_7) return e.code - Keyboard::NUM_1 + 1;
      if (e.code >= Keyboard::PAD_1 && e.code <= Keyboard::PAD_7) return e.code - Keyboard::PAD_1 + 1;
    }
    canvas.clear(Color::black, Canvas::BACK);
    canvas.text(font, question, canvas.getHcenter(), canvas.getVcenter() - 40, kInk, centred);
    canvas.text(small, "1 = not at all   2   3   4   5   6   7 = very much", canvas.getHcenter(),
                canvas.getVcenter() + 40, kDim, centred);
    canvas.flip();
  }
}

void showClosing(Canvas& canvas, const Font& font, const Font& small) {
  TextLayout centred;
  centred.align = TextLayout::CENTER;
  centred.anchor = TextLayout::MIDDLE;
  Input::refresh();  // the Return that ended the last answer is not an answer here
  while (!Input::get(Keyboard::SPACE, Keyboard::PUSHED) && !Input::get(Keyboard::ESCAPE, Keyboard::PUSHED)) {
    canvas.clear(Color::black, Canvas::BACK);
    canvas.text(font, "Thank you!", canvas.getHcenter(), canvas.getVcenter() - 60, kInk, centred);
    canvas.text(font, "شكراً لمشاركتك", canvas.getHcenter(), canvas.getVcenter(), kInk, centred);  // Arabic
    canvas.text(font, "תודה על השתתפותך", canvas.getHcenter(), canvas.getVcenter() + 60, kInk, centred);  // Hebrew
    canvas.text(small, "Press Space to end.", canvas.getHcenter(), canvas.getHeight() - 60, kDim, centred);
    canvas.flip();
  }
}

void Questionnaire() {
  Canvas canvas(1024, 768, 32, 60.0, Canvas::FULLSCREEN);
  canvas.setClearColor(Color::black);
  const Font font("DejaVu Sans", 28);
  const Font small("DejaVu Sans", 20);
  std::vector<std::pair<std::string, std::string>> answers;
  try {
    showInstructions(canvas, font, small);
    for (const char* q : {"What is your first name?", "In which town were you born?"})
      answers.emplace_back(q, askText(canvas, font, q));
    for (const char* q : {"How rested do you feel?", "How much do you like puzzles?"})
      answers.emplace_back(q, std::to_string(askRating(canvas, font, small, q)));
    answers.emplace_back("Anything else you would like to tell us?",
                         askText(canvas, font, "Anything else you would like to tell us?"));
    showClosing(canvas, font, small);
  } catch (const Abandoned&) {
    std::fprintf(stderr, "The questionnaire was ended with Escape.\n");
  } catch (const TextEntryAbandoned&) {
    std::fprintf(stderr, "The questionnaire was ended with Escape.\n");
  }
  printAnswers(answers);
}

}  // namespace

void oculomata_main() {
  Oculomata::initialize();
  Procedure p;
  p.setDesign(Procedure::DEMO);
  p.setProcedure(Questionnaire);
  p.run();
}
