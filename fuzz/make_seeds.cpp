// Writes the small PNG files the fuzzer starts from: each layout, odd widths, one pixel,
// and tiny files whose headers claim huge sizes.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <zlib.h>

#include "image/image.h"

namespace {

// Appends the most significant byte first, the order PNG uses for its integers: 40000 is
// 0x00009C40, so the bytes 00 00 9C 40 are added.
void put32(std::vector<unsigned char>& b, uint32_t v) {
  for (int k = 0; k < 4; ++k) b.push_back(static_cast<unsigned char>(v >> (24 - 8 * k)));
}

// Appends one PNG chunk: length, type, data, checksum. The length counts the data alone, while the
// checksum covers type and data. That is why start is taken after the length has been written and
// before the type goes in.
void chunk(std::vector<unsigned char>& b, const char* type, const std::vector<unsigned char>& data) {
  put32(b, static_cast<uint32_t>(data.size()));
  const size_t start = b.size();
  b.insert(b.end(), type, type + 4);
  b.insert(b.end(), data.begin(), data.end());
  put32(b, static_cast<uint32_t>(crc32(crc32(0L, Z_NULL, 0), b.data() + start, static_cast<uInt>(b.size() - start))));
}

// A file of the signature, a header claiming width x height, one small data chunk and the end.
void writeClaim(const std::string& path, uint32_t width, uint32_t height, unsigned char colourType) {
  std::vector<unsigned char> b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<unsigned char> header;
  put32(header, width);
  put32(header, height);
  // These five bytes follow the two sizes to make the 13 of a PNG header: bit depth 8, the colour
  // type, then compression, filter and interlace methods, all 0.
  header.insert(header.end(), {8, colourType, 0, 0, 0});
  chunk(b, "IHDR", header);
  chunk(b, "IDAT", {0x78, 0x9C, 0x63, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01});
  chunk(b, "IEND", {});
  if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(b.data(), 1, b.size(), f);
    std::fclose(f);
  }
}

}  // namespace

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
    // Red rises across and green rises down, so neighbouring pixels differ. In the 5 x 3 picture
    // red runs 0, 0.2, 0.4, 0.6, 0.8 and never reaches 1.
    for (long y = 0; y < s.h; ++y)
      for (long x = 0; x < s.w; ++x) im.pix(x, y, Color(x / double(s.w), y / double(s.h), 0.5, 0.75));
    im.save(dir + "/" + s.name);
  }
  // Each claim is far larger than its few bytes of data. 8192 x 8193 is one row more than 2^26
  // pixels, and 2 x 2147483647 gives 4294967294, just under 2^32.
  struct Claim {
    const char* name;
    uint32_t w, h;
    unsigned char type;
  } claims[] = {{"claim40000x40000.png", 40000, 40000, 0},
                {"claim8192x8193.png", 8192, 8193, 2},
                {"claim1000000x1.png", 1000000, 1, 6},
                {"claim2x2147483647.png", 2, 0x7FFFFFFF, 0}};
  for (const Claim& c : claims) writeClaim(dir + "/" + c.name, c.w, c.h, c.type);
  return 0;
}
