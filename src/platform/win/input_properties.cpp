// The Windows input layer has no listener thread: keys are read inside each query.
#include "platform/input_properties.h"

namespace Oculomata {

void APIInputProperties::initialize() {}
void APIInputProperties::startListener() {}
void APIInputProperties::stopListener() {}
bool APIInputProperties::isListening() { return false; }
// Windows has its own system chords; the framework adds none.
void APIInputProperties::setEmergencyChord(bool) {}

}  // namespace Oculomata
