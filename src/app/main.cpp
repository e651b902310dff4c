// The process entry. It lives in an object of its own inside the library, so a program
// that defines its own main (a test, a tool) never pulls it in.
#include <exception>
#include <iostream>
#include <string>

#include "process/arguments.h"
#include "app/initialize.h"
#include "core/exception.h"
#include "experiment/data_file.h"

int main(int argc, char** argv) {
  // --help, --version and bad arguments end the program here, before anything opens.
  Oculomata::CommandLine::take(argc, argv);
  try {
    Oculomata::initialize();
    oculomata_main();
  } catch (const Oculomata::Exception& e) {
    Oculomata::SessionEnding::closeDataFiles("error");
    std::cout << Oculomata::Exception(e).to_s() << std::endl;
    return 1;
  } catch (const char* text) {
    Oculomata::SessionEnding::closeDataFiles("error");
    std::cout << (text ? text : "") << std::endl;
    return 1;
  } catch (const std::exception& e) {
    Oculomata::SessionEnding::closeDataFiles("error");
    std::cout << e.what() << std::endl;
    return 1;
  } catch (...) {
    Oculomata::SessionEnding::closeDataFiles("error");
    std::cout << "Unknown error" << std::endl;
    return 1;
  }
  return 0;
}
