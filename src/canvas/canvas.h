#pragma once
// The full-screen drawing surface: one display in a given mode with an OpenGL context
// current on the main thread, immediate-mode drawing, two built-in fonts, and frame
// flipping that shows each frame for a whole number of refresh periods and counts the
// periods it missed. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "canvas/frame_log.h"
#include "canvas/frame_store.h"
#include "core/color.h"
#include "core/point.h"
#include "core/rectangle.h"
#include "platform/clock.h"
#include "core/text_layout.h"

namespace Oculomata {

class APICanvasProperties;
class BatchBuffer;
class Calibration;
class OutputStage;
class DotProgram;
class Font;
class GratingProgram;
class Image;

class Canvas {
public:
  // How a batched dot covers pixels (dots).
  enum DotShape { SQUARE_DOT, ROUND_DOT };
  // How a canvas takes the display: full screen is the one mode.
  enum CanvasMode { FULLSCREEN = 0 };
  // Which buffers clear and draw: both, the back one or the front one.
  enum TargetSurface { BOTH = 1, BACK = 2, FRONT = 4 };
  // Thrown as a plain value when an open canvas is opened again.
  enum Error { CANVAS_EXISTS = 1 };

  // The canvas centre in half pixels (a width of 1025 gives 512.5); converts to Point.
  class READ_ONLY_POINT_ {
  public:
    READ_ONLY_POINT_() {}
    // The centre as a Point, and its two coordinates.
    operator Point() const { return Point(x, y); }
    double getX() const { return x; }
    double getY() const { return y; }

  private:
    friend class Canvas;
    double x = 0, y = 0;
  };

  // Builds a closed canvas.
  Canvas();
  // Builds and opens at width x height, colorDepth bits, refreshRate Hz.
  Canvas(int width, int height, int colorDepth, double refreshRate, CanvasMode mode);
  // Builds and opens at the display's current mode.
  explicit Canvas(CanvasMode mode);
  // Closes an open canvas.
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  // Opens a full-screen display in that mode; throws CANVAS_EXISTS when already open.
  void set(int width, int height, int colorDepth, double refreshRate, CanvasMode mode);
  // Opens a full-screen display in the display's current mode.
  void set(CanvasMode mode);
  // Closes the display; nothing when closed.
  void release();
  // True while the canvas owns a display and context.
  bool isCreated() const { return created_; }

  // Size, depth and rate as the platform reported them.
  int getWidth() const { return width_; }
  int getHeight() const { return height_; }
  int getColorDepth() const { return colorDepth_; }
  double getRefreshRate() const { return refreshRate_; }
  // Integer halves of the size, as doubles.
  double getHcenter() const { return width_ / 2; }
  double getVcenter() const { return height_ / 2; }
  // (width / 2, height / 2), integer halves.
  Point getCenter() const { return Point(width_ / 2, height_ / 2); }
  // The colour used by clear(TargetSurface).
  void setClearColor(Color c) { clearColor_ = c; }
  // Physical size of the displayed area, viewing distance (same unit) and pixel counts.
  void setPhysicalSettings(double physicalWidth, double physicalHeight, double viewingDistance,
                           int horizontalPixels, int verticalPixels);
  // Pixels spanned by a visual angle in degrees; 0 before setPhysicalSettings.
  int horizontalArcdegToPixel(double degrees) const;
  int varticalArcdegToPixel(double degrees) const;
  int getDisplayHorizontalPixelNumber() const { return horizontalPixels_; }
  int getDisplayVerticalPixelNumber() const { return verticalPixels_; }

  // --- drawing (into the current draw buffer, normally the back buffer) ---
  // One point; integer coordinates select that pixel.
  void pix(double x, double y, const Color& c) const;
  void pix(const Point& p, const Color& c) const;
  // n points, point i in cs[i].
  void pix(int n, double* xs, double* ys, const Color* cs) const;
  // n points in one colour.
  void pix(int n, double* xs, double* ys, const Color& c) const;
  // n points at ps[i] in cs[i].
  void pix(int n, const Point* ps, const Color* cs) const;
  // A line segment.
  void line(double x1, double y1, double x2, double y2, const Color& c) const;
  void line(const Point& a, const Point& b, const Color& c) const;
  // Fills the pixels of r, both edges inclusive.
  void rect(const Rectangle& r, const Color& c) const;
  // Fills the ellipse fitted to r (its width, and its height plus one row).
  void oval(Rectangle& r, const Color& c) const;

  // --- batched drawing: each call is one vertex-array submission ---
  // Pixel rules. Coordinates address pixels as pix does: pixel (i, j), column i and row j,
  // has its centre at the point (i, j). Evaluated in double precision:
  //  ROUND_DOT of diameter d at (x, y): every pixel (i, j) with (i - x)^2 + (j - y)^2 <=
  //    (d / 2)^2; a small dot whose circle holds no pixel centre draws nothing.
  //  SQUARE_DOT: a w x w block, w = d rounded to the nearest integer (at least 1), as a GL
  //    point of size w: odd w centres it on column floor(x + 0.375) and row
  //    ceil(y + 0.375) - 1 (pix's pixel); even w starts it at column floor(x + 0.875) - w / 2
  //    and row ceil(y - 0.125) - w / 2. Unlike GL points, w has no upper limit.
  //  rects: each rectangle fills as rect does, both bounds inclusive.
  //  lines: each pair of points is one segment as line draws it; a width above 1 is a GL
  //    wide line of that width.
  // Objects are drawn in order, blended as single calls would be, and clipped at the canvas
  // edges. An empty vector draws nothing. The calls change the GL state only in its current
  // colour. Throws "ARGUMENT ERROR", drawing nothing, for a diameter or width that is not
  // above 0, a coordinate that is NaN or infinite, as many colours as objects not given, or
  // an odd number of line end points. Round dots below a diameter of 8 go to the renderer as
  // one GL point each, carrying the mask of the pixels their rule covers, where the driver
  // has GLSL 1.30; larger ones, and all elsewhere, as rows of pixel spans: the same pixels.
  // Dots at centres, all in colour c.
  void dots(const std::vector<Point>& centres, double diameter, const Color& c,
            DotShape shape = ROUND_DOT) const;
  // Dots at centres, dot i in colors[i].
  void dots(const std::vector<Point>& centres, double diameter, const std::vector<Color>& colors,
            DotShape shape = ROUND_DOT) const;
  // Filled rectangles, all in colour c (their own colours are not used).
  void rects(const std::vector<Rectangle>& rs, const Color& c) const;
  // Filled rectangles, rectangle i in colors[i].
  void rects(const std::vector<Rectangle>& rs, const std::vector<Color>& colors) const;
  // Segments from endpoints[2k] to endpoints[2k + 1], width pixels wide, in colour c.
  void lines(const std::vector<Point>& endpoints, double width, const Color& c) const;
  // Clears the target buffer(s) to c; leaves the back buffer selected.
  void clear(Color c, TargetSurface t);
  // Clears in the canvas's clear colour.
  void clear(TargetSurface t);
  // Copies the screen pixels of source so that they land at target's left and bottom
  // edges; then fills source with fillColor when fillSource.
  void copy(Rectangle& source, const Rectangle& target, bool fillSource, const Color& fillColor) const;
  // Reads the screen rectangle r into image (defined with the images).
  void to(Image& image, const Rectangle& r);
  // Draws the progress bar straight onto the visible buffer; ratio is capped at 1.
  void progressbar(double ratio);
  // Sets the bar's rectangle and colours; draws nothing.
  void progressbar(Rectangle& r, Color fill, Color background);
  // The same from edges; throws "SIZE ERROR" without positive width and height.
  void progressbar(double left, double top, double right, double bottom, Color fill, Color background);

  // --- text ---
  // Text in the bitmap font; its bottom (descender) row falls on row y.
  void msg(const char* text, double x, double y, Color c) const;
  void msg(const std::string& text, double x, double y, Color c) const;
  void message(const char* text, double x, double y, Color c) const { msg(text, x, y, c); }
  void showMessage(const char* text, double x, double y, Color c) const { msg(text, x, y, c); }
  void showMessage(const std::string& text, double x, double y, Color c) const { msg(text, x, y, c); }
  // A number in the segment font standing on line y; from x to the right when
  // leftAligned, else ending 12 pixels left of x. Forms for int, long and double.
  template <class T>
  void var(T value, double x, double y, Color c, bool leftAligned) const;
  // The same as var; form for double.
  template <class T>
  void varcheck(T value, double x, double y, Color c, bool leftAligned) const;
  // UTF-8 text in a TrueType font (Linux), placed at (x, y) as the layout says, blended
  // over the frame by coverage. Throws "TEXT ERROR" for invalid UTF-8, and "FONT ERROR" when
  // a glyph cannot be rendered (a damaged font file); then nothing is drawn or kept for the
  // string, the GL state is as it was, and each later drawing of it fails the same way.
  void text(const Font& font, const std::string& utf8, double x, double y, const Color& c,
            const TextLayout& layout = {}) const;

  // --- luminance: calibration, output precision and the hardware gamma table ---
  // How frames reach the display. EIGHT_BIT: 8 bits per channel, drawn straight into the
  // window (the default). The others draw each frame into an off-screen float framebuffer
  // and encode it in one pass at the flip, before the overlays (console, readout, pointer),
  // which are drawn unencoded:
  //  TEN_BIT: 10 bits per channel; the canvas must be opened after setOutput(TEN_BIT), which
  //    asks for a depth-30 visual (an "API Error" names what the display has where none).
  //  PSEUDO_GRAY: each pixel's luminance (the weighted sum of its channels) as the 8-bit
  //    triplet of nearest calibrated luminance (bit-stealing, at least 1786 levels).
  //  MONO_PLUS_PLUS: Bits++ Mono++: the luminance as a 16-bit code, red the high byte, green
  //    the low byte; blue 0, and in the overlays' pixels their blue value (the overlay index).
  //  COLOR_PLUS_PLUS: Bits++ Color++: 16 bits per channel, each stimulus pixel on two output
  //    pixels (high bytes, then low bytes); the stimulus is the canvas's left half, columns
  //    0 to width / 2 - 1, and stimulus column x shows on output columns 2x and 2x + 1.
  // Front-buffer drawing (clear(FRONT), progressbar(ratio)) goes straight to the window,
  // unencoded, and Canvas::to and copy read the off-screen frame as drawn.
  enum OutputMode { EIGHT_BIT = 0, TEN_BIT = 1, PSEUDO_GRAY = 2, MONO_PLUS_PLUS = 3, COLOR_PLUS_PLUS = 4 };
  // Sets the output mode (on a closed canvas for the next opening, or at once on an open one).
  // Throws "API Error" where the display cannot do it (TEN_BIT on a canvas opened without
  // a 10-bit visual, a driver without float framebuffers or GLSL 1.30); the mode is then
  // EIGHT_BIT.
  void setOutput(OutputMode mode);
  OutputMode output() const;
  // From now on the colours given to drawing calls (rects, dots, lines, text, images,
  // gratings, clears) are fractions of each channel's luminance range, linearised through c
  // at the flip: a channel asked for at f shows at c.fraction(f, channel). Off by default;
  // the overlays are not linearised. A copy of c is kept.
  void setCalibration(const Calibration& c);
  // Back to output levels as given.
  void clearCalibration();
  // The calibration in use, or null.
  const Calibration* calibration() const;
  // The levels the PSEUDO_GRAY output chooses from (empty in other modes).
  std::vector<Color> pseudoGrayLevels() const;

  // Entries per channel of the display's hardware gamma table (the output's own: XRandR
  // CRTC gamma on Linux, 256 on Windows); 0 when the display has none or the canvas is closed.
  int gammaTableSize() const;
  // Loads a gamma table: per channel the output, 0 to 1, for each input level from 0 to the
  // last. A table of another size than gammaTableSize() is resampled to it by straight-line
  // interpolation (entry i of n is read at i·(m - 1)/(n - 1) of the m given). Throws
  // "ARGUMENT ERROR" for fewer than 2 entries, tables of different sizes or values outside
  // [0, 1]; "API Error" where the display has no table. The table found when the canvas
  // opened is put back when it closes, on every ending, and after a crash or SIGKILL.
  void loadGammaTable(const std::vector<double>& r, const std::vector<double>& g, const std::vector<double>& b);
  // Loads the identity table (output = input).
  void identityGammaTable();
  // Reads the table in force (each entry 0 to 1); empty vectors when there is none.
  void readGammaTable(std::vector<double>& r, std::vector<double>& g, std::vector<double>& b) const;

  // --- flipping and frame-rate checking ---
  // Overlays and swap, then hold the frame n refresh periods from its own onset (returns
  // n - 0.5 periods after it; flip(0) does not hold); counts the periods missed. Throws
  // "ARGUMENT ERROR" for n < 0.
  void flip(int n);
  void flip() { flip(1); }
  void displayFrame() { flip(1); }
  void flipAndWait(int n) { flip(n); }
  void displayFrameWithWait(int n) { flip(n); }
  // A frame count must be an integer: these always throw "Specification Error".
  void flip(float n);
  void flip(double n);
  void displayFrameWithWait(double n);
  // Overlays, then show the new frame for n swaps (its onset is the first) and count; no
  // clock wait.
  void flipAfter(int n);
  // Failed frames of the last flip.
  int lastFailedFrames() const { return failedFrames_; }
  // Restarts the total counts (not the last interval or last failed count).
  void initFPS();
  // Switches the checker on and measures the next interval from now.
  void watchFPS();
  void enableFPSChecker() { watchFPS(); }
  void ignoreFPS() { fpsChecking_ = false; }
  void disableFPSChecker() { ignoreFPS(); }
  // The readout in the top-right corner at every flip, or not.
  void showFPS() { fpsDisplaying_ = true; }
  void enableDisplayingFPS() { showFPS(); }
  void hideFPS() { fpsDisplaying_ = false; }
  void disableDisplayingFPS() { hideFPS(); }
  // Draws the readout into the current draw buffer.
  void displayFPS();

  // When the last flipped frame reached the screen: under the virtual retrace the tick its
  // swap was paced to; where the display paces swaps, the time the swap returned. For
  // flipAfter(n), the first of its n swaps.
  Clock lastFlipTime() const { return lastFlipTime_; }
  // The earliest time the next flip's frame can appear: the last onset plus the periods it
  // was to stay (after opening or watchFPS, the time stamp taken then plus one period).
  Clock nextOnsetDue() const;
  // When the canvas was opened: the origin of the frame log's onsets.
  Clock openTime() const { return openTime_; }
  // Records one row per flip from now on (true) or stops recording (false). The log holds
  // an hour at 240 Hz, reserved when recording first starts; beyond that the oldest rows
  // give way and are counted.
  void recordFrames(bool on);
  // Writes the log as CSV: frame,periods,onset_ms,interval_ms,failed (onset since the
  // canvas opened, interval since the flip before, both in ms to 3 decimals). Throws
  // "FILE ACCESS ERROR" when the file cannot be written.
  void saveFrameLog(const std::string& path) const;
  // Rows held, and rows that gave way to newer ones.
  unsigned long frameLogSize() const { return frameLog_.size(); }
  unsigned long frameLogDropped() const { return frameLog_.dropped(); }
  // Flips made since the canvas opened (the two made while opening included).
  unsigned long flipCount() const { return flipCount_; }

  // Counters of the frame-rate checker.
  int getTotalFrames() const { return totalFrames_; }
  int getTotalFailedFrames() const { return totalFailedFrames_; }
  double getLastInterval() const { return lastInterval_; }
  double getFrameDuration() const { return frameDuration_; }
  // The whole number of refresh periods nearest to ms (halves round up), for flip(n).
  // Throws "ARGUMENT ERROR" for a negative or non-finite duration, "API Error" when closed.
  int framesFor(double ms) const;
  // How long frames refresh periods last, in ms; throws as framesFor for frames < 0.
  double durationOf(int frames) const;
  // The whole canvas, (0, 0) to (width - 1, height - 1).
  const Rectangle& getArea() const { return area_; }
  // The platform side while open, else null (for the platform's own tests and tools).
  APICanvasProperties* platform() const { return api_; }

  // --- display lists shared by all canvases ---
  // Builds the segment font, the bitmap font and the oval lists, in that order.
  void initPrimitives();
  void setfontLCD();
  void setfontMinimum();
  void setFillOvalPrimitives();

  // Display-list names and glyph heights of the two fonts, and the four oval lists
  // (outline and filled), shared by all canvases.
  static unsigned int font_LCD[128];
  static int font_LCD_height;
  static unsigned int font_minimum[128];
  static int font_minimum_height;
  static unsigned int drawOvalPrimitives[4];
  static unsigned int fillOvalPrimitives[4];

  // A copy of the refresh rate; read it, do not write it.
  double RefreshRate = 0;
  // The centre in half pixels.
  READ_ONLY_POINT_ center;

private:
  void open(int width, int height, int colorDepth, double refreshRate, bool keepMode);
  void initProperties();
  void initCounters();
  void initGLprop();
  void drawOverlays();
  void countFrames(int n);
  // Swaps once; the swap that shows the new frame (onset) sets lastFlipTime().
  void swapBuffers(bool onset);
  // Counts the flip and adds its row to the frame log while recording.
  void logFlip(int n);
  // Opening: restarts the onset clock, the flip count and the frame log, and starts the log
  // OCULOMATA_FRAME_LOG asks for. Closing: writes that log.
  void startFrameTiming();
  void finishFrameTiming();
  static void checkFrameCount(int n);
  // Draws the batch of dots: GL points of that size, or quads.
  void drawDots(bool points, int size) const;
  // Draws the round dots as one masked point each, in colour c or dot k in colours[k];
  // false, having drawn nothing, where the driver or the dots' size do not allow it (then
  // they go as spans).
  bool roundDotPoints(const std::vector<Point>& centres, double diameter, const Color* c,
                      const std::vector<Color>* colours) const;

  Color clearColor_;
  double physicalWidth_ = 0;
  double physicalHeight_ = 0;
  double viewingDistance_ = 0;
  int horizontalPixels_ = 0;
  int verticalPixels_ = 0;
  bool created_ = false;
  int width_ = 0;
  int height_ = 0;
  int colorDepth_ = 0;
  double refreshRate_ = 0;
  Clock lastFlip_;
  bool fpsChecking_ = false;
  bool fpsDisplaying_ = false;
  double lastInterval_ = 0;
  double frameDuration_ = 0;
  double frameTolerance_ = 0.2;
  int totalFrames_ = 0;
  int totalFailedFrames_ = 0;
  int failedFrames_ = 0;
  Rectangle area_;
  Rectangle progressRect_;
  Color progressColor_;
  Color progressBgColor_;
  APICanvasProperties* api_ = nullptr;
  FrameStore frameStore_;  // holds the frame in flipAfter where there are no aux buffers
  Clock openTime_;
  Clock lastFlipTime_;
  Clock previousFlipTime_;
  // Where the next onset is due: duePeriods_ periods after dueFrom_, the last onset; or,
  // when dueFromStamp_, at the first retrace after dueFrom_, a time stamp taken between
  // retraces (opening, watchFPS). Main thread only.
  Clock dueFrom_;
  int duePeriods_ = 1;
  bool dueFromStamp_ = true;
  double lastLateness_ = 0;  // ms the last onset came after the one due (0 after a stamp)
  unsigned long flipCount_ = 0;
  FrameLog frameLog_;
  bool environmentLog_ = false;
  // The batched drawing calls' arrays and the program that draws small round dots as masked
  // points, held out of line so that their headers stay private to the library; batch_ and
  // dotProgram_ name the two for as long as the canvas lives.
  struct Batches;
  // The program that draws gratings (stimuli/grating.h) lives beside the dots' and finds
  // its canvas's own through GratingProgram::of.
  friend class GratingProgram;
  static BatchBuffer& bufferOf(Batches& b);
  static DotProgram& programOf(Batches& b);
  static OutputStage& stageOf(Batches& b);
  std::unique_ptr<Batches> batches_;  // made by every constructor, before the two names
  BatchBuffer& batch_ = bufferOf(*batches_);
  DotProgram& dotProgram_ = programOf(*batches_);
  OutputStage& stage_ = stageOf(*batches_);
  static std::unique_ptr<Batches> makeBatches();
};

// The dot shapes by their older names, outside the canvas.
using DotShape = Canvas::DotShape;
constexpr DotShape SQUARE_DOT = Canvas::SQUARE_DOT;
constexpr DotShape ROUND_DOT = Canvas::ROUND_DOT;

extern template void Canvas::var<int>(int, double, double, Color, bool) const;
extern template void Canvas::var<long>(long, double, double, Color, bool) const;
extern template void Canvas::var<double>(double, double, double, Color, bool) const;
extern template void Canvas::varcheck<double>(double, double, double, Color, bool) const;

}  // namespace Oculomata
