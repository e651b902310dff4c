/*
 * Runs the start-up steps once, behind a flag set after the last step, so a step that throws
 * leaves it false.
 */
#include "app/initialize.h"

#include "core/random.h"
#include "input/input.h"
#include "platform/clock.h"
#include "platform/user_area.h"

namespace Oculomata {

bool is_initialized = false;

void initialize() {
  if (!is_initialized) {
    randomize();
    Clock::prepareTimeBase();
    Input::initialize();
    Input::startListener();
    File::setCurrentDirectoryUserArea();
  }
  is_initialized = true;
}

}  // namespace Oculomata
