#pragma once
// Private to the library: not installed, not part of <oculomata.h>.
// Numbers as the experiment classes write them in their messages.
#include <string>

namespace Oculomata {

// The shortest of 15 to 17 significant digits that reads back as the same double ("0.82", "nan", "inf").
std::string numberText(double value);

}  // namespace Oculomata
