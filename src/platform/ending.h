#pragma once
// Private to the library: not installed, not part of <oculomata.h>.
// The endings that skip exit() and its atexit work: a terminating signal, the emergency key
// chord and a lost X server end the program from the platform layer, on whichever thread
// meets them. Work that every ending must do (writing the frame log) is registered here, and
// the platform runs it on those endings before anything else.
//
// Threads: atEnding on the main thread; runWork, line and exitNow on the thread that ends
// the program; forkedChild on any thread.
namespace Oculomata {
namespace Ending {

// Registers work to run on those endings (each function once; a handful in all). It may run
// on any thread while the main thread is anywhere, so it takes what it reads under a lock of
// its own, and bounds its waits.
void atEnding(void (*work)());
// Runs the registered work once. A second caller (two endings at once) waits, a bounded
// time, until the first is done, so neither ends the process half-way through the work.
void runWork();
// Writes text and a line end on standard output, after what the program has buffered there;
// every step is bounded in time, so a main thread stuck in stdio, or a reader that stopped
// reading, cannot hold the end back.
void line(const char* text);
// Ends the process at once with status, as _exit does: no atexit work, no stdio flush (a
// sanitizer's _exit flushes stdio, which a stuck main thread may hold).
[[noreturn]] void exitNow(int status);
// True in a child forked without exec while a canvas was open: the canvas, its display and
// its frame log belong to the parent, and the child leaves them alone.
bool forkedChild();

}  // namespace Ending
}  // namespace Oculomata
