#pragma once
// The mixed-motion demonstration: single bars stepping along a path and flashed gratings
// of twelve touching bars, shown continuously (mode 0) or in space-started trials (mode 1).

// Registers its eight variables with the console, opens a DW x DH canvas and runs.
void MixDemo();
