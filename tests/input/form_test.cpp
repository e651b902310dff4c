// Form on a canvas of the test's own server, answered by keys, clicks and drags injected with
// XTest from a second thread once the form is on the screen.
#include "input_fixture.h"

#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <GL/gl.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "canvas/canvas.h"
#include "core/exception.h"
#include "experiment/data_file.h"
#include "pixels.h"
#include "text/ask_text.h"
#include "process/options.h"
#include "text/font.h"
#include "process/options.h"
#include "text/form.h"
#include "text/participant_fields.h"

using namespace Oculomata;
using OculomataTest::InputTest;
using OculomataTest::runCommand;
using OculomataTest::waitFor;

namespace {

class FormTest : public InputTest {
protected:
  void SetUp() override {
    InputTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(runCommand("setxkbmap -display " + server_->display() + " us >/dev/null 2>&1"), 0);
    CanvasTest::holdDriver();
    canvas_ = std::make_unique<Canvas>(1024, 768, 32, 60.0, Canvas::FULLSCREEN);
    ASSERT_TRUE(canvas_->isCreated());
    canvas_->setClearColor(Color::black);
    canvas_->clear(Canvas::BOTH);
    canvas_->flip();
    font_ = std::make_unique<Oculomata::Font>("DejaVu Sans", 24);
  }
  void TearDown() override {
    if (actor_.joinable()) actor_.join();
    font_.reset();
    canvas_.reset();
    InputTest::TearDown();
  }
  // The screen's pixel at (x, y), as 0xRRGGBB.
  unsigned long pixel(int x, int y) {
    XImage* image = XGetImage(display_, DefaultRootWindow(display_), x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return 0;
    const unsigned long p = XGetPixel(image, 0, 0) & 0xFFFFFF;
    XDestroyImage(image);
    return p;
  }
  // Whether any pixel of the box is the highlight colour (amber: full red, no blue).
  bool highlightIn(int x0, int y0, int x1, int y1) {
    XImage* image = XGetImage(display_, DefaultRootWindow(display_), x0, y0, x1 - x0 + 1, y1 - y0 + 1, AllPlanes, ZPixmap);
    if (!image) return false;
    bool found = false;
    for (int y = 0; y <= y1 - y0 && !found; ++y)
      for (int x = 0; x <= x1 - x0 && !found; ++x) found = isHighlight(XGetPixel(image, x, y) & 0xFFFFFF);
    XDestroyImage(image);
    return found;
  }
  static bool isHighlight(unsigned long p) { return (p >> 16) == 0xFF && (p & 0xFF) == 0 && ((p >> 8) & 0xFF) > 0x80; }
  bool highlightAt(int x, int y) { return isHighlight(pixel(x, y)); }
  // Runs act once anything but black is on the screen (the form's first frame) and its onset
  // has passed.
  void whenShown(std::function<void()> act) {
    actor_ = std::thread([this, act] {
      if (!waitFor([this] { return anythingShown(); }, std::chrono::milliseconds(60000)))
        return;
      // The onset is the retrace after the frame went to the screen: input is taken from then.
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      act();
      // A step that failed would leave the form waiting: Escape ends it.
      if (::testing::Test::HasFatalFailure()) keys({"Escape"});
    });
  }
  bool anythingShown() {
    XImage* image = XGetImage(display_, DefaultRootWindow(display_), 0, 0, 1024, 768, AllPlanes, ZPixmap);
    if (!image) return false;
    bool shown = false;
    for (int y = 0; y < 768 && !shown; y += 2)
      for (int x = 0; x < 1024 && !shown; ++x) shown = (XGetPixel(image, x, y) & 0xFFFFFF) != 0;
    XDestroyImage(image);
    return shown;
  }
  void keys(const std::vector<const char*>& names) {
    for (const char* n : names) {
      const unsigned code = keycodeOf(XStringToKeysym(n));
      ASSERT_NE(code, 0u) << n;
      tap(code);
    }
  }
  // Moves the pointer and waits until the framework has seen it there.
  void pointTo(int x, int y) {
    moveTo(x, y);
    ASSERT_TRUE(waitFor([x, y] { return int(Mouse::x) == x && int(Mouse::y) == y; })) << x << "," << y;
  }
  void click(int x, int y) {
    pointTo(x, y);
    button(1, true);
    button(1, false);
  }
  static int centreX(const Rectangle& r) { return static_cast<int>(std::lround((r.left + r.right) / 2)); }
  static int centreY(const Rectangle& r) { return static_cast<int>(std::lround((r.top + r.bottom) / 2)); }
  // Every item's answer was given after the first onset, in the form's order.
  static void expectTimesInOrder(const FormAnswers& a) {
    Clock before = a.shownAt();
    EXPECT_GT(before.ticks, 0u);
    for (const std::string& name : a.names()) {
      const FormAnswer& x = a.at(name);
      EXPECT_GT(x.time, before) << name;
      EXPECT_GT(x.ms, 0) << name;
      EXPECT_DOUBLE_EQ(x.ms, (x.time - a.shownAt()).toMilliseconds()) << name;
      before = x.time;
    }
  }
  // The four kinds, as the keyboard and the mouse tests answer them.
  Form allKinds() {
    Form form(*font_);
    form.choice("hand", "Which hand do you write with?", {"left", "right", "both"})
        .rating("rested", "How rested do you feel?", 7, "not at all", "very much")
        .slider("confidence", "How sure are you?", 0, 10, {0, 5, 10})
        .text("town", "In which town were you born?");
    return form;
  }

  std::unique_ptr<Canvas> canvas_;
  std::unique_ptr<Oculomata::Font> font_;
  std::thread actor_;
};

TEST_F(FormTest, TheKeyboardAnswersEveryKindAndTheGlStateIsKept) {
  Form form = allKinds();
  // The state a caller left, which the form must give back.
  canvas_->setClearColor(Color(0.0, 0.0, 0.0));
  glClearColor(0.25f, 0.5f, 0.75f, 1.0f);
  glColor4f(0.1f, 0.2f, 0.3f, 0.4f);
  GLfloat clearBefore[4], colourBefore[4];
  glGetFloatv(GL_COLOR_CLEAR_VALUE, clearBefore);
  glGetFloatv(GL_CURRENT_COLOR, colourBefore);
  const GLboolean blendBefore = glIsEnabled(GL_BLEND), textureBefore = glIsEnabled(GL_TEXTURE_2D);
  const bool pointerBefore = Mouse::show_local_pointer_;
  whenShown([this] {
    // Choice: Right chooses the first option, Right again the second; Return goes on.
    // Rating: 5; Tab goes on. Slider: Right puts it at the middle, Right steps 1/100 up, twice,
    // Left one back. Text: "ab", Left, "c" before the b, End, Back-space and Delete (at the end:
    // nothing), then "d"; Return goes to the button, Return ends.
    keys({"Right", "Right", "Return", "5", "Tab", "Right", "Right", "Right", "Left", "Tab",
          "a", "b", "Left", "c", "End", "BackSpace", "Delete", "d", "Return", "Return"});
  });
  const FormAnswers a = form.show(*canvas_);
  EXPECT_EQ(a.names(), (std::vector<std::string>{"hand", "rested", "confidence", "town"}));
  EXPECT_EQ(a.at("hand").text, "right");
  EXPECT_EQ(a.at("hand").index, 1);
  EXPECT_FALSE(a.at("hand").numeric);
  EXPECT_EQ(a.at("rested").text, "5");
  EXPECT_EQ(a.at("rested").number, 5);
  EXPECT_EQ(a.at("confidence").text, "5.1");
  EXPECT_DOUBLE_EQ(a.at("confidence").number, 5.1);
  EXPECT_EQ(a.at("town").text, "acd");
  EXPECT_FALSE(a.at("town").numeric);
  expectTimesInOrder(a);

  GLfloat clearAfter[4], colourAfter[4];
  glGetFloatv(GL_COLOR_CLEAR_VALUE, clearAfter);
  glGetFloatv(GL_CURRENT_COLOR, colourAfter);
  EXPECT_EQ(std::memcmp(clearBefore, clearAfter, sizeof clearBefore), 0);
  EXPECT_EQ(std::memcmp(colourBefore, colourAfter, sizeof colourBefore), 0);
  EXPECT_EQ(glIsEnabled(GL_BLEND), blendBefore);
  EXPECT_EQ(glIsEnabled(GL_TEXTURE_2D), textureBefore);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  EXPECT_EQ(Mouse::show_local_pointer_, pointerBefore);
}

TEST_F(FormTest, TheMouseAnswersEveryKind) {
  Form form = allKinds();
  const std::vector<Rectangle> options = form.places(*canvas_, "hand");
  const std::vector<Rectangle> points = form.places(*canvas_, "rested");
  const Rectangle track = form.places(*canvas_, "confidence").at(0);
  const Rectangle box = form.places(*canvas_, "town").at(0);
  const Rectangle done = form.buttonPlace(*canvas_);
  ASSERT_EQ(options.size(), 3u);
  ASSERT_EQ(points.size(), 7u);
  const int L = static_cast<int>(std::ceil(font_->lineHeight()));
  // Where the slider is dragged to: three quarters of the way.
  const int to = static_cast<int>(std::lround(track.left + 0.75 * (track.right - track.left)));
  whenShown([&] {
    click(centreX(options[2]), centreY(options[2]));
    ASSERT_TRUE(waitFor([&] { return highlightAt(static_cast<int>(options[2].left) + 5, centreY(options[2])); }));
    const Rectangle p = points[2];
    click(centreX(p), static_cast<int>(p.top) + L / 2);
    // Beside the pointer cross, which stands on the point's centre.
    ASSERT_TRUE(waitFor([&] { return highlightAt(centreX(p) + 4, static_cast<int>(std::lround(p.top + L / 2.0)) + 4); }));
    // Press at a fifth, drag to three quarters, release there.
    const int y = static_cast<int>(track.bottom);
    pointTo(static_cast<int>(std::lround(track.left + 0.2 * (track.right - track.left))), y);
    button(1, true);
    for (int x = static_cast<int>(track.left + 0.2 * (track.right - track.left)); x < to; x += 40) pointTo(x, y);
    pointTo(to, y);
    button(1, false);
    ASSERT_TRUE(waitFor([&] { return highlightAt(to, y - 6); }));
    click(centreX(box), centreY(box));
    ASSERT_TRUE(waitFor([&] { return highlightAt(static_cast<int>(box.left), static_cast<int>(box.top)); }));
    keys({"h", "i"});
    click(centreX(done), centreY(done));
  });
  const FormAnswers a = form.show(*canvas_);
  EXPECT_EQ(a.at("hand").text, "both");
  EXPECT_EQ(a.at("rested").text, "3");
  const double expected = 10 * (to - track.left) / (track.right - track.left);
  EXPECT_NEAR(a.at("confidence").number, expected, 0.01);
  std::ostringstream shortest;
  shortest << a.at("confidence").number;
  EXPECT_EQ(a.at("confidence").text, shortest.str());
  EXPECT_EQ(a.at("town").text, "hi");
  expectTimesInOrder(a);
}

TEST_F(FormTest, AValidatorsMessageAsksAgain) {
  std::vector<std::string> seen;
  Form form(*font_);
  form.text("age", "How old are you?", [&seen](const std::string& line) {
    seen.push_back(line);
    return line.find_first_not_of("0123456789") == std::string::npos && !line.empty() ? "" : "Please type a number.";
  });
  const Rectangle box = form.places(*canvas_, "age").at(0);
  whenShown([&] {
    keys({"x", "Return"});
    // The message, in the highlight colour, under the box.
    ASSERT_TRUE(waitFor([&] {
      return highlightIn(static_cast<int>(box.left), static_cast<int>(box.bottom) + 2, static_cast<int>(box.right),
                         static_cast<int>(box.bottom) + 60);
    }));
    keys({"BackSpace", "4", "2", "Return", "Return"});
  });
  const FormAnswers a = form.show(*canvas_);
  EXPECT_EQ(a.at("age").text, "42");
  ASSERT_GE(seen.size(), 2u);
  EXPECT_EQ(seen[0], "x");
  EXPECT_EQ(seen[1], "42");
  expectTimesInOrder(a);
}

TEST_F(FormTest, TheButtonEndsTheFormOnlyWhenEveryItemIsAnswered) {
  Form form(*font_);
  form.choice("tea", "Tea or coffee?", {"tea", "coffee"}).text("note", "Anything else?");
  const std::vector<Rectangle> options = form.places(*canvas_, "tea");
  const Rectangle done = form.buttonPlace(*canvas_);
  whenShown([&] {
    click(centreX(done), centreY(done));
    // Not ended: the choice says it wants an answer, below its options.
    ASSERT_TRUE(waitFor([&] {
      return highlightIn(static_cast<int>(options[0].left), static_cast<int>(options[0].bottom) + 2, 600,
                         static_cast<int>(options[0].bottom) + 60);
    }));
    click(centreX(options[1]), centreY(options[1]));
    ASSERT_TRUE(waitFor([&] { return highlightAt(static_cast<int>(options[1].left) + 5, centreY(options[1])); }));
    click(centreX(done), centreY(done));
  });
  const FormAnswers a = form.show(*canvas_);
  EXPECT_EQ(a.at("tea").text, "coffee");
  // An untouched text item is an empty line, given when the button took it.
  EXPECT_EQ(a.at("note").text, "");
  EXPECT_GT(a.at("note").time, a.at("tea").time);
}

TEST_F(FormTest, ItemsThatDoNotFitScrollIntoView) {
  Form form(*font_);
  std::vector<std::string> names;
  for (int i = 0; i < 12; ++i) {
    names.push_back("q" + std::to_string(i));
    form.rating(names.back(), "Question " + std::to_string(i + 1), 5, "low", "high");
  }
  ASSERT_GT(form.places(*canvas_, "q11").at(0).top, 768) << "the form must not fit for this test";
  whenShown([&] {
    for (int i = 0; i < 12; ++i) keys({i % 2 ? "2" : "4", "Return"});
    // The button is in focus, so scrolled onto the screen: filled with the highlight colour
    // about the centre line, where no chosen point lies.
    ASSERT_TRUE(waitFor([&] { return highlightIn(490, 0, 534, 767); }));
    keys({"Return"});
  });
  const FormAnswers a = form.show(*canvas_);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(a.at(names[i]).text, i % 2 ? "2" : "4") << i;
  expectTimesInOrder(a);
}

TEST_F(FormTest, EscapeAbandonsTheForm) {
  Form form = allKinds();
  whenShown([this] { keys({"Right", "Escape"}); });
  try {
    form.show(*canvas_);
    ADD_FAILURE() << "show returned";
  } catch (const TextEntryAbandoned& e) {
    EXPECT_EQ(e.title(), "TEXT ENTRY ABANDONED");
  }
}

TEST_F(FormTest, ParticipantFieldsAreAskedAsOneForm) {
  const std::vector<ParticipantQuestion> fields = {{"participant", "Participant code", {}},
                                                {"group", "", {"control", "treatment"}}};
  whenShown([this] {
    // The code may not be empty: Return on it asks again; then "p7", the second group.
    keys({"Return", "p", "7", "Return", "Right", "Right", "Return", "Return"});
  });
  const auto answers = askParticipantFields(*canvas_, *font_, fields);
  EXPECT_EQ(answers, (std::map<std::string, std::string>{{"participant", "p7"}, {"group", "treatment"}}));
  EXPECT_TRUE(askParticipantFields(*canvas_, *font_, {}).empty());
}

namespace {
// Declared as a program declares them; this program reads no command line, so both are
// missing until the form gives them.
const Oculomata::ParticipantField testAge("age", 18, 99, "Your age in years?");
const Oculomata::ParticipantField testHand("hand", {"left", "right"}, "Which hand do you write with?");
}  // namespace

// The declared fields the command line left out are asked in one form; an answer a field
// refuses (17, below its range) is asked again, and the answers become the fields' values.
TEST_F(FormTest, MissingDeclaredParticipantFieldsAreAskedAndGiven) {
  ASSERT_EQ(Oculomata::missingParticipantFields(), (std::vector<std::string>{"age", "hand"}));
  whenShown([this] { keys({"1", "7", "Return", "BackSpace", "BackSpace", "2", "5", "Return", "Right", "Right", "Return", "Return"}); });
  EXPECT_EQ(askMissingParticipantFields(*canvas_, *font_), 2);
  EXPECT_TRUE(Oculomata::missingParticipantFields().empty());
  EXPECT_EQ(testAge.asInt(), 25);
  EXPECT_EQ(testHand.text(), "right");
  EXPECT_EQ(askMissingParticipantFields(*canvas_, *font_), 0);  // nothing left: nothing shown
}

TEST_F(FormTest, TheAnswersGoIntoADataFileRow) {
  Form form(*font_);
  form.rating("mood", "Mood?", 3, "bad", "good").text("word", "A word?");
  whenShown([this] { keys({"3", "Return", "o", "k", "Return", "Return"}); });
  const FormAnswers a = form.show(*canvas_);
  char folder[] = "/tmp/form_test_XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  char here[4096];
  ASSERT_NE(getcwd(here, sizeof here), nullptr);
  ASSERT_EQ(chdir(folder), 0);
  std::string csv;
  {
    DataFile file("form", form.columns());
    a.record(file);
    file.commit();
    file.close();
    std::ifstream in(file.path());
    csv.assign(std::istreambuf_iterator<char>(in), {});
  }
  ASSERT_EQ(chdir(here), 0);
  std::filesystem::remove_all(folder);
  // The header, then the rating's number, the text, and their times to the last bit.
  std::vector<std::string> cells;
  std::string cell;
  for (char ch : csv) {
    if (ch == ',' || ch == '\n') {
      cells.push_back(cell);
      cell.clear();
    } else if (ch != '\r') {
      cell += ch;
    }
  }
  ASSERT_EQ(cells.size(), 8u) << csv;
  EXPECT_EQ(std::vector<std::string>(cells.begin(), cells.begin() + 4),
            (std::vector<std::string>{"mood", "mood_ms", "word", "word_ms"}));
  EXPECT_EQ(cells[4], "3");
  EXPECT_EQ(std::strtod(cells[5].c_str(), nullptr), a.at("mood").ms);
  EXPECT_EQ(cells[6], "ok");
  EXPECT_EQ(std::strtod(cells[7].c_str(), nullptr), a.at("word").ms);
}

TEST_F(FormTest, ClearErrorsForBadItemsAndAStoppedListener) {
  struct Case {
    const char* what;
    std::function<void(Form&)> build;
    const char* title;
  };
  const Case cases[] = {
      {"empty name", [](Form& f) { f.text("", "Label"); }, "ARGUMENT ERROR"},
      {"name twice", [](Form& f) { f.text("a", "A").text("a", "B"); }, "ARGUMENT ERROR"},
      {"no options", [](Form& f) { f.choice("c", "C", {}); }, "ARGUMENT ERROR"},
      {"empty option", [](Form& f) { f.choice("c", "C", {"x", ""}); }, "ARGUMENT ERROR"},
      {"one point", [](Form& f) { f.rating("r", "R", 1, "", ""); }, "ARGUMENT ERROR"},
      {"twelve points", [](Form& f) { f.rating("r", "R", 12, "", ""); }, "ARGUMENT ERROR"},
      {"ends reversed", [](Form& f) { f.slider("s", "S", 1, 0, {}); }, "ARGUMENT ERROR"},
      {"infinite end", [](Form& f) { f.slider("s", "S", 0, INFINITY, {}); }, "ARGUMENT ERROR"},
      {"tick outside", [](Form& f) { f.slider("s", "S", 0, 1, {2}); }, "ARGUMENT ERROR"},
      {"label not UTF-8", [](Form& f) { f.text("t", "bad \xC3"); }, "TEXT ERROR"},
      {"option not UTF-8", [](Form& f) { f.choice("c", "C", {"\xFF"}); }, "TEXT ERROR"},
      {"no items", [this](Form& f) { f.show(*canvas_); }, "ARGUMENT ERROR"},
      {"unknown place", [this](Form& f) { f.text("t", "T").places(*canvas_, "u"); }, "ARGUMENT ERROR"},
      {"listener stopped", [this](Form& f) { Input::stopListener(); f.text("t", "T").show(*canvas_); }, "INPUT ERROR"},
  };
  for (const Case& c : cases) {
    Form form(*font_);
    try {
      c.build(form);
      ADD_FAILURE() << c.what << ": no error";
    } catch (const Exception& e) {
      EXPECT_EQ(e.title(), c.title) << c.what << ": " << e.message();
    }
  }
}

}  // namespace
