#pragma once
// Private to the library: not installed, not part of <oculomata.h>.
// Editing a line of typed UTF-8 text.
#include <string>

namespace Oculomata {

// Removes the last character (one code point with all its bytes) of utf8; nothing when empty.
void eraseLastCharacter(std::string& utf8);

// A caret is a byte offset into the line, always at a character's first byte or the end.
// The offset of the character before the caret (0 at the start), and of the one after it
// (the line's size at the end).
size_t previousCharacter(const std::string& utf8, size_t caret);
size_t nextCharacter(const std::string& utf8, size_t caret);
// Back-space and Delete at the caret: the character before it (the caret moves back over
// it) or after it goes; nothing at the start or end.
void eraseBefore(std::string& utf8, size_t& caret);
void eraseAfter(std::string& utf8, size_t caret);

}  // namespace Oculomata
