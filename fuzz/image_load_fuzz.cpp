// libFuzzer target for Image::load: every input must load or throw the framework's
// Exception, with no crash, leak, overrun or file left open.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/exception.h"
#include "image/image.h"

namespace {

// The file each input is written to; removed when the fuzzer exits. Never freed, so it is
// still there when the exit handler runs.
const std::string& inputPath() {
  static const std::string* path = [] {
    const char* dir = std::getenv("TMPDIR");
    auto* p = new std::string(std::string(dir && *dir ? dir : "/tmp") + "/oculomata-fuzz-" +
                              std::to_string(getpid()) + ".png");
    std::atexit([] { std::remove(inputPath().c_str()); });
    return p;
  }();
  return *path;
}

uint32_t bigEndian(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// Headers that ask for more than 16 million pixels are skipped: the loader would try a
// genuine allocation of gigabytes, which is a resource limit, not a fault worth finding.
bool tooLarge(const uint8_t* data, size_t size) {
  if (size < 24) return false;
  const uint64_t w = bigEndian(data + 16), h = bigEndian(data + 20);
  return w * h > (uint64_t(1) << 24);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (tooLarge(data, size)) return 0;
  const std::string path = inputPath();
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  if (size && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);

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
