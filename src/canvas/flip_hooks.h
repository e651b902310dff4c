#pragma once
// Work that rooms above the canvas attach to every flip, without the canvas naming them:
// just before the swap (the frame is drawn, its onset is not yet known: a room may aim at
// Canvas::nextOnsetDue()), and after the flip has been counted (lastFlipTime() is the new
// frame's onset, as the frame log records it). Hooks run in the order they were added.
//
// Threads: the main thread (the one that flips) only.
namespace Oculomata {

class Canvas;

namespace FlipHooks {

// When a hook runs.
enum When { BEFORE_SWAP, AFTER_FLIP };
// A hook: called with the canvas that flips.
using Hook = void (*)(Canvas& canvas);

// Adds hook at when (once: adding it again does nothing).
void add(When when, Hook hook);
// Removes hook from when (nothing when it was not added).
void remove(When when, Hook hook);
// Runs the hooks of when, in the order they were added.
void run(When when, Canvas& canvas);

}  // namespace FlipHooks
}  // namespace Oculomata
