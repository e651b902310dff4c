// Linux input: placeholder until the X listener lands; every query answers false.
#include "platform/input_properties.h"

namespace Oculomata {

void APIKeyboardProperties::initialize() {}
void APIKeyboardProperties::update() {}
void APIKeyboardProperties::refresh() {}
bool APIKeyboardProperties::get(Keyboard::KeyCode, Keyboard::KeyState) { return false; }

void APIMouseProperties::update() {}
bool APIMouseProperties::get(Mouse::ButtonCode, Mouse::ButtonState) { return false; }
void APIMouseProperties::refresh() {}
void APIMouseProperties::getPosition(int& x, int& y) { x = 0; y = 0; }
void APIMouseProperties::setPosition(int, int) {}

void APIInputProperties::initialize() {}
void APIInputProperties::startListener() {}
void APIInputProperties::stopListener() {}
bool APIInputProperties::isListening() { return false; }

}  // namespace Oculomata
