#pragma once
// The process that opened the canvases. A child forked from it without exec inherits the
// canvases' memory, their X connections and the exit handlers that restore the mode, but
// they stay the parent's: the child must not talk to the X server through them, and must
// not write their frame log.
//
// Threads: opened on the main thread; isThisProcess on any thread.
namespace Oculomata {
namespace CanvasOwner {

// A canvas has been opened in this process.
void opened();
// False in a child forked from the process that opened a canvas.
bool isThisProcess();

}  // namespace CanvasOwner
}  // namespace Oculomata
