// Waits (up to 60 s) for a top-level window with the given title and prints its controls,
// one line each: "<class>: <text>", then "covered: <n>", the count of visible windows above
// it in the z-order that overlap it. Ends with status 3 when no such window appears.
//   window_text.exe "Oculomata Notification"
#include <windows.h>

#include <cstdio>
#include <utility>

namespace {
BOOL CALLBACK printControl(HWND control, LPARAM) {
  char kind[64] = {};
  char text[512] = {};
  GetClassNameA(control, kind, sizeof kind);
  GetWindowTextA(control, text, sizeof text);
  std::printf("%s: %s\n", kind, text);
  return TRUE;
}

BOOL CALLBACK countTitled(HWND window, LPARAM data) {
  auto* probe = reinterpret_cast<std::pair<const char*, int>*>(data);
  char title[256] = {};
  GetWindowTextA(window, title, sizeof title);
  if (IsWindowVisible(window) && lstrcmpA(title, probe->first) == 0) ++probe->second;
  return TRUE;
}
// Visible top-level windows above target (EnumWindows goes from the top) that overlap it.
struct Cover {
  HWND target;
  RECT area;
  int above = 0;
  bool reached = false;
};

BOOL CALLBACK countCovering(HWND window, LPARAM data) {
  auto* cover = reinterpret_cast<Cover*>(data);
  if (window == cover->target) {
    cover->reached = true;
    return FALSE;
  }
  RECT r, overlap;
  if (IsWindowVisible(window) && GetWindowRect(window, &r) && IntersectRect(&overlap, &r, &cover->area)) ++cover->above;
  return TRUE;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: window_text <title>\n");
    return 2;
  }
  for (int i = 0; i < 600; ++i) {
    HWND window = FindWindowA(nullptr, argv[1]);
    if (window && IsWindowVisible(window)) {
      std::pair<const char*, int> probe(argv[1], 0);
      EnumWindows(countTitled, reinterpret_cast<LPARAM>(&probe));
      std::printf("windows: %d\n", probe.second);
      EnumChildWindows(window, printControl, 0);
      Cover cover{window, {}};
      GetWindowRect(window, &cover.area);
      EnumWindows(countCovering, reinterpret_cast<LPARAM>(&cover));
      std::printf("covered: %d\n", cover.above);
      std::fflush(stdout);
      return 0;
    }
    Sleep(100);
  }
  return 3;
}
