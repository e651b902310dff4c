#pragma once
// Private to the library: not installed, not part of <oculomata.h>.
// Editing a line of typed UTF-8 text.
#include <string>

namespace Oculomata {

// Removes the last character (one code point with all its bytes) of utf8; nothing when empty.
void eraseLastCharacter(std::string& utf8);

}  // namespace Oculomata
