// Placeholder until the listener lands: no thread, every query answers false.
#include "input/input.h"

#include "input/mouse.h"

namespace Oculomata {

bool Input::runningInputListner = false;

void Input::initialize() { Keyboard::initialize(); }
void Input::startListener() { runningInputListner = true; }
void Input::stopListener() { runningInputListner = false; }

void Keyboard::initialize() {}
bool Keyboard::get(KeyCode, KeyState) { return false; }
void Keyboard::refresh() {}

void Mouse::drawPointer() {}

}  // namespace Oculomata
