// oculomata-questionnaire end to end: typed answers (with a Back-space) and ratings are
// printed, one a line, when the closing screen is left; escape ends early with the answers
// given so far.
#include <string>

#include "example_support.h"

using namespace ExampleTest;

namespace {

// The answer line of a text question: the caret stands at its left edge while the line is
// empty, and reaches below the baseline, where no typed letter of these answers does.
constexpr int kCaretX = 205, kCaretTop = 290, kCaretLow = 309;

bool emptyLineShown(const ScreenShot& s) {
  return s.brightest(kCaretX, kCaretTop, kCaretX, kCaretTop) == 255 &&
         s.brightest(kCaretX, kCaretLow, kCaretX, kCaretLow) == 255;
}
// Typed letters right of the caret's first place.
bool typedLineShown(const ScreenShot& s) { return s.brightest(215, 285, 500, 305) == 255; }
// The grey scale under a rating question (the closing screen's Hebrew line is white there).
bool scaleShown(const ScreenShot& s) { return s.brightest(200, 390, 820, 420) > 0; }

// Types an answer once its question is on the screen, and Return once it shows.
void answerTextQuestion(const std::vector<std::string>& keys) {
  ASSERT_TRUE(emptyLineShown(waitForScreen(emptyLineShown, 20)));
  for (const std::string& k : keys) ASSERT_TRUE(VantorelTest::tapKey(k));
  ASSERT_TRUE(typedLineShown(waitForScreen(typedLineShown, 20)));
  ASSERT_TRUE(VantorelTest::tapKey("Return"));
}

// Keeps the question band of the screen, to see when the next question replaces it.
std::vector<VantorelTest::Rgb> questionBand(const ScreenShot& s) {
  return std::vector<VantorelTest::Rgb>(s.pixels.begin() + 300 * s.width, s.pixels.begin() + 380 * s.width);
}

using QuestionnaireTest = ExampleProgramTest;

TEST_F(QuestionnaireTest, PrintsTheTypedAnswersAndRatings) {
  ProgramRun run(OCULOMATA_QUESTIONNAIRE);
  ASSERT_TRUE(run.started());
  // The instructions, then Space.
  ASSERT_TRUE(waitForScreen([](const ScreenShot& s) { return s.brightest(0, 0, 1023, 767) == 255; }, 20).ok());
  ASSERT_TRUE(VantorelTest::tapKey("space"));
  answerTextQuestion({"a", "n", "x", "BackSpace", "a"});
  answerTextQuestion({"o", "s", "l", "o"});
  ScreenShot first = waitForScreen(scaleShown, 20);
  ASSERT_TRUE(scaleShown(first));
  ASSERT_TRUE(VantorelTest::tapKey("5"));
  const auto band = questionBand(first);
  ScreenShot second = waitForScreen([&](const ScreenShot& s) { return scaleShown(s) && questionBand(s) != band; }, 20);
  ASSERT_TRUE(scaleShown(second));
  ASSERT_TRUE(VantorelTest::tapKey("KP_7"));
  answerTextQuestion({"n", "o"});
  // The closing screen, then Space ends the program.
  const auto closing = [](const ScreenShot& s) { return s.brightest(380, 430, 640, 460) == 255; };
  ASSERT_TRUE(closing(waitForScreen(closing, 20)));
  ASSERT_TRUE(VantorelTest::tapKey("space"));
  ASSERT_TRUE(run.waitEnd(20)) << run.output();
  EXPECT_EQ(run.status(), 0);
  EXPECT_EQ(run.output(),
            "What is your first name?\tana\n"
            "In which town were you born?\toslo\n"
            "How rested do you feel?\t5\n"
            "How much do you like puzzles?\t7\n"
            "Anything else you would like to tell us?\tno\n");
}

TEST_F(QuestionnaireTest, EscapeEndsWithTheAnswersSoFar) {
  ProgramRun run(OCULOMATA_QUESTIONNAIRE);
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(waitForScreen([](const ScreenShot& s) { return s.brightest(0, 0, 1023, 767) == 255; }, 20).ok());
  ASSERT_TRUE(VantorelTest::tapKey("space"));
  answerTextQuestion({"e", "v", "a"});
  ASSERT_TRUE(emptyLineShown(waitForScreen(emptyLineShown, 20)));
  ASSERT_TRUE(VantorelTest::tapKey("Escape"));
  ASSERT_TRUE(run.waitEnd(20)) << run.output();
  EXPECT_EQ(run.status(), 0);
  EXPECT_EQ(run.output(), "The questionnaire was ended with Escape.\nWhat is your first name?\teva\n");
}

}  // namespace
