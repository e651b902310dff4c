// Memory a frame frees stays with the process once a canvas has asked for it, unless the
// environment tunes the heap itself. Each case runs in a child of its own, as the policy
// is taken once per process.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "heap_policy.h"

using namespace Oculomata;

namespace {

// Page faults over twenty frames that each take and free 2.5 MB in blocks as the software
// renderer's, touching every page.
long faultsOverFrames() {
  rusage before{}, after{};
  getrusage(RUSAGE_SELF, &before);
  for (int frame = 0; frame < 20; ++frame) {
    std::vector<char*> blocks;
    for (int k = 0; k < 40; ++k) {
      char* b = static_cast<char*>(std::malloc(65552));
      std::memset(b, k, 65552);
      blocks.push_back(b);
    }
    for (auto it = blocks.rbegin(); it != blocks.rend(); ++it) std::free(*it);
  }
  getrusage(RUSAGE_SELF, &after);
  return after.ru_minflt - before.ru_minflt;
}

// Runs the policy in a child with the environment variable set (when name is given) and
// returns the child's page faults over the frames.
long faultsInChild(const char* name) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return -1;
  const pid_t child = fork();
  if (child == 0) {
    close(pipeEnds[0]);
    if (name) setenv(name, "1", 1);
    keepFreedMemoryForFrames();
    faultsOverFrames();  // the first frames fault in what the heap then keeps
    const long faults = faultsOverFrames();
    _exit(write(pipeEnds[1], &faults, sizeof faults) == sizeof faults ? 0 : 1);
  }
  close(pipeEnds[1]);
  long faults = -1;
  if (read(pipeEnds[0], &faults, sizeof faults) != sizeof faults) faults = -1;
  close(pipeEnds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return faults;
}

}  // namespace

TEST(HeapPolicy, FreedFrameMemoryStaysUnlessTheEnvironmentTunesTheHeap) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitizer's allocator keeps freed memory its own way";
#endif
  // Twenty frames of 640 pages each fault about 12,800 times when every frame's memory goes
  // back to the system.
  EXPECT_LT(faultsInChild(nullptr), 200);
  EXPECT_GT(faultsInChild("GLIBC_TUNABLES"), 5000);
  EXPECT_GT(faultsInChild("MALLOC_ARENA_MAX"), 5000);
}
