/*
 * Moves a caret through UTF-8 text and erases whole code points by looking only at byte patterns,
 * without decoding or validating. The caret erasers take their ranges from the stepping functions,
 * so moving and deleting agree.
 */
#include "text/line_editing.h"

namespace Oculomata {

void eraseLastCharacter(std::string& utf8) {
  if (utf8.empty()) return;
  size_t n = utf8.size() - 1;
  // Continuation bytes (10xxxxxx) belong to the lead byte before them; at most three of them.
  for (int i = 0; i < 3 && n > 0 && (static_cast<unsigned char>(utf8[n]) & 0xC0) == 0x80; ++i) --n;
  utf8.erase(n);
}

namespace {
bool continuation(const std::string& s, size_t i) { return (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80; }
}  // namespace

size_t previousCharacter(const std::string& utf8, size_t caret) {
  if (caret > utf8.size()) caret = utf8.size();
  if (caret == 0) return 0;
  size_t n = caret - 1;
  for (int i = 0; i < 3 && n > 0 && continuation(utf8, n); ++i) --n;
  return n;
}

size_t nextCharacter(const std::string& utf8, size_t caret) {
  if (caret >= utf8.size()) return utf8.size();
  size_t n = caret + 1;
  for (int i = 0; i < 3 && n < utf8.size() && continuation(utf8, n); ++i) ++n;
  return n;
}

void eraseBefore(std::string& utf8, size_t& caret) {
  if (caret > utf8.size()) caret = utf8.size();
  const size_t from = previousCharacter(utf8, caret);
  // With "aé" (3 bytes) and the caret at 3, from is 1: two bytes go and the caret becomes 1.
  utf8.erase(from, caret - from);
  caret = from;
}

void eraseAfter(std::string& utf8, size_t caret) {
  // A caret past the end would make std::string::erase throw, so it stops here.
  if (caret >= utf8.size()) return;
  utf8.erase(caret, nextCharacter(utf8, caret) - caret);
}

}  // namespace Oculomata
