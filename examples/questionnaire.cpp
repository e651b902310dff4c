// questionnaire: a short questionnaire on the screen. A paragraph of instructions, then two
// pages of questions shown with Form: lines typed in whatever keyboard layout is in force
// (accents and dead keys included), a choice, a rating from 1 to 7 and a slider, answered with
// the mouse or the keyboard; and a closing line in Arabic and Hebrew. The answers are printed
// on the standard output when the last page is done, one a line:
//   question<TAB>answer
// Escape ends the questionnaire early; the answers of the pages finished are printed.
#include <oculomata.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

using namespace Oculomata;

static const ProgramHelp help(
    "A short questionnaire: instructions, two pages of questions answered by typing a line,\n"
    "by a choice, by a rating from 1 to 7 and by a slider, with the mouse or the keyboard, and a\n"
    "closing line in Arabic and Hebrew. The answers are printed on the standard output, one a\n"
    "line (question, a tab, the answer).",
    "Space        goes on from the instructions\n"
    "mouse        a click answers a choice or rating, a drag moves the slider\n"
    "Tab, Up/Down go to the next or previous question\n"
    "Left/Right   change a choice, rating or slider; 1 to 7 choose a rating\n"
    "typing       answers a text question (Back-space erases)\n"
    "Return       goes on to the next question, and on the button to the next page\n"
    "Escape       ends the questionnaire (the answers of the pages done are printed)",
    "");

namespace {

const Color kInk(1.0, 1.0, 1.0);
const Color kDim(0.6, 0.6, 0.6);

// Ends the questionnaire from the instructions.
struct Abandoned {};

using Answers = std::vector<std::pair<std::string, std::string>>;

void printAnswers(const Answers& answers) {
  for (const auto& [question, answer] : answers) std::printf("%s\t%s\n", question.c_str(), answer.c_str());
  std::fflush(stdout);
}

// Shows a page and adds its answers, each under its question, in the page's order.
void askPage(Canvas& canvas, Form& page, const std::vector<std::pair<std::string, std::string>>& questions,
             Answers& answers) {
  const FormAnswers given = page.show(canvas);
  for (const auto& [name, question] : questions) answers.emplace_back(question, given.at(name).text);
}

void showInstructions(Canvas& canvas, const Font& font, const Font& small) {
  TextLayout paragraph;
  paragraph.align = TextLayout::LEFT;
  paragraph.anchor = TextLayout::MIDDLE;
  paragraph.wrapWidth = canvas.getWidth() * 0.7;
  paragraph.lineSpacing = 1.3;
  const std::string text =
      "Thank you for taking part. Two pages of questions follow. Answer with the mouse, or "
      "with the keyboard: Tab goes to the next question, the arrow keys change an answer, and "
      "typing answers a question with a line, in your own keyboard layout. The button at the "
      "bottom of a page goes on. There are no right or wrong answers; answer as you feel.";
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
  Answers answers;
  try {
    showInstructions(canvas, font, small);
    Form about(font);
    about.text("name", "What is your first name?")
        .text("town", "In which town were you born?")
        .submitLabel("Next");
    askPage(canvas, about, {{"name", "What is your first name?"}, {"town", "In which town were you born?"}}, answers);
    Form feelings(font);
    feelings.choice("hand", "Which hand do you write with?", {"left", "right", "both"})
        .rating("rested", "How rested do you feel?", 7, "not at all", "very much")
        .slider("puzzles", "How much do you like puzzles?", 0, 100, {0, 25, 50, 75, 100})
        .text("else", "Anything else you would like to tell us?");
    askPage(canvas, feelings,
            {{"hand", "Which hand do you write with?"},
             {"rested", "How rested do you feel?"},
             {"puzzles", "How much do you like puzzles?"},
             {"else", "Anything else you would like to tell us?"}},
            answers);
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
