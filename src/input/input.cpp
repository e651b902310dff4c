// The input facade: forwards to the keyboard, the mouse and the platform's listener.
#include "input/input.h"

#include "platform/input_properties.h"

namespace Oculomata {

bool Input::runningInputListner = false;

bool Input::isListening() { return APIInputProperties::isListening(); }

void Input::initialize() {
  APIInputProperties::initialize();
  Keyboard::initialize();
  responsesRead_.update();
}

void Input::startListener() {
  if (!runningInputListner) APIInputProperties::startListener();
  runningInputListner = true;
}

void Input::stopListener() {
  if (runningInputListner) APIInputProperties::stopListener();
  runningInputListner = false;
}

void Input::setEmergencyChord(bool on) { APIInputProperties::setEmergencyChord(on); }

}  // namespace Oculomata
