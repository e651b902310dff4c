// The application record, the window class and the dummy window.
#include "application.h"

namespace Oculomata {

HINSTANCE APIApplicationProperties::instance = nullptr;
HINSTANCE APIApplicationProperties::previousInstance = nullptr;
LPSTR APIApplicationProperties::commandLine = nullptr;
int APIApplicationProperties::showCommand = SW_SHOWNORMAL;
const char* const APIApplicationProperties::className = "OculomataWindow";
WNDCLASSEXA APIApplicationProperties::windowClass = {};
HWND APIApplicationProperties::dummyWindow = nullptr;

void APIApplicationProperties::registerWindowClass(HINSTANCE inst, HINSTANCE prev, LPSTR cmdLine,
                                                   int cmdShow) {
  // Stored first, because the class below takes its hInstance from here and createDummyWindow uses
  // the same handle.
  instance = inst;
  previousInstance = prev;
  commandLine = cmdLine;
  showCommand = cmdShow;

  WNDCLASSEXA wc = {};
  wc.cbSize = sizeof wc;
  wc.style = 0;
  wc.lpfnWndProc = oculomataWindowProcedure;
  wc.cbClsExtra = 0;
  wc.cbWndExtra = 0;
  wc.hInstance = instance;
  wc.lpszClassName = className;
  windowClass = wc;
  // A zero atom means failure, as when the name is already registered. The thrown value is a const
  // char*, so a handler for std::exception does not catch it.
  if (!RegisterClassExA(&windowClass)) throw "Failed to regist control message listner.";
}

void APIApplicationProperties::createDummyWindow() {
  // HWND_MESSAGE keeps the window invisible and out of broadcasts. The class must be registered
  // first, since it is looked up by name and instance.
  dummyWindow = CreateWindowExA(0, className, "Oculomata Dummy Window", 0, 0, 0, 0, 0,
                                HWND_MESSAGE, nullptr, instance, nullptr);
  if (!dummyWindow) throw "Failed to create control message listner.";
}

LRESULT CALLBACK oculomataWindowProcedure(HWND window, UINT message, WPARAM w, LPARAM l) {
  switch (message) {
    // WM_CLOSE does not reach DefWindowProcA, which would destroy the window; closing only posts
    // the quit message.
    case WM_CLOSE:
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcA(window, message, w, l);
  }
}

}  // namespace Oculomata
