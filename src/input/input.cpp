#include "input/input.h"

namespace Oculomata {

bool Input::runningInputListner = false;

void Input::initialize() {}
void Input::startListener() { runningInputListner = true; }
void Input::stopListener() { runningInputListner = false; }

}  // namespace Oculomata
