// Every plain form of new and delete is replaced, so each allocation is counted and pairs
// with free().
#include "support/counting_new.h"

#include <cstdlib>
#include <new>

namespace CountingNew {
thread_local bool counting = false;
thread_local long allocations = 0;
}  // namespace CountingNew

namespace {
// Counts the request before malloc runs, so a failed allocation counts too. The delete forms leave
// the count alone, so it tells how many allocations were made, not how many blocks are still held.
void* countedMalloc(std::size_t size) noexcept {
  if (CountingNew::counting) ++CountingNew::allocations;
  // malloc(0) may return null, which the throwing forms would take for a failure; one byte gives
  // an empty request a pointer of its own.
  return std::malloc(size ? size : 1);
}
}  // namespace

void* operator new(std::size_t size) {
  if (void* p = countedMalloc(size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  if (void* p = countedMalloc(size)) return p;
  throw std::bad_alloc();
}
// The nothrow forms hand a null from malloc straight to the caller.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return countedMalloc(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return countedMalloc(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
