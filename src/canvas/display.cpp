// The default-canvas facade.
#include "canvas/display.h"

#include <algorithm>
#include <vector>

namespace Oculomata {

// Holds the pointer to the default canvas and passes static drawing, flipping and query calls to
// it. Forwarders call target() afresh each time, so a change of the_canvas takes effect at the
// next call and nothing here caches a canvas. A separate list records open canvases in opening
// order, from which newestOpen() can supply a successor. This state has no lock, so it relies on
// being used from one thread.
Canvas* Display::the_canvas = nullptr;
Canvas* Display::opening_ = nullptr;

namespace {
// The canvases that are open, oldest first. Main thread only. Never destroyed, so that
// canvases with static storage can still close at exit.
std::vector<Canvas*>& openCanvases() {
  // Built on the first call, so a canvas opened during another file's static initialisation finds
  // the list ready whatever the initialisation order.
  static std::vector<Canvas*>* list = new std::vector<Canvas*>;
  return *list;
}
}  // namespace

// Removing c first keeps each canvas in the list at most once and makes a reopened one the newest:
// with A, B in the list, noting A again gives B, A.
void Display::noteOpened(Canvas* c) {
  noteClosed(c);
  openCanvases().push_back(c);
}

// Compares addresses only and never dereferences c, so the canvas may be partly torn down. The
// others keep their order, and a canvas not in the list changes nothing.
void Display::noteClosed(Canvas* c) {
  std::vector<Canvas*>& list = openCanvases();
  list.erase(std::remove(list.begin(), list.end(), c), list.end());
}

// A canvas being closed must go through noteClosed first, or it can be returned here as its own
// successor.
Canvas* Display::newestOpen() { return openCanvases().empty() ? nullptr : openCanvases().back(); }
// These objects store no value. Each conversion asks the current canvas, so a copy made with auto
// is still live and does not freeze the number.
Display::READ_ONLY_ Display::RefreshRate;
Display::READ_ONLY_CENTER_ Display::center;

// The first canvas wins: later calls are ignored until the_canvas is null again.
void Display::setDefaultCanvas(Canvas* c) {
  if (!the_canvas) the_canvas = c;
}

// opening_ counts only while there is no default. When a second canvas opens, calls made through
// this class still reach the first.
Canvas* Display::target() { return the_canvas ? the_canvas : opening_; }

Display::READ_ONLY_::operator double() const { return getRefreshRate(); }
Display::READ_ONLY_CENTER_::operator Point() const { return getCenter(); }
Display::READ_ONLY_X_::operator double() const { return getHcenter(); }
Display::READ_ONLY_Y_::operator double() const { return getVcenter(); }

// Forwards a call to the target canvas; nothing without one.
#define OCULOMATA_FORWARD(call) \
  do {                          \
    if (Canvas* c = target()) c->call; \
  } while (0)
// Forwards a query; 0 (or an empty value) without a canvas.
#define OCULOMATA_QUERY(type, call) \
  do {                              \
    Canvas* c = target();           \
    return c ? c->call : type();    \
  } while (0)

// The macro declares a local named c for the canvas, so colour parameters here are called col. A
// parameter named c would be hidden, and the call would pass the canvas pointer instead of the
// colour.
void Display::clear(Color col, Canvas::TargetSurface t) { OCULOMATA_FORWARD(clear(col, t)); }
void Display::clear(Canvas::TargetSurface t) { OCULOMATA_FORWARD(clear(t)); }
void Display::pix(double x, double y, const Color& col) { OCULOMATA_FORWARD(pix(x, y, col)); }
void Display::pix(const Point& p, const Color& col) { OCULOMATA_FORWARD(pix(p, col)); }
void Display::pix(int n, double* xs, double* ys, const Color* cs) { OCULOMATA_FORWARD(pix(n, xs, ys, cs)); }
void Display::pix(int n, double* xs, double* ys, const Color& col) { OCULOMATA_FORWARD(pix(n, xs, ys, col)); }
void Display::pix(int n, const Point* ps, const Color* cs) { OCULOMATA_FORWARD(pix(n, ps, cs)); }
void Display::line(double x1, double y1, double x2, double y2, const Color& col) {
  OCULOMATA_FORWARD(line(x1, y1, x2, y2, col));
}
void Display::line(const Point& a, const Point& b, const Color& col) { OCULOMATA_FORWARD(line(a, b, col)); }
void Display::rect(const Rectangle& r, const Color& col) { OCULOMATA_FORWARD(rect(r, col)); }
// The rectangle is passed on by non-const reference, so the canvas works on the caller's own
// object, not a copy.
void Display::oval(Rectangle& r, const Color& col) { OCULOMATA_FORWARD(oval(r, col)); }
void Display::dots(const std::vector<Point>& centres, double diameter, const Color& col, DotShape shape) {
  OCULOMATA_FORWARD(dots(centres, diameter, col, shape));
}
void Display::dots(const std::vector<Point>& centres, double diameter, const std::vector<Color>& colors,
                   DotShape shape) {
  OCULOMATA_FORWARD(dots(centres, diameter, colors, shape));
}
void Display::rects(const std::vector<Rectangle>& rs, const Color& col) { OCULOMATA_FORWARD(rects(rs, col)); }
void Display::rects(const std::vector<Rectangle>& rs, const std::vector<Color>& colors) {
  OCULOMATA_FORWARD(rects(rs, colors));
}
void Display::lines(const std::vector<Point>& endpoints, double width, const Color& col) {
  OCULOMATA_FORWARD(lines(endpoints, width, col));
}
// The second rectangle is dest here, unlike in the header: a parameter named target would hide the
// function target() that the macro calls.
void Display::copy(Rectangle& source, const Rectangle& dest, bool fillSource, const Color& fillColor) {
  OCULOMATA_FORWARD(copy(source, dest, fillSource, fillColor));
}
void Display::msg(const char* text, double x, double y, Color col) { OCULOMATA_FORWARD(msg(text, x, y, col)); }
void Display::msg(const std::string& text, double x, double y, Color col) {
  OCULOMATA_FORWARD(msg(text, x, y, col));
}
void Display::progressbar(double ratio) { OCULOMATA_FORWARD(progressbar(ratio)); }
void Display::progressbar(Rectangle& r, Color fill, Color background) {
  OCULOMATA_FORWARD(progressbar(r, fill, background));
}
void Display::progressbar(double left, double top, double right, double bottom, Color fill, Color background) {
  OCULOMATA_FORWARD(progressbar(left, top, right, bottom, fill, background));
}

// The body is visible only in this file, so other files can link only against the instantiations
// below. A further type needs one here, a matching extern line in the header and an instantiation
// of Canvas::var.
template <class T>
void Display::var(T value, double x, double y, Color col, bool leftAligned) {
  OCULOMATA_FORWARD(var<T>(value, x, y, col, leftAligned));
}
template void Display::var<int>(int, double, double, Color, bool);
template void Display::var<double>(double, double, double, Color, bool);

void Display::flip() { OCULOMATA_FORWARD(flip()); }
// Without a canvas this returns at once, so a loop paced by flips runs unthrottled, and a negative
// n does not raise the exception that Canvas::flip throws.
void Display::flip(int n) { OCULOMATA_FORWARD(flip(n)); }
void Display::flipAfter(int n) { OCULOMATA_FORWARD(flipAfter(n)); }
void Display::flipAndWait(int n) { OCULOMATA_FORWARD(flipAndWait(n)); }
void Display::displayFrame() { OCULOMATA_FORWARD(displayFrame()); }
void Display::displayFrameWithWait(int n) { OCULOMATA_FORWARD(displayFrameWithWait(n)); }

void Display::setClearColor(Color col) { OCULOMATA_FORWARD(setClearColor(col)); }
// Callers that divide by the rate to get a frame period must allow for the 0 returned when no
// canvas exists.
double Display::getRefreshRate() { OCULOMATA_QUERY(double, getRefreshRate()); }
int Display::getWidth() { OCULOMATA_QUERY(int, getWidth()); }
int Display::getHeight() { OCULOMATA_QUERY(int, getHeight()); }
int Display::getColorDepth() { OCULOMATA_QUERY(int, getColorDepth()); }
double Display::getHcenter() { OCULOMATA_QUERY(double, getHcenter()); }
double Display::getVcenter() { OCULOMATA_QUERY(double, getVcenter()); }
Point Display::getCenter() { OCULOMATA_QUERY(Point, getCenter()); }
int Display::lastFailedFrames() { OCULOMATA_QUERY(int, lastFailedFrames()); }
void Display::initFPS() { OCULOMATA_FORWARD(initFPS()); }
void Display::watchFPS() { OCULOMATA_FORWARD(watchFPS()); }
void Display::enableFPSChecker() { OCULOMATA_FORWARD(enableFPSChecker()); }
void Display::ignoreFPS() { OCULOMATA_FORWARD(ignoreFPS()); }
void Display::disableFPSChecker() { OCULOMATA_FORWARD(disableFPSChecker()); }
void Display::showFPS() { OCULOMATA_FORWARD(showFPS()); }
void Display::enableDisplayingFPS() { OCULOMATA_FORWARD(enableDisplayingFPS()); }
void Display::hideFPS() { OCULOMATA_FORWARD(hideFPS()); }
void Display::disableDisplayingFPS() { OCULOMATA_FORWARD(disableDisplayingFPS()); }
void Display::recordFrames(bool on) { OCULOMATA_FORWARD(recordFrames(on)); }
void Display::saveFrameLog(const std::string& path) { OCULOMATA_FORWARD(saveFrameLog(path)); }
// Not OCULOMATA_QUERY: a default Clock is the present time, and without a canvas no frame
// reached the screen.
Clock Display::lastFlipTime() {
  // Fetched once, so the null test and the call use the same canvas.
  Canvas* c = target();
  return c ? c->lastFlipTime() : Clock(0ull);
}

#undef OCULOMATA_FORWARD
#undef OCULOMATA_QUERY

}  // namespace Oculomata
