#include "text/line_editing.h"

namespace Oculomata {

void eraseLastCharacter(std::string& utf8) {
  if (utf8.empty()) return;
  size_t n = utf8.size() - 1;
  // Continuation bytes (10xxxxxx) belong to the lead byte before them; at most three of them.
  for (int i = 0; i < 3 && n > 0 && (static_cast<unsigned char>(utf8[n]) & 0xC0) == 0x80; ++i) --n;
  utf8.erase(n);
}

}  // namespace Oculomata
