// The process that opened the canvases (see canvas_owner.h).
#include "canvas_owner.h"

#include <sys/types.h>
#include <unistd.h>

#include <atomic>

#include "platform/ending.h"

namespace Oculomata {
namespace CanvasOwner {

namespace {
// The process that opened the first canvas; 0 while none has been opened. Set on the main
// thread. (A child that opens canvases of its own still counts as the child.)
std::atomic<pid_t> owner{0};
}  // namespace

void opened() {
  pid_t none = 0;
  owner.compare_exchange_strong(none, getpid());
}

bool isThisProcess() {
  const pid_t pid = owner.load();
  return pid == 0 || pid == getpid();
}

}  // namespace CanvasOwner

bool Ending::forkedChild() { return !CanvasOwner::isThisProcess(); }

}  // namespace Oculomata
