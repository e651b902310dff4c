#pragma once
// The segmentation demonstration: two rows of red and green bars drifting, flickering in
// counterphase, or one of each, between black masks, with the temporal frequency printed.

// Registers its six variables with the console, opens a DW x DH canvas and runs.
void SegDemo();
