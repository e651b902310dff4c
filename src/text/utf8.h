#pragma once
// Private to the library: not installed, not part of <oculomata.h>.
// Strict UTF-8 decoding: overlong forms, surrogates, code points past U+10FFFF and cut
// sequences are refused.
#include <string>

namespace Oculomata {

// Decodes utf8 into out; false (out unspecified) when it is not valid UTF-8, with the byte
// offset of the first fault in badOffset.
bool decodeUtf8(const std::string& utf8, std::u32string& out, size_t& badOffset);
// Appends the UTF-8 form of one code point (which must be valid) to out.
void appendUtf8(char32_t c, std::string& out);

}  // namespace Oculomata
