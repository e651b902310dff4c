// The keyboard facade over the platform's key rows.
#include "input/keyboard.h"

#include <cstdlib>

#include "platform/input_properties.h"

namespace Oculomata {

void Keyboard::initialize() { APIKeyboardProperties::initialize(); }
void Keyboard::update() { APIKeyboardProperties::update(); }
void Keyboard::refresh() { APIKeyboardProperties::refresh(); }

bool Keyboard::get(KeyCode code, KeyState state) { return APIKeyboardProperties::get(code, state); }

// Waiting for a key was never realised; programs that call it end here, on purpose.
void Keyboard::wait(KeyCode, bool) { std::exit(50); }
void Keyboard::allReleased() { std::exit(50); }

}  // namespace Oculomata
