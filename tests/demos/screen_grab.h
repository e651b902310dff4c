#pragma once
// Reads what an X screen shows (XGetImage of the root window) and injects keys through
// XTest, on a connection of its own to the test's private server.
#include <cstdint>
#include <string>
#include <vector>

namespace VantorelTest {

struct Rgb {
  int r = 0, g = 0, b = 0;
  bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

class ScreenShot {
public:
  int width = 0, height = 0;
  std::vector<Rgb> pixels;
  // Empty when the display cannot be opened.
  bool ok() const { return width > 0; }
  const Rgb& at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  // Runs of non-black pixels along row y from x0 to x1 (exclusive): start and length.
  std::vector<std::pair<int, int>> runs(int y, int x0, int x1) const;
  // The brightest channel value in a rectangle (both ends inclusive).
  int brightest(int x0, int y0, int x1, int y1) const;
};

// The whole screen of DISPLAY as it is now.
ScreenShot grabScreen();

// Presses and releases a key (an X keysym name such as "Down") through XTest.
bool tapKey(const std::string& keysym);
// Holds a key down or lets it go.
bool setKey(const std::string& keysym, bool down);
// Moves the pointer to (x, y) of the screen through XTest.
bool movePointer(int x, int y);
// Presses and releases a pointer button (1 is the primary) through XTest.
bool clickButton(int button = 1);

}  // namespace VantorelTest
