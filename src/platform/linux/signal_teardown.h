#pragma once
// Orderly ends for SIGTERM, SIGINT, SIGHUP and SIGQUIT while a canvas is open. The handler
// only records the signal and writes a byte to a pipe. The main thread, at its next buffer
// swap, gives back the mode, the cursor and the grabs, releases the canvases, and the
// process then dies of the same signal (status 128 + n in a shell). When the main thread does
// not swap soon (a program stuck in a loop), the input listener ends the program instead: the
// mode guardian puts the mode back and the X server takes the cursor and the grabs back from
// the dead connection. A second signal ends the process at once. Only signals whose
// disposition is the default are taken over (an ignored SIGINT stays ignored). Crash signals
// are left alone: the mode guardian covers them, and no Xlib call is made from a handler.
// The ending's work (the frame log) is done before the process dies, on either path. A child
// forked without exec gets the default actions back.
//
// Threads: canvasOpened, canvasClosed, requested, claimForMainThread and dieOfSignal on the
// main thread; the listener functions on the listener thread; the handler on any thread.
namespace Oculomata {
namespace SignalTeardown {

// A canvas is open: takes over the four signals (once) and counts the canvas.
void canvasOpened();
// A canvas has been torn down. When a signal is waiting and it was the last one, the process
// dies of it here.
void canvasClosed();
// Whether a signal waits for its tear-down; one relaxed load, cheap enough for every frame.
bool requested();
// The main thread takes the tear-down on itself; false when the listener already ends the
// program (the caller then only waits for the end in dieOfSignal).
bool claimForMainThread();
// Dies of the signal that was recorded (after the tear-down).
[[noreturn]] void dieOfSignal();
// Async-signal-safe: the default action of sig, now (for handlers that end the process).
[[noreturn]] void dieNow(int sig);

// Listener side: the descriptor to poll with the listener's own (-1 when there is none),
// the poll timeout shortened to the listener's deadline, and one step per pass of its loop.
int listenerFd();
int listenerTimeout(int timeoutMs);
void listenerStep();

}  // namespace SignalTeardown
}  // namespace Oculomata
