// mouse-trail: the framework's own pointer, a trail of the pointer's last positions, and
// a mark wherever the button is clicked.
//
// The pointer cross is drawn by the framework at every flip once Mouse::show() is called;
// the program reads the position as a Point and the button's latched "went down" state,
// which is true once per click however long the frame took.
//
// Console (arrow keys): the trail's length in frames. C clears the marks; escape ends.
#include <oculomata.h>

using namespace Oculomata;

static const ProgramHelp help(
    "The framework's mouse pointer with a trail of its last positions, and a mark wherever\n"
    "the button is clicked.",
    "Up/Down      choose a console variable\nLeft/Right   change it by its small step (with Shift, its large step)\nC            clears the marks\nEscape       ends the program",
    "Trail (frames)  1 to 120 (30)");

const int kMaxTrail = 120;  // positions kept for the trail
const int kMaxMarks = 500;  // marks kept; later clicks replace the oldest

void MouseTrail() {
  int trailLength = 30;
  Range r;
  Independent << trailLength | "Trail (frames)" | (1 <= r <= kMaxTrail) | 10 | 1;

  Canvas canvas(1024, 768, 32, 60.0, Canvas::FULLSCREEN);
  Mouse::show();

  Point trail[kMaxTrail];  // a ring: the newest position is at trail[newest]
  int newest = -1, stored = 0;
  Point marks[kMaxMarks];
  int markCount = 0;
  const Color markColor = Color::red;

  while (!Input::get(Keyboard::ESCAPE, Keyboard::PUSHED)) {
    const Point p = Mouse::position;
    newest = (newest + 1) % kMaxTrail;
    trail[newest] = p;
    if (stored < kMaxTrail) ++stored;

    if (Input::get(Mouse::PRIMARY, Mouse::PUSHED)) {
      marks[markCount % kMaxMarks] = p;
      ++markCount;
    }
    if (Input::get(Keyboard::C, Keyboard::PUSHED)) markCount = 0;

    canvas.clear(Color::black, Canvas::BACK);

    // The trail, oldest first: discs that grow and brighten towards the pointer.
    const int n = trailLength < stored ? trailLength : stored;
    for (int age = n - 1; age >= 0; --age) {
      const Point q = trail[(newest - age + kMaxTrail) % kMaxTrail];
      const double fresh = 1.0 - double(age) / n;  // 1 for the newest position
      const double size = 4 + 12 * fresh;
      Rectangle disc(size, size);
      disc.centering(q);
      canvas.oval(disc, Color(0.3, 0.7, 1.0, 0.15 + 0.6 * fresh));
    }

    // The marks on top: red discs of 15 pixels centred on the clicked positions.
    const int shown = markCount < kMaxMarks ? markCount : kMaxMarks;
    for (int k = 0; k < shown; ++k) {
      Rectangle disc(15, 15);
      disc.centering(marks[k]);
      canvas.oval(disc, markColor);
    }

    canvas.msg("Click: leave a mark    C: clear the marks    Escape: end", 20, 750, Color::gray);
    canvas.flip();  // the pointer cross is drawn on top of everything
  }
}

void oculomata_main() {
  Oculomata::initialize();
  Procedure p;
  p.setDesign(Procedure::DEMO);
  p.setProcedure(MouseTrail);
  p.run();
}
