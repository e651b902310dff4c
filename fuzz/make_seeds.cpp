// Writes the small inputs the fuzz targets start from, a folder per target under the folder
// given (made when missing):
//   image_load/    PNG files of each layout, odd widths, one pixel, and tiny files whose
//                  headers claim huge sizes
//   conditions/    CSV files: commas and semicolons, quotes, empty cells, torn last lines,
//                  numbers of every spelling
//   text_layout/   a layout in four bytes (see text_layout_fuzz.cpp), then text: mixed
//                  scripts, both directions, combining marks, emoji, control characters
//   command_line/  environment flags and NUL-separated argv (see command_line_fuzz.cpp)
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <zlib.h>

#include "image/image.h"

namespace {

// Puts the highest byte first, the order PNG uses for its integers: 40000 is 0x00009C40 and goes
// out as 00 00 9C 40.
void put32(std::vector<unsigned char>& b, uint32_t v) {
  for (int k = 0; k < 4; ++k) b.push_back(static_cast<unsigned char>(v >> (24 - 8 * k)));
}

// Appends one PNG chunk to b: length, type, data, checksum. The type must have at least four
// characters, since exactly four are copied.
void chunk(std::vector<unsigned char>& b, const char* type, const std::vector<unsigned char>& data) {
  put32(b, static_cast<uint32_t>(data.size()));
  // Taken after the length is written, because a PNG checksum covers the type and the data but not
  // the length. The length likewise counts the data alone, so IEND with no data has length 0 and
  // still gets a checksum over its four type bytes.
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
  // Bit depth 8, the colour type, then compression, filter and interlace methods 0. With the two
  // sizes this makes the 13 bytes an IHDR must have.
  header.insert(header.end(), {8, colourType, 0, 0, 0});
  chunk(b, "IHDR", header);
  // The same nine bytes whatever size is claimed, so each of these files is 66 bytes long: 8 of
  // signature, 25 of IHDR, 21 of IDAT and 12 of IEND.
  chunk(b, "IDAT", {0x78, 0x9C, 0x63, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01});
  chunk(b, "IEND", {});
  if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(b.data(), 1, b.size(), f);
    std::fclose(f);
  }
}

// Binary mode and the string's own size keep line ends and NUL bytes exactly as the seed spells
// them. An existing file is replaced; one that cannot be opened is passed over.
void writeFile(const std::string& path, const std::string& bytes) {
  if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
}

// mkdir makes one level at a time, so dir comes before the folder inside it; the parent of dir
// must already exist. The results are ignored, so folders left from an earlier run are simply used
// again. The returned path ends in a slash, and callers append a bare file name to it.
std::string folder(const std::string& dir, const char* name) {
  const std::string path = dir + "/" + name;
  mkdir(dir.c_str(), 0755);
  mkdir(path.c_str(), 0755);
  return path + "/";
}

void writeConditions(const std::string& dir) {
  // The byte order mark stands in a literal of its own because a hex escape takes in every hex
  // digit after it, and the "a" of the header would be one. The two torn files stop without a line
  // end, the case the conditions target treats apart.
  const struct {
    const char* name;
    std::string text;
  } files[] = {
      {"comma.csv", "contrast,side,duration\n0.5,left,1e-3\n-1,right,250\n"},
      {"semicolon.csv", "contrast;side\n0,5;left\n1;right\n"},
      {"quotes.csv", "\"a, b\",\"say \"\"hi\"\"\"\n\"two\nlines\",\"\"\n\"crlf\r\nkept\",x\n"},
      {"empty_cells.csv", "a,b,c\n,,\n1,,3\n\"\",,\n"},
      {"torn_row.csv", "a,b\n1,2\n3"},
      {"torn_quote.csv", "a,b\n1,\"2"},
      {"numbers.csv", "n,m\nnan,inf\n-inf,NaN\n1e-400,1e400\n\" 1 \",+1\n.5,5.\n-0,0x10\n1e,1e+\n"
                      "00012,4.9e-324\n1.7976931348623157e308,-2.5E-3\n"},
      {"bom_crlf.csv", "\xEF\xBB\xBF" "a,b\r\n1,2\r\n\r\n"},
      {"header_faults.csv", "a,a,\n1,2,3\n"},
      {"blank_lines.csv", "a\n\n1\n\n\n"},
      {"utf8.csv", "Kontrast \xC3\xA4,\xE5\x80\xA4\n1,2\n"},
      {"stray_quote.csv", "a,b\n1,x\"y\n\"z\"w,2\n"},
  };
  for (const auto& f : files) writeFile(dir + f.name, f.text);
}

// A layout header: byte 0 = align + 4 * anchor + 16 * font, wrap in 1/32 pixel, spacing in 1/16.
std::string layout(int align, int anchor, int font, double wrap, double spacing) {
  // Kept in 16 bits, high byte first, so wrap must stay below 2048: 120 becomes 3840, stored as 0F
  // 00. Any finer fraction than 1/32 is cut off.
  const int w = static_cast<int>(wrap * 32);
  std::string h;
  // align and anchor must each be 0 to 3 and font 0 or 1, or the fields run into each other; a
  // font of 2 would set bit 5, which marks text given as code points. Align 1, anchor 1, font 1
  // gives 21.
  h += static_cast<char>(align + 4 * anchor + 16 * font);
  h += static_cast<char>((w >> 8) & 0xFF);
  h += static_cast<char>(w & 0xFF);
  // Signed, so spacing can run from -8 to just under 8: 1.5 is stored as 24 and -1 as the byte F0.
  h += static_cast<char>(static_cast<int8_t>(spacing * 16));
  return h;
}

void writeTexts(const std::string& dir) {
  const struct {
    const char* name;
    // A string with its own length, since a header often holds zero bytes: with wrap 0 both wrap
    // bytes are NUL.
    std::string header;
    std::string text;
  } files[] = {
      {"latin_wrapped", layout(0, 0, 0, 120, 1), "The quick brown fox jumps over the lazy dog."},
      {"latin_centred", layout(1, 1, 1, 0, 1.5), "AVAT Ty\nfi ffl\n\nWaw"},
      {"arabic_mixed", layout(2, 2, 0, 90, 1), "abc \xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 123 (test) \xD9\xA1\xD9\xA2"},
      {"hebrew_brackets", layout(0, 3, 0, 0, 1), "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D [a (b) c] \xD7\x90"},
      {"cjk", layout(0, 0, 0, 50, 1), "\xE4\xBD\xA0\xE5\xA5\xBD\xEF\xBC\x8C\xE4\xB8\x96\xE7\x95\x8C\xE3\x80\x82"
                                       "\xE8\xBF\x99\xE6\x98\xAF\xE4\xB8\x80\xE4\xB8\xAA\xE6\xB5\x8B\xE8\xAF\x95"},
      {"thai", layout(1, 0, 1, 40, 1), "\xE0\xB8\xAA\xE0\xB8\xA7\xE0\xB8\xB1\xE0\xB8\xAA\xE0\xB8\x94\xE0\xB8\xB5"},
      {"devanagari", layout(0, 0, 1, 0, 1), "\xE0\xA4\xA8\xE0\xA4\xAE\xE0\xA4\xB8\xE0\xA5\x8D\xE0\xA4\xA4\xE0\xA5\x87"},
      {"combining", layout(0, 0, 0, 30, 1), "e\xCC\x81\xCC\xA3 a\xCC\x80\xCC\x80\xCC\x80 Z\xCC\xB4\xCC\xA1\xCC\x9B q\xCD\xA3\xCD\xA4"},
      {"emoji", layout(2, 0, 0, 60, 1), "\xF0\x9F\x98\x80 \xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD "
                                        "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7 "
                                        "\xE2\x9D\xA4\xEF\xB8\x8F \xE2\x98\xBA"},
      {"bidi_controls", layout(0, 0, 0, 70, 1), "a\xE2\x80\xAB" "b \xD7\x90\xE2\x80\xAC c \xE2\x81\xA7\xD7\x91 1\xE2\x81\xA9 d"},
      {"joiners", layout(0, 0, 0, 0, 1), "a\xE2\x80\x8C" "b\xE2\x80\x8D" "c \xE8\xBE\xBB\xF3\xA0\x84\x80 x\xEF\xB8\x8E"},
      {"controls", layout(1, 2, 1, 25, -1), "tab\there\r\nCR\rLF\n\x01\x7F end  "},
      {"long_word", layout(0, 0, 0, 10, 0.5), "Donaudampfschifffahrtsgesellschaftskapitaen"},
      {"spaces", layout(2, 0, 0, 5, 1), "     \xE3\x80\x80  \n \t "},
      {"empty", layout(0, 1, 0, 0, 1), ""},
      {"bad_utf8", layout(0, 0, 0, 0, 1), "ok \xC0\xAF \xED\xA0\x80 \xF4\x90\x80\x80 \xE2\x82"},
  };
  for (const auto& f : files) writeFile(dir + f.name, f.header + f.text);
  // The same kinds of text as code points, three bytes each (bit 5 of the first byte).
  const struct {
    const char* name;
    std::u32string text;
  } points[] = {
      {"points_scripts", U"Ab \u05D0\u05D1 \u0645\u0631 \u4F60\u597D \u0E2A\u0E27 \u0928\u092E \u0416 \u03A9 \uAC00 \u10D0"},
      {"points_marks", U"a\u0301\u0323\u0338 \u0915\u094D\u0937 \u0E01\u0E49\u0E33 \u05D1\u05BC\u05B8"},
      {"points_emoji", U"\U0001F600 \U0001F44D\U0001F3FD \U0001F468\u200D\U0001F469 \u2764\uFE0F \U0001F9D1\u200D\U0001F4BB"},
      {"points_edges", U"\u00AD\u2028\u2029\u200B\uFEFF\uFFFC\uFFFD\U000E0001\U000F0000\U0010FFFD\n\u202E!"},
  };
  for (const auto& p : points) {
    std::string bytes = layout(0, 0, 0, 64, 1);
    // The layout has font 0, so the first byte turns from 0 into 0x20 and the rest of the header
    // stays as it was.
    bytes[0] = static_cast<char>(bytes[0] | 0x20);
    for (char32_t c : p.text) {
      // Lowest byte first, unlike the wrap in the header: U+1F600 becomes 00 F6 01. Three bytes
      // hold any code point, as the highest is 0x10FFFF.
      bytes += static_cast<char>(c & 0xFF);
      bytes += static_cast<char>((c >> 8) & 0xFF);
      bytes += static_cast<char>((c >> 16) & 0xFF);
    }
    writeFile(dir + p.name, bytes);
  }
}

void writeCommandLines(const std::string& dir) {
  using namespace std::string_literals;
  // The s suffix keeps the NUL bytes that separate the pieces; a plain literal would end at the
  // first. The flags byte has no separator after it, so "\3P7" sets both variables and starts the
  // participant's value. An octal escape takes up to three digits, so "\0003" is a NUL and then
  // the digit 3, and "\0001000000" is a NUL and then 1000000, one more than the highest session
  // the target accepts.
  const struct {
    const char* name;
    std::string bytes;
  } files[] = {
      {"none", "\0"s},
      {"run", "\0/usr/bin/vantorel\0--participant\0P-01\0--session\0003"s},
      {"inline", "\0prog.exe\0--participant=anna_b\0--session=999999"s},
      {"help", "\0prog\0-h"s},
      {"version", "\0prog\0--version"s},
      {"bad_usage", "\0prog\0--frobnicate\0--help=1"s},
      {"missing_value", "\0prog\0--session"s},
      {"bad_values", "\0C:\\x\\prog.exe\0--participant\0a b\x1b[31m\0--session\0001000000"s},
      {"environment", "\3P7\0 42\0prog"s},
      {"environment_overridden", "\3\0\0prog\0--participant\0x\0--session=1"s},
      {"empty_args", "\0\0\0--participant=\0--session="s},
  };
  for (const auto& f : files) writeFile(dir + f.name, f.bytes);
}

}  // namespace

int main(int argc, char** argv) {
  using Oculomata::Color;
  using Oculomata::Image;
  // With no argument the folders go into the current directory.
  const std::string root = argc > 1 ? argv[1] : ".";
  writeConditions(folder(root, "conditions"));
  writeTexts(folder(root, "text_layout"));
  writeCommandLines(folder(root, "command_line"));
  const std::string dir = folder(root, "image_load");
  struct Seed {
    const char* name;
    long w, h;
    Image::PixelComponentsCnt c;
  } seeds[] = {{"gray1x1.png", 1, 1, Image::GRAY}, {"gray3x2.png", 3, 2, Image::GRAY},
               {"rgb5x3.png", 5, 3, Image::RGB},   {"rgba3x2.png", 3, 2, Image::RGBA},
               {"rgb17x9.png", 17, 9, Image::RGB}};
  for (const Seed& s : seeds) {
    Image im(s.w, s.h, s.c, Image::BYTE);
    // Dividing by a double gives a ramp from 0 to just below 1, for a width of 5 the steps 0, 0.2,
    // 0.4, 0.6 and 0.8; whole-number division would give 0 at each pixel.
    for (long y = 0; y < s.h; ++y)
      for (long x = 0; x < s.w; ++x) im.pix(x, y, Color(x / double(s.w), y / double(s.h), 0.5, 0.75));
    im.save(dir + s.name);
  }
  // Sizes chosen by pixel count: 8192 x 8193 is one row more than 2^26, 1000000 x 1 is very wide
  // but under the 2^24 above which the image target may skip an input, and 2 x 2147483647
  // overflows a signed 32-bit product.
  struct Claim {
    const char* name;
    uint32_t w, h;
    // The PNG colour type: 0 is grey, 2 is RGB and 6 is RGB with alpha.
    unsigned char type;
  } claims[] = {{"claim40000x40000.png", 40000, 40000, 0},
                {"claim8192x8193.png", 8192, 8193, 2},
                {"claim1000000x1.png", 1000000, 1, 6},
                {"claim2x2147483647.png", 2, 0x7FFFFFFF, 0}};
  for (const Claim& c : claims) writeClaim(dir + c.name, c.w, c.h, c.type);
  return 0;
}
