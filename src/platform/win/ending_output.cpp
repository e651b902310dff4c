// Endings on Windows (see platform/ending.h): every ending there goes through exit() on the
// main thread, so the line goes through stdio, and no process is ever a forked child.
#include <cstdio>
#include <cstdlib>

#include "platform/ending.h"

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
