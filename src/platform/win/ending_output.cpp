// Endings on Windows (see platform/ending.h): every ending there goes through exit() on the
// main thread, so the line goes through stdio, and no process is ever a forked child.
#include <cstdio>
#include <cstdlib>

#include "platform/ending.h"
#include "platform/signal_endings.h"

namespace Oculomata {
namespace Ending {

void line(const char* text) {
  std::fputs(text, stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

void exitNow(int status) { std::_Exit(status); }

bool forkedChild() { return false; }

}  // namespace Ending
}  // namespace Oculomata

namespace Oculomata {
namespace SignalEndings {

// The C runtime's SIGTERM never comes from outside, and Ctrl-C belongs to a console the
// program does not have: nothing to take over.
void install() {}

}  // namespace SignalEndings
}  // namespace Oculomata
