// Opening and closing a canvas, its fixed rendering state and geometric queries.
#include "canvas/canvas.h"

#include <cmath>

#include "canvas/batch_buffer.h"
#include "canvas/display.h"
#include "canvas/dot_program.h"
#include "canvas/grating_program.h"
#include "canvas/output_stage.h"
#include "core/constants.h"
#include "platform/aux_buffers.h"
#include "platform/canvas_properties.h"
#include "platform_gl.h"

namespace Oculomata {

// Carries a canvas from construction to release. The constructors first make this block, which
// batch_, dotProgram_ and stage_ refer into, and both set() forms lead to open(). That creates the
// platform instance, has initProperties() read back the mode and prepare a flat 2D GL state, then
// builds the output stage. An exception on the way runs release(), as the destructor does. The
// angle conversions stand apart and use only what setPhysicalSettings() stored.
struct Canvas::Batches {
  BatchBuffer buffer;
  DotProgram program;
  GratingProgram grating;
  OutputStage stage;
};

std::unique_ptr<Canvas::Batches> Canvas::makeBatches() { return std::make_unique<Batches>(); }
// The header's member initialisers need these accessors because Batches is still an incomplete
// type there.
BatchBuffer& Canvas::bufferOf(Batches& b) { return b.buffer; }
DotProgram& Canvas::programOf(Batches& b) { return b.program; }
OutputStage& Canvas::stageOf(Batches& b) { return b.stage; }
GratingProgram& GratingProgram::of(const Canvas& c) { return c.batches_->grating; }

Canvas::Canvas() : batches_(makeBatches()) {}

Canvas::Canvas(int width, int height, int colorDepth, double refreshRate, CanvasMode mode) : batches_(makeBatches()) {
  set(width, height, colorDepth, refreshRate, mode);
}

Canvas::Canvas(CanvasMode mode) : batches_(makeBatches()) { set(mode); }

Canvas::~Canvas() {
  release();
  // The newest canvas still open (whose context the platform made current) takes over.
  if (Display::the_canvas == this) Display::the_canvas = Display::newestOpen();
  if (Display::opening_ == this) Display::opening_ = nullptr;
}

void Canvas::set(int width, int height, int colorDepth, double refreshRate, CanvasMode) {
  open(width, height, colorDepth, refreshRate, false);
}

void Canvas::set(CanvasMode) { open(0, 0, 0, 0, true); }

void Canvas::open(int width, int height, int colorDepth, double refreshRate, bool keepMode) {
  // This check stays outside the try block, so a refused second opening does not release the
  // canvas that is already open.
  if (created_) throw CANVAS_EXISTS;
  api_ = new APICanvasProperties;
  // While this canvas opens, Display calls (the console during the start-up flips) reach it.
  struct OpeningScope {
    Canvas* previous;
    explicit OpeningScope(Canvas* c) : previous(Display::opening_) { Display::opening_ = c; }
    // Also runs when opening throws, before the handler below calls release().
    ~OpeningScope() { Display::opening_ = previous; }
  };
  try {
    // The request must precede the creation of the instance, which is when the visual is chosen.
    api_->requestTenBit(stage_.mode() == OutputStage::TEN_BIT);
    if (keepMode)
      api_->generateCanvasInstance();
    else
      api_->generateCanvasInstance(width, height, colorDepth, refreshRate);
    OpeningScope scope(this);
    // Sets width_ and height_, by which the frame store and the stage below are sized.
    initProperties();
    // Without auxiliary buffers flipAfter keeps its frame in memory: reserve it now.
    if (!AuxBuffers::available()) frameStore_.reserve(width_, height_);
    // A mode or calibration chosen before opening takes effect now.
    stage_.build(width_, height_);
    Display::noteOpened(this);
  } catch (...) {
    // Needed here because a constructor that throws never reaches the destructor.
    release();
    throw;
  }
}

void Canvas::release() {
  if (created_) finishFrameTiming();
  if (created_ || api_) {
    // The stage's GL objects need a live context, so they go before destroyCanvasInstance(). api_
    // may be set while created_ is still false, when opening failed early.
    if (api_ && api_->isCreated()) stage_.destroy();
    stage_.forget();
    if (api_) api_->destroyCanvasInstance();
    delete api_;
    api_ = nullptr;
  }
  created_ = false;
  Display::noteClosed(this);
}

void Canvas::initProperties() {
  // Must come before created_ is set, since it resets that flag to false.
  initCounters();
  startFrameTiming();
  created_ = true;
  width_ = api_->getWidth();
  height_ = api_->getHeight();
  colorDepth_ = api_->getColorDepth();
  refreshRate_ = api_->getRefreshRate();
  // In milliseconds: 60 Hz gives about 16.67.
  frameDuration_ = 1000.0 / refreshRate_;
  center.x = width_ * 0.5;
  center.y = height_ * 0.5;
  RefreshRate = refreshRate_;
  initGLprop();
  Display::setDefaultCanvas(this);
  initPrimitives();
  // Each opening resets this, so a clear colour set on a closed canvas does not last.
  clearColor_ = Color::black;
  area_.set(width_, height_);
}

void Canvas::initPrimitives() {
  setfontLCD();
  setfontMinimum();
  setFillOvalPrimitives();
}

void Canvas::initCounters() {
  created_ = false;
  totalFrames_ = totalFailedFrames_ = failedFrames_ = 0;
  lastInterval_ = 0;
  frameDuration_ = 0;
  frameTolerance_ = 0.2;
  lastFlip_.update();
  fpsChecking_ = fpsDisplaying_ = false;
  progressRect_.set(102.0, 12.0);
  progressColor_ = Color::blue;
  progressBgColor_.set(0.25, 0.25, 0.25);
}

void Canvas::initGLprop() {
  glMatrixMode(GL_PROJECTION);
  AuxBuffers::selectDefault();
  glLoadIdentity();
  // One unit is one pixel, with the origin at the top left and y growing downwards.
  glOrtho(0, width_, height_, 0, -1, 1);

  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  // Moves integer coordinates off pixel boundaries, where rounding could go either way: (10, 4)
  // lands at (10.375, 4.375), inside column 10, row 4.
  glTranslated(0.375, 0.375, 0);
  glPushMatrix();

  glShadeModel(GL_FLAT);
  glEnable(GL_ALPHA_TEST);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

  // Dithering, fog, lighting or texturing left on would alter the exact colours that drawing calls
  // ask for.
  const GLenum off[] = {GL_DEPTH_TEST, GL_DITHER, GL_FOG, GL_LIGHTING,
                        GL_LOGIC_OP, GL_COLOR_LOGIC_OP, GL_STENCIL_TEST, GL_TEXTURE_1D, GL_TEXTURE_2D};
  for (GLenum cap : off) glDisable(cap);

  glPixelTransferi(GL_MAP_COLOR, 0);
  glPixelTransferi(GL_MAP_STENCIL, 0);
  glPixelTransferi(GL_RED_SCALE, 1);
  glPixelTransferi(GL_RED_BIAS, 0);
  glPixelTransferi(GL_GREEN_SCALE, 1);
  glPixelTransferi(GL_GREEN_BIAS, 0);
  glPixelTransferi(GL_BLUE_SCALE, 1);
  glPixelTransferi(GL_BLUE_BIAS, 0);
  glPixelTransferi(GL_ALPHA_SCALE, 1);
  glPixelTransferi(GL_ALPHA_BIAS, 0);

  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
  glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
  // Rows start at multiples of 4 bytes: an RGB row of 5 pixels takes 15 bytes and is padded to 16.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glPixelStoref(GL_UNPACK_ALIGNMENT, 4.0f);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glPixelStoref(GL_PACK_ALIGNMENT, 4.0f);

  glClearColor(0, 0, 0, 1);
  // Done twice because each swap brings up the other buffer of the pair, and both must start out
  // cleared.
  clear(BACK);
  flip(1);
  clear(BACK);
  flip(1);
}

void Canvas::setPhysicalSettings(double physicalWidth, double physicalHeight, double viewingDistance,
                                 int horizontalPixels, int verticalPixels) {
  physicalWidth_ = physicalWidth;
  physicalHeight_ = physicalHeight;
  viewingDistance_ = viewingDistance;
  horizontalPixels_ = horizontalPixels;
  verticalPixels_ = verticalPixels;
}

namespace {
// The chord of a visual angle in pixels; 0 until a physical size is known.
int arcdegToPixel(double pixels, double physical, double distance, double degrees) {
  // Written this way, the test also catches NaN.
  if (!(physical > 0)) return 0;
  // PI / 360 turns degrees into half the angle in radians. With 1920 pixels over 48 cm seen from
  // 57 cm, 1 degree gives 40 * 57 * tan(0.5 degrees) * 2, about 39.8, cut to 39.
  const double v = (pixels / physical) * distance * std::tan(degrees * PI / 360.0) * 2.0;
  // Converting a double outside the range of int is undefined behaviour, so such results,
  // infinities and NaN become 0.
  if (!std::isfinite(v) || std::fabs(v) >= 2147483647.0) return 0;
  return static_cast<int>(v);
}
}  // namespace

// The pixel count comes from setPhysicalSettings(), not from width_.
int Canvas::horizontalArcdegToPixel(double degrees) const {
  return arcdegToPixel(horizontalPixels_, physicalWidth_, viewingDistance_, degrees);
}

int Canvas::varticalArcdegToPixel(double degrees) const {
  return arcdegToPixel(verticalPixels_, physicalHeight_, viewingDistance_, degrees);
}

}  // namespace Oculomata
