// PNG files: round trips, orientation, the path rules, every load and save error, and
// that no error leaves a file open.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>

#include <cstring>
#include <filesystem>
#include <functional>

#include <zlib.h>

#include "image/image.h"
#include "image/image_formats.h"
#include "image_test_helpers.h"
#include "png_test_support.h"

using namespace Oculomata;
using namespace ImageTest;

namespace {

// The error tests compare these texts for equality, so a reworded message in the image code has to
// be changed here too.
const char* const kNotPng = "The requested file is not PNG.";
const char* const kCannotWrite = "The requested data is not able to be put as a PNG file.";
const char* const kNotSupported = "Specified image type is not supported.";

// An image whose every byte component differs: (x, y, k) -> distinct values.
void fillPattern(Image& im) {
  // The count decides which colour constructor is used below: a grey image takes the one-value
  // colour, the other layouts take four values.
  const int n = im.getComponents() == Image::GRAY ? 1 : im.getComponents() == Image::RGB ? 3 : 4;
  for (int y = 0; y < im.getHeight(); ++y)
    for (int x = 0; x < im.getWidth(); ++x) {
      double v[4];
      // Dividing a whole number from 0 to 255 by 255 makes each component an exact byte step, so
      // storing it loses nothing. For x = 4, y = 2, k = 2 the sum is 148 + 182 + 106 = 436, which
      // leaves 180 after the modulo.
      for (int k = 0; k < 4; ++k) v[k] = ((x * 37 + y * 91 + k * 53) % 256) / 255.0;
      if (n == 1) im.pix(x, y, Color(v[0]));
      else im.pix(x, y, Color(v[0], v[1], v[2], v[3]));
    }
}

// Compares the pixel bytes (not the padding) of two byte images.
void expectSamePixels(Image& a, Image& b) {
  // The size checks come before the byte comparison because the loop uses the first image's height
  // and row length for both buffers. A failed ASSERT leaves only this helper; the calling test
  // goes on.
  ASSERT_EQ(a.getWidth(), b.getWidth());
  ASSERT_EQ(a.getHeight(), b.getHeight());
  ASSERT_EQ(a.getComponents(), b.getComponents());
  // Lines may end in padding whose contents are not part of the picture. A 5-pixel RGB row has 15
  // pixel bytes in a 16-byte line, so 15 are compared while each image steps by its own line
  // length.
  const int rowBytes = static_cast<int>(a.getWidth()) * a.getPixelBytes();
  const unsigned char* pa = static_cast<unsigned char*>(a.getbitmap(Image::BYTE));
  const unsigned char* pb = static_cast<unsigned char*>(b.getbitmap(Image::BYTE));
  for (int line = 0; line < a.getHeight(); ++line)
    EXPECT_EQ(0, std::memcmp(pa + line * a.getLineBytes(), pb + line * b.getLineBytes(), rowBytes))
        << "memory line " << line;
}

struct LayoutCase {
  Image::PixelComponentsCnt comps;
  // The value expected in the colour type byte of the PNG header: 0 for grey, 2 for RGB, 6 for
  // RGBA.
  int colourType;
};

class PngRoundTrip : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(PngRoundTrip, SavesTheColourTypeAndLoadsTheSameBytes) {
  TempDir dir;
  const std::string path = dir.file("pattern.png");
  Image out(5, 3, GetParam().comps, Image::BYTE);
  fillPattern(out);
  out.save(path);

  const std::vector<unsigned char> bytes = readBytes(path);
  ASSERT_GT(bytes.size(), 26u);
  // The 8 signature bytes and the 4-byte chunk length put the chunk name at offset 12 and the
  // header data at 16. Width and height fill 16 to 23, so bit depth is at 24, colour type at 25
  // and interlace at 28.
  EXPECT_EQ(std::memcmp(bytes.data() + 12, "IHDR", 4), 0);
  EXPECT_EQ(bytes[24], 8) << "bit depth";
  EXPECT_EQ(bytes[25], GetParam().colourType) << "colour type";
  EXPECT_EQ(bytes[28], 0) << "interlace";

  // The bytes are loaded into an empty image, so size, layout and precision all have to come from
  // the file.
  Image in;
  in.load(path);
  EXPECT_EQ(in.getPrecision(), Image::BYTE);
  expectSamePixels(out, in);
}

INSTANTIATE_TEST_SUITE_P(Layouts, PngRoundTrip,
                         ::testing::Values(LayoutCase{Image::GRAY, 0}, LayoutCase{Image::RGB, 2},
                                           LayoutCase{Image::RGBA, 6}));

TEST(PngOrientation, FirstFileRowIsImageRowZero) {
  TempDir dir;
  const std::string path = dir.file("rows.png");
  // Width 5 RGB: 15 pixel bytes, 16-byte lines. Row y is all (10 + y, 20 + y, 30 + y).
  std::vector<unsigned char> rows;
  // Rows are pushed top row first, as a PNG stores them. The value carries both channel and row:
  // channel 1 of row 2 is 10 * 2 + 2 = 22, so a swapped channel or a flipped picture shows up as a
  // wrong number.
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x)
      for (int k = 0; k < 3; ++k) rows.push_back(static_cast<unsigned char>(10 * (k + 1) + y));
  ASSERT_TRUE(writeReferencePng(path, 5, 3, 3, rows));

  Image im;
  im.load(path);
  EXPECT_EQ(im.getComponents(), Image::RGB);
  EXPECT_EQ(im.getLineBytes(), 16);
  for (int y = 0; y < 3; ++y) {
    // Image row 0 is the last line in memory. With three 16-byte lines, row 0 starts at byte 2 *
    // 16 = 32 and holds 10, while row 2 starts at byte 0 and holds 12.
    EXPECT_EQ(byteAt(im, (2 - y) * 16), 10 + y) << "row " << y << " is memory line " << 2 - y;
    EXPECT_EQ(im.getPix(4, y), Color((10 + y) / 255.0, (20 + y) / 255.0, (30 + y) / 255.0));
  }
}

TEST(PngOrientation, SavedRowsReadBackTopFirst) {
  TempDir dir;
  const std::string path = dir.file("saved.png");
  Image im(3, 2, Image::RGBA, Image::BYTE);
  // Half alpha is 127.5 on the byte scale and rounds up to the 128 expected below. Two opposite
  // corners are set so that a vertical or horizontal flip cannot pass.
  im.pix(0, 0, Color(1.0, 0.0, 0.0, 0.5));
  im.pix(2, 1, Color(0.0, 0.0, 1.0, 1.0));
  im.save(path);
  int w = 0, h = 0;
  std::vector<unsigned char> px;
  // Reading through the reference reader, not through Image, keeps a flip made equally by save and
  // load from cancelling itself out.
  ASSERT_TRUE(readReferencePng(path, w, h, 4, px));
  ASSERT_EQ(w, 3);
  ASSERT_EQ(h, 2);
  const unsigned char topLeft[] = {255, 0, 0, 128};
  const unsigned char bottomRight[] = {0, 0, 255, 255};
  // A pixel that was never set is opaque black, so its alpha is 255 and not 0.
  const unsigned char black[] = {0, 0, 0, 255};
  EXPECT_EQ(std::memcmp(px.data(), topLeft, 4), 0);
  // The last pixel is at row 1, column 2 of a 3-wide picture: (1 * 3 + 2) * 4 = byte 20.
  EXPECT_EQ(std::memcmp(px.data() + (1 * 3 + 2) * 4, bottomRight, 4), 0);
  EXPECT_EQ(std::memcmp(px.data() + 4, black, 4), 0);
}

struct PathCase {
  const char* name;  // inside the temporary folder
  bool supported;
};

class PngPathRule : public ::testing::TestWithParam<PathCase> {};

TEST_P(PngPathRule, OnlyALastExtensionOfExactlyPngIsAccepted) {
  TempDir dir;
  // Both folders have a dot in their names to show that only the file name counts.
  // "folder.v2/a.png" must be accepted, and "old.png/file" must be refused although ".png" occurs
  // in its path.
  ASSERT_EQ(mkdir(dir.file("folder.v2").c_str(), 0700), 0);
  ASSERT_EQ(mkdir(dir.file("old.png").c_str(), 0700), 0);
  const std::string path = dir.file(GetParam().name);
  Image im(4, 4, Image::RGB, Image::BYTE);
  im.pix(1, 2, Color::green);
  if (GetParam().supported) {
    im.save(path);
    Image back;
    back.load(path);
    EXPECT_EQ(back.getPix(1, 2), Color::green);
  } else {
    expectThrow([&] { im.save(path); }, typeid(Image), "File Type Error", kNotSupported);
    // The refusal has to come before any file is created under the unsupported name.
    EXPECT_FALSE(fileExists(path));
    // This image starts with a bitmap so that its absence after the failed load proves the
    // release. The path does not exist either, so the type error also shows that the name is
    // judged before the file is opened.
    Image back(2, 2, Image::GRAY, Image::BYTE);
    expectThrow([&] { back.load(path); }, typeid(Image), "File Type Error", kNotSupported);
    EXPECT_FALSE(back.hasBitmap()) << "load releases before examining the name";
  }
}

INSTANTIATE_TEST_SUITE_P(Paths, PngPathRule,
                         ::testing::Values(PathCase{"a.png", true}, PathCase{"folder.v2/a.png", true},
                                           PathCase{"x.y.png", true}, PathCase{".png", true},
                                           PathCase{"a.PNG", false}, PathCase{"a.Png", false},
                                           PathCase{"noextension", false}, PathCase{"a.png.bak", false},
                                           PathCase{"old.png/file", false}, PathCase{"a.", false},
                                           PathCase{"a.pngx", false}, PathCase{"a.pn", false}));

TEST(PngSave, WithoutBitmapFailsBeforeTheName) {
  Image empty;
  // The name has an unsupported extension on purpose: getting the memory error and not the file
  // type error shows which check runs first.
  expectThrow([&] { empty.save("whatever.bmp"); }, typeid(Image), "Memory Error",
              "Image does not have its instance.");
  expectThrow([&] { empty.save(std::string("x.png")); }, typeid(Image), "Memory Error",
              "Image does not have its instance.");
}

TEST(PngSave, FloatImageIsRefusedWithoutTouchingTheFile) {
  TempDir dir;
  // The count is taken before the failing calls and compared at the end, so a descriptor left open
  // on an error path makes the test fail.
  const int files = openFiles();
  Image f(4, 4, Image::RGB, Image::FLOAT);
  const std::string fresh = dir.file("fresh.png");
  expectThrow([&] { f.save(fresh); }, typeid(IMAGE_FORMATS::PNG_BRIDGE), "FILE FORMAT ERROR", kCannotWrite);
  EXPECT_FALSE(fileExists(fresh));

  const std::string existing = dir.file("existing.png");
  // Five bytes that are no PNG stand in the target. Opening it for writing before checking the
  // precision would cut it to zero length, which the size check after the save would notice.
  writeBytes(existing, {1, 2, 3, 4, 5});
  expectThrow([&] { f.save(existing); }, typeid(IMAGE_FORMATS::PNG_BRIDGE), "FILE FORMAT ERROR", kCannotWrite);
  EXPECT_EQ(readBytes(existing).size(), 5u);
  EXPECT_EQ(openFiles(), files);
}

TEST(PngSave, UnopenablePathAndFailingWrites) {
  TempDir dir;
  const int files = openFiles();
  Image im(64, 64, Image::RGB, Image::BYTE);
  fillPattern(im);
  expectThrow([&] { im.save(dir.file("missing/a.png")); }, typeid(IMAGE_FORMATS::PNG_BRIDGE),
              "FILE ACCESS ERROR", "Failed to open the requested file.");
  // A device that refuses every write: the error is reported, not swallowed.
  if (fileExists("/dev/full")) {
    const std::string full = dir.file("full.png");
    // The device is reached through a link because save accepts only names ending in ".png".
    ASSERT_EQ(symlink("/dev/full", full.c_str()), 0);
    expectThrow([&] { im.save(full); }, typeid(IMAGE_FORMATS::PNG_BRIDGE), "FILE FORMAT ERROR", kCannotWrite);
  }
  EXPECT_EQ(openFiles(), files);
}

// Names of the entries in a folder, sorted, without "." and "..".
std::vector<std::string> filesIn(const std::string& folder) {
  std::vector<std::string> names;
  // A folder that cannot be opened gives an empty list, the same result as an empty folder.
  if (DIR* d = opendir(folder.c_str())) {
    while (const dirent* e = readdir(d))
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
    closedir(d);
  }
  // The system returns entries in no fixed order; sorting lets callers compare the list with a
  // literal or with an earlier snapshot.
  std::sort(names.begin(), names.end());
  return names;
}

// Runs f in a child process and returns its exit status (-1 when it did not exit normally).
int inChild(const std::function<int()>& f) {
  // Pending output is flushed before the fork, since the child would otherwise inherit a copy of
  // it and could print it a second time.
  std::fflush(nullptr);
  const pid_t pid = fork();
  // The child ends with _exit so that it runs neither exit handlers nor the destructors of the
  // parent's objects, such as the temporary folder still in use. Test failures recorded in the
  // child are lost to the parent, so f must report through its return value.
  if (pid == 0) _exit(f());
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// An image whose pixels do not compress: its PNG file is about as large as its buffer.
void fillNoise(Image& im) {
  // The fixed seed makes the noise identical in every run, and unsigned arithmetic wraps by
  // definition. Bits 16 to 23 are used because the low bits of such a generator repeat quickly.
  // The first step gives v = 3554416254, and so the byte 220.
  unsigned v = 12345;
  unsigned char* p = static_cast<unsigned char*>(im.getbitmap(Image::BYTE));
  for (int i = 0; i < im.getBitmapElements(); ++i) {
    v = v * 1103515245u + 12345u;
    p[i] = static_cast<unsigned char>(v >> 16);
  }
}

struct FailedSaveCase {
  const char* label;
  // The function builds its own image and only gets the path, so the caller can prepare any target
  // there first. A result other than 0 means the save succeeded, failed differently or could not
  // be set up.
  int (*save)(const std::string& path);  // 0 when the save failed with the writing error
};

// 0 when f throws the bridge's writing error, 1 when it succeeds, 2 for another error.
int writingErrorOf(const std::function<void()>& f) {
  try {
    f();
    return 1;
  } catch (const Exception& e) {
    // Both the type and the message must match for 0. Returning a number rather than using a test
    // macro lets the result pass through a child's exit status.
    return e.type() == typeid(IMAGE_FORMATS::PNG_BRIDGE) && e.message() == kCannotWrite ? 0 : 2;
  }
}

int saveTooWide(const std::string& path) {
  // One grey row keeps the buffer near a megabyte although the width is one above 1,000,000, so
  // the failure comes from the side limit and not from memory.
  Image wide(1000001, 1, Image::GRAY, Image::BYTE);  // over the library's side limit
  return writingErrorOf([&] { wide.save(path); });
}

int saveOverAFileSizeLimit(const std::string& path) {
  // The limit is set in a child process because a lowered hard limit cannot be raised again
  // without privileges, and it would hold for every later test.
  return inChild([&] {
    signal(SIGXFSZ, SIG_IGN);  // writes past the limit fail instead of ending the process
    rlimit limit{};
    limit.rlim_cur = limit.rlim_max = 40000;
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 3;
    // 200 * 200 * 3 = 120,000 bytes of noise hardly shrink, so the file is sure to pass the
    // 40,000-byte limit while it is being written.
    Image noisy(200, 200, Image::RGB, Image::BYTE);  // about 120 kB as a file
    fillNoise(noisy);
    return writingErrorOf([&] { noisy.save(path); });
  });
}

TEST(PngSave, AFailedSaveLeavesTheOldFileByteForByte) {
  const FailedSaveCase cases[] = {{"a side over the library's limit", saveTooWide},
                                  {"a file-size limit", saveOverAFileSizeLimit}};
  for (const FailedSaveCase& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    const std::string path = dir.file("kept.png");
    Image good(150, 100, Image::RGB, Image::BYTE);
    fillNoise(good);
    good.save(path);
    const std::vector<unsigned char> before = readBytes(path);
    // A plausible size is required first; otherwise an empty file before and after would count as
    // unchanged.
    ASSERT_GT(before.size(), 1000u);
    const int files = openFiles();
    // The old file holds a different image from the one the failing save writes, so a partial
    // overwrite cannot go unnoticed in the comparison that follows.
    EXPECT_EQ(c.save(path), 0);
    EXPECT_EQ(readBytes(path), before);
    EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"kept.png"}) << "no temporary file is left";
    EXPECT_EQ(openFiles(), files);
    Image back;
    back.load(path);
    expectSamePixels(back, good);
  }
}

// Targets where a save once fell back to writing in place or replaced a link: a name at
// the folder's 255-byte limit, and a link to a file not made yet. A failing save leaves
// them as they were; a good one replaces the named file as a whole and keeps the link.
TEST(PngSave, EdgeTargetsAreReplacedAsAWholeOrLeftAsTheyWere) {
  // The link field has three states: null means saved is an ordinary file, a non-empty text is
  // used as the link's content as it stands, and an empty text asks for a link holding the
  // absolute path of the named file.
  struct Target {
    const char* label;
    const char* saved;  // the name saved to, in the folder
    const char* named;  // the file that gets the image
    const char* link;   // where saved links to, or null
  };
  // 251 + 4 = 255 characters, so a temporary name made by adding to this one would be too long for
  // the folder. The string must outlive the table below, which keeps pointers into it.
  const std::string longName = std::string(251, 'k') + ".png";
  const Target targets[] = {{"a 255-byte name", longName.c_str(), longName.c_str(), nullptr},
                            {"a dangling link", "l.png", "real/r.png", "real/r.png"},
                            {"a dangling absolute link", "l.png", "real/r.png", ""}};
  const FailedSaveCase failures[] = {{"a side over the library's limit", saveTooWide},
                                     {"a file-size limit", saveOverAFileSizeLimit}};
  for (const Target& t : targets) {
    for (const FailedSaveCase& c : failures) {
      SCOPED_TRACE(std::string(t.label) + " x " + c.label);
      TempDir dir;
      ASSERT_EQ(mkdir(dir.file("real").c_str(), 0700), 0);
      const std::string saved = dir.file(t.saved), named = dir.file(t.named);
      Image good(150, 100, Image::RGB, Image::BYTE);
      fillNoise(good);
      std::vector<unsigned char> before;
      if (t.link) {
        // A relative link is resolved from the folder that holds the link, not from the working
        // folder, so "real/r.png" works wherever the test runs.
        const std::string to = *t.link ? std::string(t.link) : named;
        ASSERT_EQ(symlink(to.c_str(), saved.c_str()), 0);
      } else {
        // Only the ordinary target gets an old file. For the links the named file must stay
        // missing, or they would not be dangling.
        good.save(saved);
        before = readBytes(saved);
        ASSERT_GT(before.size(), 1000u);
      }
      // This snapshot includes the "real" folder and either the saved file or the link. Both the
      // failing and the good save must leave the list exactly as it is.
      const std::vector<std::string> entries = filesIn(dir.path());
      const int files = openFiles();
      struct stat st {};

      EXPECT_EQ(c.save(saved), 0);
      EXPECT_EQ(filesIn(dir.path()), entries) << "no temporary file is left";
      EXPECT_EQ(openFiles(), files);
      if (t.link) {
        // lstat looks at the link itself, where stat would follow it and fail while the named file
        // is missing.
        ASSERT_EQ(lstat(saved.c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode));
        // A failed save through the link must create neither the named file nor a temporary one
        // beside it.
        EXPECT_TRUE(filesIn(dir.file("real")).empty());
      } else {
        EXPECT_EQ(readBytes(saved), before);
      }

      // A good save: the named file is replaced by a new one, never rewritten in place.
      ino_t oldInode = 0;
      // 0 means there was no earlier file, so the comparison below is left out for links. A file
      // written anew while the old one still exists cannot have the same inode number; an equal
      // number therefore means the old file was rewritten.
      if (!t.link && stat(named.c_str(), &st) == 0) oldInode = st.st_ino;
      Image next(20, 10, Image::RGB, Image::BYTE);
      fillPattern(next);
      next.save(saved);
      EXPECT_EQ(filesIn(dir.path()), entries);
      ASSERT_EQ(lstat(saved.c_str(), &st), 0);
      EXPECT_EQ(S_ISLNK(st.st_mode), t.link != nullptr) << "the link is kept";
      ASSERT_EQ(stat(named.c_str(), &st), 0);
      if (oldInode) {
        EXPECT_NE(st.st_ino, oldInode) << "written in place";
      }
      Image back;
      // The named file is loaded directly, which shows that the image arrived there and not merely
      // at the path that was saved to.
      back.load(named);
      expectSamePixels(back, next);
    }
  }
}

TEST(PngSave, ASaveReplacesTheFileAndKeepsItsPermissions) {
  TempDir dir;
  const std::string path = dir.file("p.png");
  Image first(4, 4, Image::GRAY, Image::BYTE);
  first.save(path);
  // 0640 differs from the 0644 that a new file gets under the common mask 022, so a replacement
  // that forgets to copy the mode is caught.
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  Image second(30, 20, Image::RGBA, Image::BYTE);
  fillPattern(second);
  second.save(path);
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  // The mask drops the file type bits and keeps the permission, set-id and sticky bits.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  Image back;
  back.load(path);
  expectSamePixels(back, second);
  EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"p.png"});

  // A new file gets the permissions any new file gets.
  const mode_t oldMask = umask(027);
  second.save(dir.file("new.png"));
  umask(oldMask);
  ASSERT_EQ(stat(dir.file("new.png").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST(PngSave, ThroughALinkTheNamedFileIsReplacedAndTheLinkStays) {
  TempDir dir;
  ASSERT_EQ(mkdir(dir.file("real").c_str(), 0700), 0);
  const std::string real = dir.file("real/r.png"), link = dir.file("l.png");
  Image first(3, 3, Image::GRAY, Image::BYTE);
  first.save(real);
  ASSERT_EQ(symlink("real/r.png", link.c_str()), 0);
  Image second(5, 2, Image::RGB, Image::BYTE);
  fillPattern(second);
  second.save(link);
  struct stat st {};
  ASSERT_EQ(lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  Image back;
  back.load(real);
  expectSamePixels(back, second);
  // Both folders are listed because a temporary file could be left beside the link or beside the
  // file it names.
  EXPECT_EQ(filesIn(dir.path()), (std::vector<std::string>{"l.png", "real"}));
  EXPECT_EQ(filesIn(dir.file("real")), std::vector<std::string>{"r.png"});
}

TEST(PngSave, PermissionsOfTheFileAndTheFolderAreRespected) {
  if (geteuid() == 0) GTEST_SKIP() << "root may write any file";
  TempDir dir;
  Image im(6, 6, Image::RGB, Image::BYTE);
  fillPattern(im);
  // A file that may not be written is refused as before, though its folder takes new files.
  const std::string locked = dir.file("locked.png");
  writeBytes(locked, {1, 2, 3});
  // The folder stays writable, so replacing the file by renaming would succeed; the save has to
  // look at the file's own permission to refuse.
  ASSERT_EQ(chmod(locked.c_str(), 0444), 0);
  expectThrow([&] { im.save(locked); }, typeid(IMAGE_FORMATS::PNG_BRIDGE), "FILE ACCESS ERROR",
              "Failed to open the requested file.");
  EXPECT_EQ(readBytes(locked).size(), 3u);
  // A writable file in a folder that takes no new file is written in place.
  ASSERT_EQ(mkdir(dir.file("closed").c_str(), 0700), 0);
  const std::string open = dir.file("closed/open.png");
  writeBytes(open, {1, 2, 3});
  // Mode 0500 allows entering and listing the folder but not creating or renaming entries, which
  // rules out a temporary file. The existing file stays writable, so the save must still succeed.
  ASSERT_EQ(chmod(dir.file("closed").c_str(), 0500), 0);
  im.save(open);
  Image back;
  back.load(open);
  expectSamePixels(back, im);
  // Write permission is given back so that the folder can be emptied when the temporary folder is
  // removed.
  chmod(dir.file("closed").c_str(), 0700);
}

struct LoadErrorCase {
  const char* label;
  // Takes the bytes of a correctly saved file and returns the damaged version, so each case
  // differs from a working file only in its own damage.
  std::vector<unsigned char> (*make)(const std::vector<unsigned char>& valid);
  // A pointer is stored because type_info objects cannot be copied.
  const std::type_info* type;
  const char* title;
  const char* message;
  bool leavesImage;  // the failure came after the image was allocated
};

// One byte fewer than the four signature bytes that are checked before the library takes over.
std::vector<unsigned char> threeBytes(const std::vector<unsigned char>& v) { return {v[0], v[1], v[2]}; }
std::vector<unsigned char> emptyFile(const std::vector<unsigned char>&) { return {}; }
std::vector<unsigned char> wrongSignature(const std::vector<unsigned char>& v) {
  std::vector<unsigned char> b = v;
  b[1] = 'J';
  return b;
}
std::vector<unsigned char> lateSignatureByte(const std::vector<unsigned char>& v) {
  // Only four signature bytes are checked here; the library checks the rest.
  std::vector<unsigned char> b = v;
  b[6] = 0;
  return b;
}
std::vector<unsigned char> signatureOnly(const std::vector<unsigned char>& v) {
  return std::vector<unsigned char>(v.begin(), v.begin() + 8);
}
std::vector<unsigned char> badHeaderCrc(const std::vector<unsigned char>& v) {
  std::vector<unsigned char> b = v;
  // The header checksum starts at 8 + 4 + 4 + 13 = byte 29. Inverting one of its bytes leaves the
  // header values intact, so only the checksum can cause the error.
  b[29] ^= 0xFF;
  return b;
}
std::vector<unsigned char> zeroWidth(const std::vector<unsigned char>& v) {
  std::vector<unsigned char> b = v;
  std::memset(b.data() + 16, 0, 4);
  return b;
}
std::vector<unsigned char> cutInData(const std::vector<unsigned char>& v) {
  // The first half still has the complete header, so the image is allocated before the pixel data
  // runs out.
  return std::vector<unsigned char>(v.begin(), v.begin() + static_cast<long>(v.size() / 2));
}
std::vector<unsigned char> corruptData(const std::vector<unsigned char>& v) {
  std::vector<unsigned char> b = v;
  // Starting at 60 leaves the 33 bytes of signature and header alone, and the last 20 bytes cover
  // the closing chunk. The input must be longer than 80 bytes for anything to change, and the
  // unsigned subtraction would wrap below 20.
  for (size_t i = 60; i < b.size() - 20; ++i) b[i] ^= 0x5A;
  return b;
}

class PngLoadError : public ::testing::TestWithParam<LoadErrorCase> {};

TEST_P(PngLoadError, GivesItsErrorAndClosesTheFile) {
  TempDir dir;
  Image src(40, 30, Image::RGB, Image::BYTE);
  fillPattern(src);
  const std::string validPath = dir.file("valid.png");
  src.save(validPath);
  const std::string path = dir.file("broken.png");
  writeBytes(path, GetParam().make(readBytes(validPath)));

  const int files = openFiles();
  // The image starts with a bitmap, so finding none after an early failure shows that load
  // released it. After a late failure the bitmap found is the one allocated for the broken file.
  Image im(2, 2, Image::GRAY, Image::BYTE);
  expectThrow([&] { im.load(path); }, *GetParam().type, GetParam().title, GetParam().message);
  EXPECT_EQ(im.hasBitmap(), GetParam().leavesImage);
  EXPECT_EQ(openFiles(), files);
}

const std::type_info& kBridge = typeid(IMAGE_FORMATS::PNG_BRIDGE);

INSTANTIATE_TEST_SUITE_P(
    Files, PngLoadError,
    ::testing::Values(LoadErrorCase{"three bytes", threeBytes, &kBridge, "FILE FORMAT ERROR", kNotPng, false},
                      LoadErrorCase{"empty", emptyFile, &kBridge, "FILE FORMAT ERROR", kNotPng, false},
                      LoadErrorCase{"wrong signature", wrongSignature, &kBridge, "FILE FORMAT ERROR", kNotPng, false},
                      LoadErrorCase{"late signature byte", lateSignatureByte, &kBridge, "FILE FORMAT ERROR", kNotPng,
                                    false},
                      LoadErrorCase{"signature only", signatureOnly, &kBridge, "FILE FORMAT ERROR", kNotPng, false},
                      LoadErrorCase{"bad header CRC", badHeaderCrc, &kBridge, "FILE FORMAT ERROR", kNotPng, false},
                      LoadErrorCase{"zero width", zeroWidth, &kBridge, "FILE FORMAT ERROR", kNotPng, false},
                      LoadErrorCase{"cut in the data", cutInData, &kBridge, "FILE FORMAT ERROR", kNotPng, true},
                      LoadErrorCase{"corrupt data", corruptData, &kBridge, "FILE FORMAT ERROR", kNotPng, true}),
    [](const ::testing::TestParamInfo<LoadErrorCase>& info) {
      // Test names may hold only letters, digits and underscores, so "bad header CRC" becomes
      // "bad_header_CRC". A new label must therefore be unique and use no punctuation other than
      // spaces.
      std::string s = info.param.label;
      for (char& c : s)
        if (c == ' ') c = '_';
      return s;
    });

TEST(PngLoad, MissingFileAndFolder) {
  TempDir dir;
  const int files = openFiles();
  Image im;
  expectThrow([&] { im.load(dir.file("absent.png")); }, kBridge, "FILE ACCESS ERROR",
              "Failed to open the requested file \"" + dir.file("absent.png") + "\".");
  // A relative path is named as the working folder makes it absolute.
  expectThrow([&] { im.load("absent_relative.png"); }, kBridge, "FILE ACCESS ERROR",
              "Failed to open the requested file \"" + (std::filesystem::current_path() / "absent_relative.png").string() + "\".");
  // A folder named like a PNG passes the name rule. Only the error's type is checked here, since a
  // system may let a folder be opened for reading and fail at the first read.
  ASSERT_EQ(mkdir(dir.file("d.png").c_str(), 0700), 0);
  try {
    im.load(dir.file("d.png"));
    ADD_FAILURE() << "a folder loaded";
  } catch (const Exception& e) {
    EXPECT_EQ(e.type(), kBridge);
  }
  EXPECT_EQ(openFiles(), files);
}

TEST(PngLoad, LoadReplacesAnAllocatedImage) {
  TempDir dir;
  Image src(3, 7, Image::GRAY, Image::BYTE);
  src.pix(2, 6, Color(0.4));
  src.save(dir.file("g.png"));
  // Size, layout and precision all differ from the file, so anything kept from the old image shows
  // in the checks below.
  Image im(9, 9, Image::RGBA, Image::FLOAT);
  im.load(dir.file("g.png"));
  EXPECT_EQ(im.getWidth(), 3);
  EXPECT_EQ(im.getHeight(), 7);
  EXPECT_EQ(im.getComponents(), Image::GRAY);
  EXPECT_EQ(im.getPrecision(), Image::BYTE);
  // Row 6 of 7 is the bottom row and comes first in memory, so pixel (2, 6) is byte 2. Its value
  // is 0.4 * 255 = 102.
  EXPECT_EQ(byteAt(im, 2), 102);
}

TEST(PngLoad, LargeDimensionsAreRefusedCleanly) {
  // A header claiming 1,000,000 x 1,000,000 pixels: refused without a huge allocation.
  TempDir dir;
  Image src(1, 1, Image::RGBA, Image::BYTE);
  src.save(dir.file("tiny.png"));
  std::vector<unsigned char> b = readBytes(dir.file("tiny.png"));
  // 1,000,000 is 0x000F4240, written high byte first as PNG numbers are. This side is still within
  // the library's limit, so the refusal has to come from the image's own cap.
  const unsigned char million[4] = {0x00, 0x0F, 0x42, 0x40};
  std::memcpy(b.data() + 16, million, 4);
  std::memcpy(b.data() + 20, million, 4);
  // The checksum covers the 4-byte chunk name and the 13 header bytes, 17 bytes from offset 12.
  // Without a new one the file would be refused for its checksum before its size was looked at.
  const unsigned long crc = crc32(crc32(0L, nullptr, 0), b.data() + 12, 17);
  for (int k = 0; k < 4; ++k) b[29 + k] = static_cast<unsigned char>(crc >> (24 - 8 * k));
  writeBytes(dir.file("huge.png"), b);
  Image im;
  try {
    im.load(dir.file("huge.png"));
    ADD_FAILURE() << "loaded";
  } catch (const Exception& e) {
    EXPECT_EQ(e.message(), "Image failed to allocate memory.") << e.to_s();
  }
  EXPECT_FALSE(im.hasBitmap());
}

// Appends a chunk of the type with the data and its checksum.
void appendChunk(std::vector<unsigned char>& b, const char* type, const std::vector<unsigned char>& data) {
  const auto put32 = [&b](uint32_t v) {
    for (int k = 0; k < 4; ++k) b.push_back(static_cast<unsigned char>(v >> (24 - 8 * k)));
  };
  put32(static_cast<uint32_t>(data.size()));
  // The checksum covers the chunk's type and data but not its length, so the start is noted only
  // after the length has been written.
  const size_t start = b.size();
  b.insert(b.end(), type, type + 4);
  b.insert(b.end(), data.begin(), data.end());
  put32(static_cast<uint32_t>(crc32(crc32(0L, nullptr, 0), b.data() + start, static_cast<uInt>(b.size() - start))));
}

// A tiny file claiming width x height 8-bit pixels of the colour type: the signature, the
// header, an empty data chunk and the end.
std::vector<unsigned char> tinyClaim(uint32_t width, uint32_t height, unsigned char colourType) {
  std::vector<unsigned char> b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<unsigned char> header;
  for (const uint32_t v : {width, height})
    for (int k = 0; k < 4; ++k) header.push_back(static_cast<unsigned char>(v >> (24 - 8 * k)));
  // Bit depth 8, the colour type, then zero for compression, filter and interlace, which completes
  // the 13 header bytes.
  header.insert(header.end(), {8, colourType, 0, 0, 0});
  appendChunk(b, "IHDR", header);
  appendChunk(b, "IDAT", {});
  appendChunk(b, "IEND", {});
  return b;
}

struct ClaimCase {
  const char* label;
  uint32_t width, height;
  unsigned char colourType;
  const std::type_info* type;
  const char* title;
  const char* message;
  bool allocates;  // within the cap: the image is allocated before the missing data is noticed
};

TEST(PngLoad, HeadersClaimingMoreThanTheCapAreRefusedBeforeAllocating) {
  // The cases sit right at the limit, so a changed cap stops the build here instead of giving
  // puzzling failures. 8192 * 8192 is 67,108,864 pixels: a width of 1,000,000 passes with 67 rows
  // (67,000,000) and not with 68.
  static_assert(Image::maxLoadPixels == 8192L * 8192L);
  const char* const kMemory = "Image failed to allocate memory.";
  const ClaimCase cases[] = {
      {"40000 x 40000 grey", 40000, 40000, 0, &typeid(Image), "Memory Error", kMemory, false},
      {"40000 x 40000 RGBA", 40000, 40000, 6, &typeid(Image), "Memory Error", kMemory, false},
      {"one row over the cap", 8192, 8193, 0, &typeid(Image), "Memory Error", kMemory, false},
      {"a million wide", 1000000, 68, 2, &typeid(Image), "Memory Error", kMemory, false},
      {"over the library's side limit", 1000001, 1, 0, &typeid(IMAGE_FORMATS::PNG_BRIDGE), "FILE FORMAT ERROR", kNotPng,
       false},
      {"exactly the cap", 8192, 8192, 0, &typeid(IMAGE_FORMATS::PNG_BRIDGE), "FILE FORMAT ERROR", kNotPng, true},
      {"a million wide, under the cap", 1000000, 67, 0, &typeid(IMAGE_FORMATS::PNG_BRIDGE), "FILE FORMAT ERROR", kNotPng,
       true},
  };
  TempDir dir;
  const int files = openFiles();
  for (const ClaimCase& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string path = dir.file("claim.png");
    writeBytes(path, tinyClaim(c.width, c.height, c.colourType));
    // 8 signature bytes, 25 for the header chunk and 12 for each of the two empty chunks make 57.
    EXPECT_EQ(readBytes(path).size(), 57u);
    Image im(3, 3, Image::RGB, Image::BYTE);
    expectThrow([&] { im.load(path); }, *c.type, c.title, c.message);
    // The 3 x 3 bitmap from before must be gone in every case. The cases within the cap fail only
    // when the empty data chunk yields no rows, and the image then has the claimed size.
    EXPECT_EQ(im.hasBitmap(), c.allocates);
    if (c.allocates) {
      EXPECT_EQ(im.getWidth(), c.width);
      EXPECT_EQ(im.getHeight(), c.height);
    }
  }
  EXPECT_EQ(openFiles(), files);
}

TEST(PngLoad, TheCapIsOnPixelsNotOnASide) {
  TempDir dir;
  // The width is far above 8192, but 20,000 * 2 is only 40,000 pixels, so the load must succeed.
  Image wide(20000, 2, Image::GRAY, Image::BYTE);
  wide.pix(19999, 1, Color(0.4));
  wide.save(dir.file("wide.png"));
  Image im;
  im.load(dir.file("wide.png"));
  EXPECT_EQ(im.getWidth(), 20000);
  EXPECT_EQ(im.getPix(19999, 1), Color(102 / 255.0));
}

// Found by fuzzing: a 57-byte file whose text chunk claims a gigabyte made the library
// allocate that gigabyte (and take seconds under the sanitizers) before noticing the short
// file. Such chunks are now skipped unread; the peak memory shows it in the sanitizer build.
TEST(PngLoad, HugeTextChunkInATinyFileIsNotAllocated) {
  TempDir dir;
  Image src(1, 1, Image::GRAY, Image::BYTE);
  src.save(dir.file("one.png"));
  std::vector<unsigned char> b = readBytes(dir.file("one.png"));
  // The length field claims 0x3FFFFFFF = 1,073,741,823 bytes, while only the key "Key" and its
  // closing zero follow. Offset 33 is where the signature (8) and the header chunk (25) end.
  const unsigned char text[] = {0x3F, 0xFF, 0xFF, 0xFF, 't', 'E', 'X', 't', 'K', 'e', 'y', 0};
  b.insert(b.begin() + 33, text, text + sizeof text);  // right after the header chunk
  writeBytes(dir.file("text.png"), b);

  rusage before{}, after{};
  getrusage(RUSAGE_SELF, &before);
  Image im;
  expectThrow([&] { im.load(dir.file("text.png")); }, kBridge, "FILE FORMAT ERROR", kNotPng);
  getrusage(RUSAGE_SELF, &after);
  // On Linux the peak is counted in kilobytes, so the bound is 256 MB, well under the claimed
  // gigabyte.
  EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 256L * 1024) << "kilobytes";
}

// Runs f with standard output and standard error sent to a file; returns what was written.
std::string captureOutput(const std::function<void()>& f, const TempDir& dir) {
  // Flushing first keeps output written before the call out of the captured text.
  std::fflush(stdout);
  std::fflush(stderr);
  const std::string path = dir.file("captured.txt");
  std::FILE* sink = std::fopen(path.c_str(), "w");
  // Copies of both descriptors are kept so that the streams can be restored. Redirecting
  // descriptors, not stream objects, also catches what a C library prints. f must not throw,
  // because the restoring comes after it.
  const int out = dup(1), err = dup(2);
  dup2(fileno(sink), 1);
  dup2(fileno(sink), 2);
  f();
  // The buffers are emptied while the descriptors still point to the file; flushed later, the text
  // would go to the real output and be missing from the result.
  std::fflush(stdout);
  std::fflush(stderr);
  dup2(out, 1);
  dup2(err, 2);
  close(out);
  close(err);
  std::fclose(sink);
  const std::vector<unsigned char> text = readBytes(path);
  return std::string(text.begin(), text.end());
}

TEST(PngLoad, LibraryWarningsStayOffTheOutput) {
  // An ancillary chunk with a wrong checksum is a warning for the library, not an error.
  TempDir dir;
  Image src(2, 2, Image::RGB, Image::BYTE);
  src.pix(1, 1, Color::red);
  src.save(dir.file("ok.png"));
  std::vector<unsigned char> b = readBytes(dir.file("ok.png"));
  // Length 3, the type, the data 'a', 0, 'b' and four made-up checksum bytes: 15 bytes in all,
  // inserted after the header chunk at offset 33.
  const unsigned char text[] = {0, 0, 0, 3, 't', 'E', 'X', 't', 'a', 0, 'b', 1, 2, 3, 4};
  b.insert(b.begin() + 33, text, text + sizeof text);
  writeBytes(dir.file("warn.png"), b);
  Image im;
  const std::string said = captureOutput([&] { im.load(dir.file("warn.png")); }, dir);
  EXPECT_EQ(said, "");
  // The pixel check shows that the chunk was passed over and the image data after it was still
  // read.
  EXPECT_EQ(im.getPix(1, 1), Color::red);
  // Errors are as quiet.
  writeBytes(dir.file("bad.png"), std::vector<unsigned char>(b.begin(), b.begin() + 40));
  // The expected exception is caught inside the captured call, so the output streams are restored
  // normally. The file was cut at byte 40, seven bytes into the inserted chunk.
  const std::string saidOnError = captureOutput(
      [&] { expectThrow([&] { im.load(dir.file("bad.png")); }, kBridge, "FILE FORMAT ERROR", kNotPng); }, dir);
  EXPECT_EQ(saidOnError, "");
}

}  // namespace
