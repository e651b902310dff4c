// The process entry. It lives in an object of its own inside the library, so a program
// that defines its own main (a test, a tool) never pulls it in.
#include <exception>
#include <iostream>
#include <string>

#include "app/initialize.h"
#include "core/exception.h"

int main() {
  try {
    Oculomata::initialize();
    oculomata_main();
  } catch (const Oculomata::Exception& e) {
    std::cout << Oculomata::Exception(e).to_s() << std::endl;
    return 1;
  } catch (const char* text) {
    std::cout << (text ? text : "") << std::endl;
    return 1;
  } catch (const std::exception& e) {
    std::cout << e.what() << std::endl;
    return 1;
  } catch (...) {
    std::cout << "Unknown error" << std::endl;
    return 1;
  }
  return 0;
}
