// slideshow: PNG pictures, each shown for an exact number of refresh periods with
// flipAfter, with a blank gap between them in which a progress bar fills up.
//
// The pictures are the PNG files of the folder "slideshow" in the user area
// (Documents/Oculomata/slideshow in your home), shown in the order of their names. On the
// first run the folder is empty, so the program paints four pictures itself from sine
// waves and saves them there; put your own 8-bit grey, RGB or RGBA PNG files beside them.
// The frame-rate readout in the top-right corner shows the periods missed (red), all
// periods gone by (white) and the last frame's interval in ms.
//
// Console (arrow keys): frames per picture, frames of the gap. Escape ends.
#include <oculomata.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

using namespace Oculomata;
namespace fs = std::filesystem;

static const ProgramHelp help(
    "The PNG pictures of ~/Documents/Oculomata/slideshow, each held an exact number of refresh\n"
    "periods, with a blank gap in which a progress bar fills up (four pictures are painted\n"
    "there on the first run).",
    "Up/Down      choose a console variable\nLeft/Right   change it by its small step (with Shift, its large step)\nEscape       ends the program",
    "Picture (frames)  1 to 600\nGap (frames)      1 to 600");

const char* const kFolder = "slideshow";

// Paints picture k (1 to 4), 480 x 360: red varies across in k cycles, green down in k
// cycles, blue is a level of its own; each sum is a constant plus a sine (Matrix::mesh).
void paintPicture(Image& picture, int k) {
  const int w = 480, h = 360;
  using namespace Waveform;
  const Matrix red = Matrix::mesh(CONSTANT(0.5), h, SIN(double(w) / k, 0.5, 0.0 | degree), w);
  const Matrix green = Matrix::mesh(SIN(double(h) / k, 0.5, 90.0 | degree), h, CONSTANT(0.5), w);
  const Matrix blue = Matrix::mesh(CONSTANT(0.2 * k), h, ZERO(), w);
  picture.from(red, green, blue);
}

// The PNG files of the folder, sorted by name; makes four when there are none.
std::vector<std::string> picturePaths() {
  fs::create_directories(kFolder);
  std::vector<std::string> paths;
  for (const auto& entry : fs::directory_iterator(kFolder))
    if (entry.path().extension() == ".png") paths.push_back(entry.path().string());
  if (paths.empty()) {
    for (int k = 1; k <= 4; ++k) {
      Image picture;
      paintPicture(picture, k);
      paths.push_back(std::string(kFolder) + "/picture-" + std::to_string(k) + ".png");
      picture.save(paths.back());
    }
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

void Slideshow() {
  int pictureFrames = 60;
  int gapFrames = 30;
  Range p, g;
  Independent << pictureFrames | "Picture (frames)" | (1 <= p <= 600) | 30 | 1;
  Independent << gapFrames | "Gap (frames)" | (1 <= g <= 600) | 30 | 1;

  const std::vector<std::string> paths = picturePaths();
  // Read every picture before the show: reading a file while showing one would hold up
  // the flips. (Images are not copied, so the vector is built at its final size.)
  std::vector<Image> pictures(paths.size());
  for (size_t k = 0; k < paths.size(); ++k) pictures[k].load(paths[k]);

  Canvas canvas(1024, 768, 32, 60.0, Canvas::FULLSCREEN);
  canvas.showFPS();
  const double frameMs = 1000.0 / canvas.getRefreshRate();
  Rectangle bar(400, 12);
  bar.centering(canvas.getHcenter(), canvas.getHeight() - 100);
  canvas.progressbar(bar, Color(0.3, 0.6, 1.0), Color(0.25, 0.25, 0.25));

  size_t k = 0;
  while (!Input::get(Keyboard::ESCAPE, Keyboard::PUSHED)) {
    // The picture, centred, for exactly pictureFrames refresh periods.
    canvas.clear(Color::black, Canvas::BACK);
    pictures[k].centering(canvas.getHcenter(), canvas.getVcenter()).draw();
    canvas.msg(paths[k] + "  (" + std::to_string(k + 1) + " of " + std::to_string(paths.size()) + ")",
               20, canvas.getHeight() - 18, Color::gray);
    canvas.flipAfter(pictureFrames);

    // The gap: a blank screen on which the bar fills up. The bar is drawn straight onto
    // the visible screen, so it needs no flip; the gap is timed on the clock.
    canvas.clear(Color::black, Canvas::BACK);
    canvas.flip();
    const double gapMs = (gapFrames - 1) * frameMs;  // the blank frame took one period
    const Clock start;
    for (double elapsed = 0; elapsed < gapMs; elapsed = (Clock() - start).at_msec()) {
      if (Input::get(Keyboard::ESCAPE, Keyboard::PUSHED)) return;
      canvas.progressbar(elapsed / gapMs);
      const Clock drawn;
      while ((Clock() - drawn).at_msec() < frameMs / 2 && (Clock() - start).at_msec() < gapMs) {
      }
    }
    canvas.progressbar(1.0);
    // No flip measured the gap: start the next interval now, so that the readout counts
    // only the picture's own periods.
    canvas.watchFPS();

    k = (k + 1) % pictures.size();
  }
}

void oculomata_main() {
  Oculomata::initialize();
  Procedure p;
  p.setDesign(Procedure::DEMO);
  p.setProcedure(Slideshow);
  p.run();
}
