#pragma once
// The default-canvas facade: static functions that forward to Display::the_canvas, the
// first canvas opened. While that canvas is still being opened (its start-up flips),
// calls go to the canvas being opened; with no canvas at all they do nothing and
// queries answer 0. Main thread only.
#include <string>
#include <vector>

#include "canvas/canvas.h"

namespace Oculomata {

class Display {
public:
  // Converts to the default canvas's refresh rate.
  class READ_ONLY_ {
  public:
    READ_ONLY_() {}
    // The refresh rate of the default canvas, 0 without one.
    operator double() const;
  };
  // Converts to the default canvas's centre, integer halves.
  class READ_ONLY_CENTER_ {
  public:
    READ_ONLY_CENTER_() {}
    // The centre of the default canvas.
    operator Point() const;
  };
  // Converts to width / 2 of the default canvas, integer halves.
  class READ_ONLY_X_ {
  public:
    READ_ONLY_X_() {}
    // Half the width of the default canvas.
    operator double() const;
  };
  // Converts to height / 2 of the default canvas, integer halves.
  class READ_ONLY_Y_ {
  public:
    READ_ONLY_Y_() {}
    // Half the height of the default canvas.
    operator double() const;
  };

  // The default canvas. When it is destroyed, the newest canvas still open takes its
  // place (null when none is open).
  static Canvas* the_canvas;
  // The default canvas's refresh rate and centre, read as a double and a Point.
  static READ_ONLY_ RefreshRate;
  static READ_ONLY_CENTER_ center;

  // Sets the_canvas to c only when it is null.
  static void setDefaultCanvas(Canvas* c);
  // The canvas the forwarders use now: the default canvas, else the one being opened,
  // else null.
  static Canvas* target();

  // Drawing on the default canvas: each does what Canvas's function of that name does.
  static void clear(Color c, Canvas::TargetSurface t);
  static void clear(Canvas::TargetSurface t);
  static void pix(double x, double y, const Color& c);
  static void pix(const Point& p, const Color& c);
  static void pix(int n, double* xs, double* ys, const Color* cs);
  static void pix(int n, double* xs, double* ys, const Color& c);
  static void pix(int n, const Point* ps, const Color* cs);
  static void drawPixel(double x, double y, const Color& c) { pix(x, y, c); }
  static void drawPixel(const Point& p, const Color& c) { pix(p, c); }
  static void drawPixel(int n, double* xs, double* ys, const Color* cs) { pix(n, xs, ys, cs); }
  static void drawPixel(int n, double* xs, double* ys, const Color& c) { pix(n, xs, ys, c); }
  static void drawPixel(int n, const Point* ps, const Color* cs) { pix(n, ps, cs); }
  static void line(double x1, double y1, double x2, double y2, const Color& c);
  static void line(const Point& a, const Point& b, const Color& c);
  static void drawLine(double x1, double y1, double x2, double y2, const Color& c) { line(x1, y1, x2, y2, c); }
  static void drawLine(const Point& a, const Point& b, const Color& c) { line(a, b, c); }
  static void rect(const Rectangle& r, const Color& c);
  static void fillRect(const Rectangle& r, const Color& c) { rect(r, c); }
  static void oval(Rectangle& r, const Color& c);
  static void fillOval(Rectangle& r, const Color& c) { oval(r, c); }
  // The batched forms on the default canvas (rules in canvas.h).
  static void dots(const std::vector<Point>& centres, double diameter, const Color& c, DotShape shape = ROUND_DOT);
  static void dots(const std::vector<Point>& centres, double diameter, const std::vector<Color>& colors,
                   DotShape shape = ROUND_DOT);
  static void rects(const std::vector<Rectangle>& rs, const Color& c);
  static void rects(const std::vector<Rectangle>& rs, const std::vector<Color>& colors);
  static void lines(const std::vector<Point>& endpoints, double width, const Color& c);
  static void copy(Rectangle& source, const Rectangle& target, bool fillSource, const Color& fillColor);
  static void msg(const char* text, double x, double y, Color c);
  static void msg(const std::string& text, double x, double y, Color c);
  static void message(const char* text, double x, double y, Color c) { msg(text, x, y, c); }
  static void showMessage(const char* text, double x, double y, Color c) { msg(text, x, y, c); }
  static void showMessage(const std::string& text, double x, double y, Color c) { msg(text, x, y, c); }
  // Canvas::text on the default canvas.
  static void text(const Font& font, const std::string& utf8, double x, double y, const Color& c,
                   const TextLayout& layout = {});
  static void progressbar(double ratio);
  static void progressbar(Rectangle& r, Color fill, Color background);
  static void progressbar(double left, double top, double right, double bottom, Color fill, Color background);
  // A number in the segment font on the default canvas; forms for int and double.
  template <class T>
  static void var(T value, double x, double y, Color c, bool leftAligned);

  // Flipping the default canvas, as Canvas::flip, flipAfter and their other names do.
  static void flip();
  static void flip(int n);
  static void flipAfter(int n);
  static void flipAndWait(int n);
  static void displayFrame();
  static void displayFrameWithWait(int n);

  // Settings, size and frame-rate checker of the default canvas, as on Canvas.
  static void setClearColor(Color c);
  static double getRefreshRate();
  static int getWidth();
  static int getHeight();
  static int getColorDepth();
  static double getHcenter();
  static double getVcenter();
  static Point getCenter();
  static int lastFailedFrames();
  static void initFPS();
  static void watchFPS();
  static void enableFPSChecker();
  static void ignoreFPS();
  static void disableFPSChecker();
  static void showFPS();
  static void enableDisplayingFPS();
  static void hideFPS();
  static void disableDisplayingFPS();
  // When the default canvas's last flipped frame reached the screen; Clock(0) without one.
  static Clock lastFlipTime();
  // recordFrames and saveFrameLog of the default canvas.
  static void recordFrames(bool on);
  static void saveFrameLog(const std::string& path);

private:
  friend class Canvas;
  // The canvas whose opening is in progress (its start-up flips), else null.
  static Canvas* opening_;
  // Keep the list of open canvases, in the order they were opened (main thread only).
  static void noteOpened(Canvas* c);
  static void noteClosed(Canvas* c);
  // The most recently opened canvas that is still open, else null.
  static Canvas* newestOpen();
};

extern template void Display::var<int>(int, double, double, Color, bool);
extern template void Display::var<double>(double, double, double, Color, bool);

}  // namespace Oculomata
