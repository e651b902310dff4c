#pragma once
// The display the demonstrations open: DW x DH pixels at DFreq Hz. Set before main, never
// written by the demonstrations.

extern int DW;
extern int DH;
extern double DFreq;
