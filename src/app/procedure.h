#pragma once
// Runs a user procedure and decides whether the variable console is drawn meanwhile.

namespace Oculomata {

class Canvas;

class Procedure {
public:
  // DEMO draws the variable console on every frame; PLAIN leaves its switch alone.
  enum DESIGN { DEMO = 0, PLAIN = 1 };

  // Chooses the design.
  void setDesign(DESIGN d) { design_ = d; }
  // A procedure taking nothing.
  void setProcedure(void (*f)()) { procedure_ = f; kind_ = 1; }
  // A procedure handed a canvas.
  void setProcedure(void (*f)(Canvas&)) { canvasProcedure_ = f; kind_ = 2; }
  // Runs the plain procedure (nothing when the canvas-taking form was set last).
  void run();
  // Runs the canvas-taking procedure with c (nothing when the plain form was set last).
  void run(Canvas& c);

private:
  void (*procedure_)() = nullptr;
  void (*canvasProcedure_)(Canvas&) = nullptr;
  int kind_ = 0;
  DESIGN design_ = PLAIN;
};

}  // namespace Oculomata
