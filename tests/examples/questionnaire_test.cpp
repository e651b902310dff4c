// oculomata-questionnaire end to end: the two pages of its form answered with the keyboard
// (a typed line with a Back-space, a choice, a rating, a slider) are printed, one a line,
// when the closing screen is left; escape ends early with the answers of the pages done.
#include <string>

#include "example_support.h"

using namespace ExampleTest;

namespace {

// The form's focus bar, in its amber, left of the items: a page of the form is on the screen.
bool formShown(const ScreenShot& s) {
  for (int y = 0; y < s.height; ++y) {
    const VantorelTest::Rgb& p = s.at(84, y);
    if (p.r == 255 && p.b == 0 && p.g > 128) return true;
  }
  return false;
}
// The first page (two typed lines and its button) leaves the lower part of the screen empty;
// the second reaches into it.
bool firstPage(const ScreenShot& s) { return formShown(s) && s.brightest(0, 450, 1023, 767) == 0; }
bool secondPage(const ScreenShot& s) { return formShown(s) && s.brightest(0, 450, 1023, 767) > 0; }

void tapKeys(const std::vector<std::string>& keys) {
  for (const std::string& k : keys) ASSERT_TRUE(VantorelTest::tapKey(k)) << k;
}

// Waits for a page, and for its first frame's onset, from which the form takes input.
void waitForPage(bool (*page)(const ScreenShot&)) {
  ASSERT_TRUE(page(waitForScreen(page, 20)));
  pause(0.1);
}

using QuestionnaireTest = ExampleProgramTest;

TEST_F(QuestionnaireTest, PrintsTheAnswersOfBothPages) {
  ProgramRun run(OCULOMATA_QUESTIONNAIRE);
  ASSERT_TRUE(run.started());
  // The instructions, then Space.
  ASSERT_TRUE(waitForScreen([](const ScreenShot& s) { return s.brightest(0, 0, 1023, 767) == 255; }, 20).ok());
  ASSERT_TRUE(VantorelTest::tapKey("space"));
  waitForPage(firstPage);
  // Two lines, Tab between them; Return goes to the button, Return leaves the page.
  tapKeys({"a", "n", "x", "BackSpace", "a", "Tab", "o", "s", "l", "o", "Return", "Return"});
  waitForPage(secondPage);
  // Right twice: the second hand; 5; the slider from its middle one step up; a line.
  tapKeys({"Right", "Right", "Return", "5", "Return", "Right", "Right", "Return", "n", "o", "Return", "Return"});
  // The closing screen, then Space ends the program.
  const auto closing = [](const ScreenShot& s) { return !formShown(s) && s.brightest(380, 430, 640, 460) == 255; };
  ASSERT_TRUE(closing(waitForScreen(closing, 20)));
  ASSERT_TRUE(VantorelTest::tapKey("space"));
  ASSERT_TRUE(run.waitEnd(20)) << run.output();
  EXPECT_EQ(run.status(), 0);
  EXPECT_EQ(run.output(),
            "What is your first name?\tana\n"
            "In which town were you born?\toslo\n"
            "Which hand do you write with?\tright\n"
            "How rested do you feel?\t5\n"
            "How much do you like puzzles?\t51\n"
            "Anything else you would like to tell us?\tno\n");
}

TEST_F(QuestionnaireTest, EscapeEndsWithTheAnswersOfThePagesDone) {
  ProgramRun run(OCULOMATA_QUESTIONNAIRE);
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(waitForScreen([](const ScreenShot& s) { return s.brightest(0, 0, 1023, 767) == 255; }, 20).ok());
  ASSERT_TRUE(VantorelTest::tapKey("space"));
  waitForPage(firstPage);
  tapKeys({"e", "v", "a", "Tab", "Return", "Return"});
  waitForPage(secondPage);
  tapKeys({"Right", "Escape"});
  ASSERT_TRUE(run.waitEnd(20)) << run.output();
  EXPECT_EQ(run.status(), 0);
  EXPECT_EQ(run.output(),
            "The questionnaire was ended with Escape.\n"
            "What is your first name?\teva\n"
            "In which town were you born?\t\n");
}

}  // namespace
