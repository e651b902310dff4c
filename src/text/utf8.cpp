// Strict UTF-8 decoding.
#include "text/utf8.h"

namespace Oculomata {

// Converts between UTF-8 bytes and code points. The decoder lets the lead byte fix both the number
// of continuation bytes and the smallest value allowed for that length, gathers six bits from each
// further byte and checks the result before appending it. Every failure reports the offset of the
// sequence's lead byte, even when a later byte is at fault. The encoder does the reverse without
// checking its input.
bool decodeUtf8(const std::string& utf8, std::u32string& out, size_t& badOffset) {
  out.clear();
  const size_t n = utf8.size();
  size_t i = 0;
  while (i < n) {
    const unsigned char b = static_cast<unsigned char>(utf8[i]);
    int extra;
    char32_t c, min;
    if (b < 0x80) {
      out.push_back(b);
      ++i;
      continue;
    } else if ((b & 0xE0) == 0xC0) {
      extra = 1, c = b & 0x1F, min = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
      extra = 2, c = b & 0x0F, min = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
      extra = 3, c = b & 0x07, min = 0x10000;
    } else {
      badOffset = i;
      return false;
    }
    // Refuses a cut sequence before its missing bytes are read: three bytes announced at offset 0
    // of a two-byte string give 2 >= 2.
    if (i + static_cast<size_t>(extra) >= n) {
      badOffset = i;
      return false;
    }
    for (int k = 1; k <= extra; ++k) {
      const unsigned char t = static_cast<unsigned char>(utf8[i + static_cast<size_t>(k)]);
      if ((t & 0xC0) != 0x80) {
        badOffset = i;
        return false;
      }
      c = (c << 6) | (t & 0x3F);
    }
    // C0 80 decodes to 0, below the minimum 0x80, and is refused as overlong.
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
      badOffset = i;
      return false;
    }
    out.push_back(c);
    i += static_cast<size_t>(extra) + 1;
  }
  return true;
}

void appendUtf8(char32_t c, std::string& out) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    // U+20AC becomes E2 82 AC.
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

}  // namespace Oculomata
