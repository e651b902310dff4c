#pragma once
// Private to the library: not installed, not part of <oculomata.h>.
// The orderly ends of the terminating signals for what the framework keeps open besides a
// canvas: an open data file takes SIGTERM, SIGINT, SIGHUP and SIGQUIT over as an open canvas
// does (see docs/ending.md). A signal that comes while no canvas is open then ends the
// program from a thread of the framework's own: the ending's work runs, the open data files
// are closed as "signal", and the process dies of the same signal (128 + n in a shell). With
// a canvas open the canvas's ending goes on as before. A second signal ends the process at
// once; a signal the program ignores or handles itself is left alone.
//
// Windows: nothing (a program there gets no such signals from the framework's endings).
//
// Threads: install on any thread.
namespace Oculomata {
namespace SignalEndings {

// Takes the signals over (once per process, and again in a child forked since) and starts
// the thread that ends the program when one comes with no canvas open.
void install();

}  // namespace SignalEndings
}  // namespace Oculomata
