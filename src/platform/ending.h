#pragma once
// Private to the library: not installed, not part of <oculomata.h>.
// The one path by which the program ends on its endings: a terminating signal, the
// emergency key chord, a lost X server, Escape on Windows, and an error that escapes the
// user's entry. Each of them does the same work in the same order:
//   1. data and logs (the data files, the frame log), told how the program ended;
//   2. the device state (the display mode, and whatever else a device keeps);
//   3. the message, if the ending has one, on standard output;
//   4. the exit, with the ending's status (or the signal's own death).
// The rooms that keep such state register their work here when they first need it; the
// platform layer and the process entry only say how the program ended.
//
// Threads: atEnding on the main thread (or any thread, before an ending); runWork, end,
// line and exitNow on the thread that ends the program; forkedChild on any thread.
namespace Oculomata {
namespace Ending {

// The order in which registered work runs.
enum Stage { DATA = 0, DEVICE = 1 };

// How an ending names itself to the work: "signal", "escape" or "error".
using Work = void (*)(const char* how);

// Registers work for a stage (each function once; a handful in all). It may run on any
// thread while the main thread is anywhere, so it takes what it reads under a lock of its
// own, and bounds its waits.
void atEnding(Work work, Stage stage = DATA);
// Runs the registered work once: every DATA work, then every DEVICE work. A second caller
// (two endings at once) waits, a bounded time, until the first is done, so neither ends
// the process half-way through the work.
void runWork(const char* how);
// The whole ending: runWork(how), then message (when not null) as a line, then exitNow(status).
[[noreturn]] void end(const char* how, const char* message, int status);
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
