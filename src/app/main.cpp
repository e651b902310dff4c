// The process entry. It lives in an object of its own inside the library, so a program
// that defines its own main (a test, a tool) never pulls it in.
#include <iostream>
#include <string>

#include "app/error_ending.h"
#include "app/initialize.h"
#include "process/arguments.h"

int main(int argc, char** argv) {
  // --help, --version and bad arguments end the program here, before anything opens.
  Oculomata::CommandLine::take(argc, argv);
  return Oculomata::runReportingErrors(
      [] {
        Oculomata::initialize();
        oculomata_main();
      },
      [](const std::string& text) { std::cout << text << std::endl; });
}
