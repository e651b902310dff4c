#pragma once

namespace Oculomata {

// Set once initialize() has run. Main thread only.
extern bool is_initialized;

// One-time start-up: seeds the random generators, prepares input, starts the input
// listener and enters the user folder. Later calls do nothing.
void initialize();

}  // namespace Oculomata

// The user's entry, called by the framework's main(). Each program defines it.
void oculomata_main();
