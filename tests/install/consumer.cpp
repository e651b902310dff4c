// An outside program built against the installed framework, on the framework's own main().
#include <oculomata.h>

#include <iostream>

using namespace Oculomata;

void oculomata_main() {
  Oculomata::initialize();
  Range r;
  1.0 <= r <= 6.0;
  Rectangle bar(6, 40);
  bar.centering(512, 304);
  if (r.includes(3.5) && bar.getWidth() == 6 && Color(2.0) == Color::white)
    std::cout << "installed Oculomata works" << std::endl;
}
