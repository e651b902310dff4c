/*
 * Returns the version text that the OCULOMATA_VERSION macro holds at compile time.
 */
#include "process/build_info.h"

const char* Oculomata::version() { return OCULOMATA_VERSION; }
