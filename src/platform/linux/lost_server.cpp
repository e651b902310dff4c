// The end of the program when its X server is lost (see lost_server.h).
#include "lost_server.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>

#include "experiment/data_file.h"

namespace Oculomata {
namespace LostServer {

namespace {

// The watched connections. Slots are written on the main thread and read by the handler on
// any thread, so each is an atomic pointer; canvases open at once are few.
constexpr int kSlots = 16;
std::atomic<::Display*> watched[kSlots];
XIOErrorHandler previousHandler = nullptr;  // main thread, set once
bool handlerSet = false;

bool isWatched(::Display* d) {
  for (auto& slot : watched)
    if (slot.load() == d) return true;
  return false;
}

bool anyWatched() {
  for (auto& slot : watched)
    if (slot.load() != nullptr) return true;
  return false;
}

// One line, then the end. The main thread's handler and the listener may both find the loss:
// the first to come reports, the other waits for the end it brings.
[[noreturn]] void endProgram(::Display* d) {
  static std::atomic<bool> reporting{false};
  if (reporting.exchange(true)) {
    for (;;) pause();
  }
  const char* name = d ? DisplayString(d) : nullptr;
  SessionEnding::closeDataFiles("error");
  std::printf("Lost the connection to the X display \"%s\".\n", name && *name ? name : "?");
  std::fflush(nullptr);
  // Not exit(): atexit work and static destructors would call Xlib on the dead connection,
  // with Xlib's lock on it possibly held. The mode guardian puts the mode back if the server
  // is still there and only this connection was lost.
  _exit(1);
}

int onIOError(::Display* d) {
  if (isWatched(d)) endProgram(d);
  if (previousHandler) return previousHandler(d);
  endProgram(d);  // nobody else's connection either: report it all the same
}

}  // namespace

void watch(::Display* display) {
  if (!handlerSet) {
    previousHandler = XSetIOErrorHandler(onIOError);
    handlerSet = true;
  }
  for (auto& slot : watched) {
    ::Display* empty = nullptr;
    if (slot.compare_exchange_strong(empty, display)) return;
  }
}

void unwatch(::Display* display) {
  for (auto& slot : watched) {
    ::Display* mine = display;
    if (slot.compare_exchange_strong(mine, nullptr)) return;
  }
}

void listenerLost(::Display* display) {
  if (anyWatched()) endProgram(display);
}

}  // namespace LostServer
}  // namespace Oculomata
