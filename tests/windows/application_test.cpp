#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>

#include "application.h"

using namespace Oculomata;

namespace {
// Runs f and returns the text it throws ("" when it throws nothing).
template <typename F>
std::string thrownText(F f) {
  try {
    f();
  } catch (const char* text) {
    return text;
  }
  return "";
}

bool takeQuit(WPARAM& code) {
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    if (m.message == WM_QUIT) {
      code = m.wParam;
      return true;
    }
  }
  return false;
}
}  // namespace

// Start-up runs once per process, so its steps and failures are one sequence.
TEST(WinApplication, StartUpSequence) {
  HINSTANCE instance = GetModuleHandleA(nullptr);
  char commandLine[] = "probe arguments";

  // No class yet: the dummy window cannot be made.
  EXPECT_EQ(thrownText([] { APIApplicationProperties::createDummyWindow(); }),
            "Failed to create control message listner.");

  APIApplicationProperties::registerWindowClass(instance, nullptr, commandLine, SW_SHOWMAXIMIZED);
  EXPECT_EQ(APIApplicationProperties::instance, instance);
  EXPECT_EQ(APIApplicationProperties::previousInstance, nullptr);
  EXPECT_EQ(APIApplicationProperties::commandLine, commandLine);
  EXPECT_EQ(APIApplicationProperties::showCommand, SW_SHOWMAXIMIZED);
  EXPECT_STREQ(APIApplicationProperties::className, "OculomataWindow");

  WNDCLASSEXA registered = {};
  registered.cbSize = sizeof registered;
  ASSERT_TRUE(GetClassInfoExA(instance, "OculomataWindow", &registered));
  EXPECT_EQ(registered.lpfnWndProc, &oculomataWindowProcedure);
  EXPECT_EQ(registered.style, 0u);
  EXPECT_EQ(registered.cbClsExtra, 0);
  EXPECT_EQ(registered.cbWndExtra, 0);
  EXPECT_EQ(registered.hIcon, nullptr);
  EXPECT_EQ(registered.hCursor, nullptr);
  EXPECT_EQ(registered.hbrBackground, nullptr);
  EXPECT_EQ(registered.lpszMenuName, nullptr);

  // The class exists now, so a second registration fails with the start-up text.
  EXPECT_EQ(thrownText([&] {
              APIApplicationProperties::registerWindowClass(instance, nullptr, commandLine, 1);
            }),
            "Failed to regist control message listner.");

  APIApplicationProperties::createDummyWindow();
  HWND dummy = APIApplicationProperties::dummyWindow;
  ASSERT_NE(dummy, nullptr);
  EXPECT_EQ(FindWindowExA(HWND_MESSAGE, nullptr, "OculomataWindow", "Oculomata Dummy Window"),
            dummy);
  EXPECT_NE(GetAncestor(dummy, GA_PARENT), GetDesktopWindow())
      << "a message-only window is not a top-level window";
  char title[64] = {};
  GetWindowTextA(dummy, title, sizeof title);
  EXPECT_STREQ(title, "Oculomata Dummy Window");

  // Close and destroy post a quit message with code 0; the window stays.
  for (UINT message : {WM_CLOSE, WM_DESTROY}) {
    EXPECT_EQ(SendMessageA(dummy, message, 0, 0), 0) << message;
    WPARAM code = 99;
    EXPECT_TRUE(takeQuit(code)) << message;
    EXPECT_EQ(code, 0u);
    EXPECT_TRUE(IsWindow(dummy));
  }
  // Everything else goes to the default procedure.
  EXPECT_EQ(SendMessageA(dummy, WM_GETTEXTLENGTH, 0, 0),
            static_cast<LRESULT>(std::strlen("Oculomata Dummy Window")));
  WPARAM code = 0;
  EXPECT_FALSE(takeQuit(code));
}
