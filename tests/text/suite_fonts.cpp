// Points fontconfig at the suite's own set of fonts before anything in the program looks
// for one, so that what a name resolves to does not depend on the fonts a machine happens
// to have beyond those the scripts install. A FONTCONFIG_FILE given from outside wins.
#include <cstdlib>

#ifdef SUITE_FONTCONFIG_FILE
namespace {
[[maybe_unused]] const bool suiteFonts = setenv("FONTCONFIG_FILE", SUITE_FONTCONFIG_FILE, 0) == 0;
}  // namespace
#endif
