// flicker: a square that flickers at a frequency set from the console, each phase held
// on screen for a whole number of refresh periods with flip(n).
//
// A display can only show frequencies that divide its refresh rate into whole frames, so
// the program rounds the asked frequency to whole frames per cycle and shows what that
// gives. The frame-rate readout in the top-right corner counts the refresh periods: red,
// the periods missed; white, all periods gone by; last, the last frame's interval in ms.
// Press space to make one frame late on purpose and watch the missed count go up.
//
// Console (arrow keys): frequency, duty cycle, and the on and off colours. Escape ends.
#include <oculomata.h>

using namespace Oculomata;

static const ProgramHelp help(
    "A square flickering at a frequency set from the console, each phase held for a whole\n"
    "number of refresh periods; the frame-rate readout counts missed periods.",
    "Up/Down      choose a console variable\nLeft/Right   change it by its small step (with Shift, its large step)\nSpace        makes one frame late on purpose\nEscape       ends the program",
    "Frequency (Hz)  0.5 to 30\nDuty cycle      0.05 to 0.95\nOn colour       a colour of the palette\nOff colour      a colour of the palette");

// The colours the console chooses from.
const int kColors = 9;
const Color kPalette[kColors] = {Color::white, Color::gray,    Color::red,
                                 Color::green, Color::blue,    Color::cyan,
                                 Color::magenta, Color::yellow, Color::black};
const char* const kNames[kColors] = {"white", "gray", "red", "green", "blue",
                                     "cyan", "magenta", "yellow", "black"};

// Nearest whole number (halves away from zero) of a non-negative x.
int nearest(double x) { return int(x + 0.5); }

void Flicker() {
  double frequency = 7.5;  // Hz
  double duty = 0.5;       // the part of a cycle the square is on
  int onColor = 0, offColor = 8;
  Range f, d, c1, c2;
  Independent << frequency | "Frequency (Hz)" | (0.5 <= f <= 30.0) | 5.0 | 0.5;
  Independent << duty | "Duty cycle" | (0.05 <= d <= 0.95) | 0.25 | 0.05;
  Independent << onColor | "On colour" | (0 <= c1 <= kColors - 1) | 1 | 1;
  Independent << offColor | "Off colour" | (0 <= c2 <= kColors - 1) | 1 | 1;

  Canvas canvas(1024, 768, 32, 60.0, Canvas::FULLSCREEN);
  canvas.showFPS();
  const double rate = canvas.getRefreshRate();
  Rectangle square(200, 200);
  square.centering(canvas.getCenter());

  double shownFrequency = -1, shownDuty = -1;
  int cycle = 0, onFrames = 0, offFrames = 0;

  while (!Input::get(Keyboard::ESCAPE, Keyboard::PUSHED)) {
    if (frequency != shownFrequency || duty != shownDuty) {
      // Whole frames per cycle, at least one on and one off.
      cycle = nearest(rate / frequency);
      if (cycle < 2) cycle = 2;
      onFrames = nearest(cycle * duty);
      if (onFrames < 1) onFrames = 1;
      if (onFrames > cycle - 1) onFrames = cycle - 1;
      offFrames = cycle - onFrames;
      shownFrequency = frequency;
      shownDuty = duty;
      canvas.initFPS();  // the readout counts from the new setting on
    }

    // The two phases of one cycle: each frame is drawn once and held for its frames.
    for (int phase = 0; phase < 2; ++phase) {
      const bool on = phase == 0;
      canvas.clear(Color::black, Canvas::BACK);
      canvas.rect(square, kPalette[on ? onColor : offColor]);
      canvas.msg("frames per cycle", 412, 530, Color::gray);
      canvas.var(cycle, 612, 530, Color::white, false);
      canvas.msg("on", 412, 555, Color::gray);
      canvas.var(onFrames, 612, 555, Color::white, false);
      canvas.msg("off", 412, 580, Color::gray);
      canvas.var(offFrames, 612, 580, Color::white, false);
      canvas.msg("shown frequency (Hz)", 412, 605, Color::gray);
      canvas.var(rate / cycle, 612, 605, Color::white, false);
      canvas.msg(std::string("on: ") + kNames[onColor] + "   off: " + kNames[offColor], 412, 630,
                 Color::gray);
      canvas.msg("missed periods", 820, 21, Color::gray);
      canvas.msg("periods shown", 820, 43, Color::gray);
      canvas.msg("last interval (ms)", 820, 65, Color::gray);
      canvas.msg("Space: make one frame late on purpose    Escape: end", 20, 750, Color::gray);
      canvas.flip(on ? onFrames : offFrames);

      // Space: spend three refresh periods before the next flip, as a slow computation
      // would; the readout then counts the periods missed.
      if (Input::get(Keyboard::SPACE, Keyboard::PUSHED)) {
        const Clock start;
        while ((Clock() - start).at_msec() < 3 * 1000.0 / rate) {
        }
      }
    }
  }
}

void oculomata_main() {
  Oculomata::initialize();
  Procedure p;
  p.setDesign(Procedure::DEMO);
  p.setProcedure(Flicker);
  p.run();
}
