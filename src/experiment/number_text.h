#pragma once
// Private to the library: not installed, not part of <oculomata.h>.
// Numbers as the experiment classes write them in their messages and files, and read back.
#include <string>

namespace Oculomata {

// The shortest of 15 to 17 significant digits that reads back as the same double ("0.82", "nan", "inf").
std::string numberText(double value);

// What readNumber made of a text.
enum class NumberRead {
  // A number; its value is set.
  NUMBER,
  // Not a number as a whole.
  NOT_A_NUMBER,
  // A decimal number too large for a double.
  TOO_LARGE,
};

// Reads text as a number, as the writers write numbers: a whole decimal number
// ([+-] digits [. digits] [(e|E) [+-] digits], digits on at least one side of the point),
// or nan, inf or infinity with an optional sign, in any case; spaces and tabs around it are
// allowed (spreadsheets write "1 "). A number too small for a double reads as 0 with its sign;
// one too large is TOO_LARGE. Read in the "C" convention whatever the program's locale.
// value is set only for NUMBER.
NumberRead readNumber(const std::string& text, double& value);

}  // namespace Oculomata
