// Writes the small PNG files the fuzzer starts from: each layout, odd widths, one pixel.
#include <string>

#include "image/image.h"

int main(int argc, char** argv) {
  using Oculomata::Color;
  using Oculomata::Image;
  const std::string dir = argc > 1 ? argv[1] : ".";
  struct Seed {
    const char* name;
    long w, h;
    Image::PixelComponentsCnt c;
  } seeds[] = {{"gray1x1.png", 1, 1, Image::GRAY}, {"gray3x2.png", 3, 2, Image::GRAY},
               {"rgb5x3.png", 5, 3, Image::RGB},   {"rgba3x2.png", 3, 2, Image::RGBA},
               {"rgb17x9.png", 17, 9, Image::RGB}};
  for (const Seed& s : seeds) {
    Image im(s.w, s.h, s.c, Image::BYTE);
    for (long y = 0; y < s.h; ++y)
      for (long x = 0; x < s.w; ++x) im.pix(x, y, Color(x / double(s.w), y / double(s.h), 0.5, 0.75));
    im.save(dir + "/" + s.name);
  }
  return 0;
}
