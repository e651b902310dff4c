// The PngSuite collection, read in place: every colour type, depth and interlacing loads
// as 8-bit grey, RGB or RGBA with the right size and content; malformed files give a
// clean error or a correct image. Skipped where the collection is absent.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "image/image.h"
#include "image/image_formats.h"
#include "image_test_helpers.h"
#include "png_test_support.h"

using namespace Oculomata;
using namespace ImageTest;

namespace {

// Runs Image::load over the .png files of several folders and checks the result against facts
// obtained without it. header() reads size, depth and colour type straight from the file's bytes,
// expectedComponents() turns them into a pixel layout, and checkFile() holds the loaded image to
// both, then to ImageMagick's pixels where asked. Interlaced files are also matched byte for byte
// with their plain twins, and the crashers folder checks which files are refused and how.
std::string suiteDir() { return OCULOMATA_PNGSUITE; }

// Returns bare names, sorted because readdir gives no fixed order. A folder that cannot be opened
// yields an empty list, so loops over it run zero times.
std::vector<std::string> pngFiles(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      const std::string n = e->d_name;
      if (n.size() > 4 && n.compare(n.size() - 4, 4, ".png") == 0) names.push_back(n);
    }
    closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// A macro because GTEST_SKIP returns from the enclosing function: inside a helper it would leave
// only the helper, and the test would go on.
#define REQUIRE_SUITE()                                                                 \
  if (pngFiles(suiteDir()).empty())                                                    \
  GTEST_SKIP() << "PngSuite not found at " << suiteDir() << "; skipping the suite tests"

struct Header {
  unsigned width = 0, height = 0;
  int depth = 0, type = 0;
  bool transparency = false;
};

Header header(const std::string& path) {
  const std::vector<unsigned char> b = readBytes(path);
  Header h;
  // 29 bytes are the signature (8), the length and type of IHDR (8) and its data (13). A shorter
  // file gives an all-zero Header.
  if (b.size() < 29) return h;
  auto be = [&](size_t i) { return unsigned(b[i]) << 24 | unsigned(b[i + 1]) << 16 | unsigned(b[i + 2]) << 8 | b[i + 3]; };
  h.width = be(16);
  h.height = be(20);
  h.depth = b[24];
  h.type = b[25];
  // Walk the chunks looking for tRNS.
  for (size_t i = 8; i + 8 <= b.size();) {
    const unsigned len = be(i);
    if (std::memcmp(&b[i + 4], "tRNS", 4) == 0) h.transparency = true;
    // Also keeps the step below from wrapping: 12 + len is 32-bit unsigned, so a length of
    // 0xFFFFFFF4 would give a step of 0 and an endless loop.
    if (len > b.size()) break;
    // Length, type and CRC take 4 bytes each, so a 13-byte IHDR moves i from 8 to 33.
    i += 12 + len;
  }
  return h;
}

Image::PixelComponentsCnt expectedComponents(const Header& h) {
  // Transparency chunks become alpha for palettes only.
  if (h.type == 4 || h.type == 6 || (h.type == 3 && h.transparency)) return Image::RGBA;
  return h.type == 0 ? Image::GRAY : Image::RGB;
}

// RGBA bytes, top row first, as ImageMagick decodes the file; empty when convert is missing.
std::vector<unsigned char> referencePixels(const std::string& path, const TempDir& dir) {
  const std::string out = dir.file("ref.rgba");
  const std::string cmd = "convert '" + path + "' -set colorspace sRGB -depth 8 rgba:'" + out + "' 2>/dev/null";
  if (std::system(cmd.c_str()) != 0) return {};
  return readBytes(out);
}

class PngSuite : public ::testing::Test {
protected:
  // The ASSERT here returns from this function only, so a file that fails to load does not stop
  // the caller's loop.
  void checkFile(const std::string& path, const TempDir& dir, bool compareContent) {
    SCOPED_TRACE(path);
    const Header h = header(path);
    Image im;
    ASSERT_NO_THROW(im.load(path));
    EXPECT_EQ(im.getWidth(), h.width);
    EXPECT_EQ(im.getHeight(), h.height);
    EXPECT_EQ(im.getPrecision(), Image::BYTE);
    EXPECT_EQ(im.getComponents(), expectedComponents(h));
    if (!compareContent) return;
    const std::vector<unsigned char> ref = referencePixels(path, dir);
    // An empty or differently sized reference ends the check without a failure; past this point
    // the index into ref stays in range.
    if (ref.size() != size_t(h.width) * h.height * 4) return;
    // 16-bit samples are cut to their high byte here and rounded by ImageMagick.
    const int tolerance = h.depth == 16 ? 1 : 0;
    int mismatches = 0;
    for (unsigned y = 0; y < h.height; ++y)
      for (unsigned x = 0; x < h.width; ++x) {
        const Color c = im.getPix(int(x), int(y));
        const double got[4] = {c.r, c.g, c.b, c.a};
        // Grey and RGB images hold no alpha (ImageMagick makes one from a transparency chunk).
        const int compared = im.getComponents() == Image::RGBA ? 4 : 3;
        for (int k = 0; k < compared; ++k) {
          const int want = ref[(size_t(y) * h.width + x) * 4 + size_t(k)];
          const int have = static_cast<int>(got[k] * 255.0 + 0.5);
          // Mismatches are counted only beyond the tolerance, and the first three are reported, so
          // one bad file cannot flood the log.
          if (std::abs(want - have) > tolerance && ++mismatches <= 3)
            ADD_FAILURE() << "pixel (" << x << ", " << y << ") component " << k << ": " << have << " vs " << want;
        }
      }
  }
};

TEST_F(PngSuite, EveryKindLoadsWithItsSizeLayoutAndContent) {
  REQUIRE_SUITE();
  TempDir dir;
  const bool haveConvert = std::system("command -v convert >/dev/null 2>&1") == 0;
  if (!haveConvert) std::printf("convert not found: content is not compared\n");
  for (const std::string& name : pngFiles(suiteDir())) checkFile(suiteDir() + "/" + name, dir, haveConvert);
  // The low-depth interlaced copies are compared with their plain twins below.
  for (const std::string& name : pngFiles(suiteDir() + "/interlaced"))
    checkFile(suiteDir() + "/interlaced/" + name, dir, false);
}

TEST_F(PngSuite, InterlacedCopiesGiveTheSamePixels) {
  REQUIRE_SUITE();
  int pairs = 0;
  std::vector<std::string> interlaced;
  for (const std::string& name : pngFiles(suiteDir())) interlaced.push_back(name);
  for (const std::string& name : pngFiles(suiteDir() + "/interlaced")) interlaced.push_back("interlaced/" + name);
  for (const std::string& entry : interlaced) {
    const std::string::size_type slash = entry.rfind('/');
    // "interlaced/iabc.png" splits into "interlaced/" and "iabc.png", and its twin is
    // "interlaced/abc.png" in the same folder.
    const std::string folder = slash == std::string::npos ? "" : entry.substr(0, slash + 1);
    const std::string name = entry.substr(folder.size());
    if (name[0] != 'i') continue;
    const std::string plain = suiteDir() + "/" + folder + name.substr(1);
    if (!fileExists(plain)) continue;
    SCOPED_TRACE(name);
    Image a, b;
    a.load(suiteDir() + "/" + entry);
    b.load(plain);
    ASSERT_EQ(a.getWidth(), b.getWidth());
    ASSERT_EQ(a.getHeight(), b.getHeight());
    ASSERT_EQ(a.getComponents(), b.getComponents());
    EXPECT_EQ(0, std::memcmp(a.getbitmap(Image::BYTE), b.getbitmap(Image::BYTE), size_t(a.getBitmapElements())));
    ++pairs;
  }
  // Files without a twin are skipped, so this keeps the test from passing with hardly anything
  // compared.
  EXPECT_GT(pairs, 10);
}

TEST_F(PngSuite, BadPalettesLoad) {
  REQUIRE_SUITE();
  TempDir dir;
  for (const std::string& name : pngFiles(suiteDir() + "/badpal")) checkFile(suiteDir() + "/badpal/" + name, dir, false);
}

TEST_F(PngSuite, MalformedFilesGiveACleanErrorOrAnImage) {
  REQUIRE_SUITE();
  const int files = openFiles();
  int refused = 0;
  for (const std::string& name : pngFiles(suiteDir() + "/crashers")) {
    SCOPED_TRACE(name);
    const std::string path = suiteDir() + "/crashers/" + name;
    const Header h = header(path);
    Image im;
    // The one file here that must load: any other that loads fails the EXPECT_TRUE below, and this
    // one fails in the catch block if refused.
    const bool wellFormed = name == "empty_ancillary_chunks.png";
    try {
      im.load(path);
      EXPECT_TRUE(wellFormed) << "loaded";
      EXPECT_EQ(im.getWidth(), h.width);
      EXPECT_EQ(im.getHeight(), h.height);
    } catch (const Exception& e) {
      EXPECT_EQ(e.type(), typeid(IMAGE_FORMATS::PNG_BRIDGE)) << e.to_s();
      EXPECT_EQ(e.message(), "The requested file is not PNG.") << e.to_s();
      EXPECT_FALSE(wellFormed);
      ++refused;
    }
  }
  EXPECT_GT(refused, 0);
  // A refused load must close its file too, so the count has to match the one taken before the
  // loop.
  EXPECT_EQ(openFiles(), files);
}

}  // namespace
