// libFuzzer target for Image::load: every input must load or throw the framework's
// Exception, with no crash, leak, overrun or file left open.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <zlib.h>

#include "core/exception.h"
#include "image/image.h"
#include "scratch_file.h"

namespace {

// The header chunk's checksum is made right (when the input has one where a PNG keeps it),
// so that mutated sizes in the header reach the loader's own checks instead of stopping at
// the checksum. The other chunks' checksums are left to the mutations.
uint32_t bigEndian(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// Headers claiming more than 16 million pixels but no more than the loader accepts are
// skipped: the loader makes a genuine allocation of up to a quarter gigabyte for them, which
// is a resource cost, not a fault worth finding, and would slow the fuzzer down to a crawl.
// Larger claims are fed: they must be refused before anything is allocated.
bool largeButAccepted(const uint8_t* data, size_t size) {
  if (size < 24) return false;
  const uint64_t pixels = uint64_t(bigEndian(data + 16)) * bigEndian(data + 20);
  return pixels > (uint64_t(1) << 24) && pixels <= uint64_t(Oculomata::Image::maxLoadPixels);
}

void fixHeaderChecksum(std::vector<uint8_t>& b) {
  if (b.size() < 33 || std::memcmp(b.data() + 12, "IHDR", 4) != 0) return;
  const uLong crc = crc32(crc32(0L, Z_NULL, 0), b.data() + 12, 17);
  for (int k = 0; k < 4; ++k) b[29 + k] = static_cast<uint8_t>(crc >> (24 - 8 * k));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (largeButAccepted(data, size)) return 0;
  std::vector<uint8_t> bytes(data, data + size);
  fixHeaderChecksum(bytes);
  const std::string& path = OculomataFuzz::writeScratch(".png", bytes.data(), bytes.size());

  Oculomata::Image image;
  try {
    image.load(path);
    // Touch every pixel so a short read or a wrong line size shows up under ASan.
    unsigned sum = 0;
    for (int y = 0; y < image.getHeight(); ++y)
      for (int x = 0; x < image.getWidth(); ++x) sum += static_cast<unsigned>(image.getPix(x, y).r * 255.0);
    if (sum == 0xFFFFFFFFu) std::puts("");
  } catch (const Oculomata::Exception&) {
  }
  return 0;
}
