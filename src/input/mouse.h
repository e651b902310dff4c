#pragma once
// The mouse facade and the framework's own pointer.

namespace Oculomata {

class Mouse {
public:
  // Draws the pointer cross when shown; called by every flip.
  static void drawPointer();
};

}  // namespace Oculomata
