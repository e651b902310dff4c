// The flip hooks: two short lists, read at every flip.
#include "canvas/flip_hooks.h"

#include <algorithm>
#include <vector>

namespace Oculomata {
namespace FlipHooks {

namespace {
std::vector<Hook>& hooks(When when) {
  static std::vector<Hook> lists[2];
  return lists[when == AFTER_FLIP ? 1 : 0];
}
}  // namespace

void add(When when, Hook hook) {
  std::vector<Hook>& list = hooks(when);
  if (hook && std::find(list.begin(), list.end(), hook) == list.end()) list.push_back(hook);
}

void remove(When when, Hook hook) {
  std::vector<Hook>& list = hooks(when);
  list.erase(std::remove(list.begin(), list.end(), hook), list.end());
}

void run(When when, Canvas& canvas) {
  const std::vector<Hook>& list = hooks(when);
  // By index: a hook may add or remove hooks.
  for (size_t i = 0; i < list.size(); ++i) list[i](canvas);
}

}  // namespace FlipHooks
}  // namespace Oculomata
