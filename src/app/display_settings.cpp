/*
 * Defines the display globals: 1024 x 768 pixels at 60 Hz.
 */
#include "app/display_settings.h"

int DW = 1024;
int DH = 768;
double DFreq = 60.0;
