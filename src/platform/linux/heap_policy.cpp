#include "heap_policy.h"

#include <malloc.h>

#include <cstdlib>
#include <cstring>

extern char** environ;

namespace Oculomata {

namespace {
const int kKeptFreeBytes = 64 << 20;
const int kHeapBlockBytes = 8 << 20;

// True when the environment tunes the heap itself (GLIBC_TUNABLES, or a MALLOC_ variable).
bool environmentTunesHeap() {
  if (std::getenv("GLIBC_TUNABLES")) return true;
  for (char** e = environ; e && *e; ++e)
    if (std::strncmp(*e, "MALLOC_", 7) == 0) return true;
  return false;
}
}  // namespace

void keepFreedMemoryForFrames() {
  static bool done = false;
  if (done) return;
  done = true;
  if (environmentTunesHeap()) return;
  // Setting one of them fixes the other too, which glibc otherwise moves as blocks are
  // freed: both are set.
  mallopt(M_MMAP_THRESHOLD, kHeapBlockBytes);
  mallopt(M_TRIM_THRESHOLD, kKeptFreeBytes);
}

}  // namespace Oculomata
