#pragma once
// How the C library's heap treats the memory a frame frees. Main thread only.

namespace Oculomata {

// From the first canvas on, memory a frame frees stays with the process for the next
// frame, instead of going back to the system and faulting in again page by page: the
// software renderer frees megabytes at the end of every frame it draws thousands of
// objects in, and hundreds of page faults a frame cost CPU and timing. Up to
// kKeptFreeBytes stay kept, and blocks up to kHeapBlockBytes come from the heap. Leaves
// the heap alone where the environment tunes it (GLIBC_TUNABLES, MALLOC_ variables).
void keepFreedMemoryForFrames();

}  // namespace Oculomata
