#pragma once
// The process's application record: what WinMain received, the framework's window class
// and the hidden message-only window. Filled once by the entry, on the main thread, before
// the framework is initialised; read by the canvas on the same thread.
#include <windows.h>

namespace Oculomata {

class APIApplicationProperties {
public:
  static HINSTANCE instance;          // WinMain's instance handle
  static HINSTANCE previousInstance;  // WinMain's previous-instance handle (always null)
  static LPSTR commandLine;           // WinMain's command line
  static int showCommand;             // WinMain's show command, used for the main window
  static const char* const className;  // "OculomataWindow"
  static WNDCLASSEXA windowClass;     // the class description registered from className
  static HWND dummyWindow;            // the message-only "Oculomata Dummy Window"

  // Keeps WinMain's four arguments, then registers the window class; throws a text on failure.
  static void registerWindowClass(HINSTANCE inst, HINSTANCE prev, LPSTR cmdLine, int cmdShow);
  // Creates the message-only dummy window of the class; throws a text on failure.
  static void createDummyWindow();
};

// The procedure of every window of the class: close and destroy post a quit message.
LRESULT CALLBACK oculomataWindowProcedure(HWND window, UINT message, WPARAM w, LPARAM l);

}  // namespace Oculomata
