// The process entry of the Windows program. Errors that escape the user's entry are shown
// in a message box above every other window (a canvas still open is hidden first); the
// program then ends with status 1.
#include <windows.h>

#include <string>

#include "app/error_ending.h"
#include "app/initialize.h"
#include "application.h"
#include "process/arguments.h"

namespace {
// A canvas window destroyed on close or while unwinding leaves a quit message waiting (every
// window of the class posts one when destroyed); the box's modal loop would end on it at once.
void dropPendingQuit() {
  MSG message;
  while (PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
  }
}

// Hides a visible topmost window of this thread (a canvas still open when the error escaped),
// which would otherwise cover the box where nobody can see or dismiss it.
BOOL CALLBACK hideTopmost(HWND window, LPARAM) {
  if (IsWindowVisible(window) && (GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_TOPMOST)) ShowWindow(window, SW_HIDE);
  return TRUE;
}

void notify(const std::string& text) {
  dropPendingQuit();
  EnumThreadWindows(GetCurrentThreadId(), hideTopmost, 0);
  MessageBoxA(nullptr, text.c_str(), "Oculomata Notification", MB_OK | MB_TOPMOST | MB_SETFOREGROUND);
}
}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand) {
  // The C runtime has split the command line already.
  Oculomata::CommandLine::take(__argc, __argv);
  return Oculomata::runReportingErrors(
      [&] {
        Oculomata::APIApplicationProperties::registerWindowClass(instance, previous, commandLine, showCommand);
        Oculomata::APIApplicationProperties::createDummyWindow();
        SetPriorityClass(GetCurrentProcess(), NORMAL_PRIORITY_CLASS);
        oculomata_main();
      },
      notify);
}
