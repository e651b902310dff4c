/*
 * Ends the application's main function with one of three kinds of thrown error, picked by an
 * environment variable, or returns normally when it is unset or unrecognised.
 */
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "oculomata.h"

void oculomata_main() {
  Oculomata::initialize();
  const char* what = std::getenv("OCULOMATA_PROBE");
  if (!what) return;
  if (!std::strcmp(what, "exception"))
    throw Oculomata::Exception(typeid(Oculomata::Rectangle), "SIZE ERROR", "boom");
  if (!std::strcmp(what, "text")) throw "plain text";
  if (!std::strcmp(what, "std")) throw std::runtime_error("std error");
}
