#include "x_error_trap.h"

namespace Oculomata {

namespace {
// Errors seen while a trap is active; written by the handler on the main thread.
int trappedErrors = 0;

int recordError(::Display*, XErrorEvent*) {
  ++trappedErrors;
  return 0;
}
}  // namespace

XErrorTrap::XErrorTrap(::Display* display) : display_(display) {
  XSync(display_, False);
  trappedErrors = 0;
  previous_ = XSetErrorHandler(recordError);
}

XErrorTrap::~XErrorTrap() {
  XSync(display_, False);
  XSetErrorHandler(previous_);
}

bool XErrorTrap::failed() {
  XSync(display_, False);
  return trappedErrors != 0;
}

}  // namespace Oculomata
