#pragma once
// The ambiguous-motion demonstration: two rows of red and green bars stepping in opposite
// directions around a fixation square, until the escape key is pressed.

// Registers its six variables with the console, opens a DW x DH canvas and runs.
void AmbDemo();
