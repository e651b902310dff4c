/*
 * Writes a server configuration into a fresh temporary directory, starts an X server on it and
 * points DISPLAY at that server for the life of the object; a separate query reads the current
 * mode through RandR. The constructor stops at the first requirement that fails, leaving a reason
 * in error_ and pid_ not positive, which is what ok() tests. The destructor undoes only the steps
 * that were reached, judging by pid_ and dir_.
 */
#include "xorg_dummy.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "support/virtual_x.h"

namespace CanvasTest {

namespace {
// A mode's rate is its pixel clock divided by the two totals: 65.00 MHz / (1344 * 806) is about 60
// Hz, 78.75 MHz / (1312 * 800) about 75 Hz.
const char* const kConfig = R"(Section "ServerFlags"
  Option "AutoAddDevices" "false"
  Option "DontVTSwitch" "true"
EndSection
Section "Device"
  Identifier "dummy"
  Driver "dummy"
  VideoRam 65536
EndSection
Section "Monitor"
  Identifier "monitor"
  HorizSync 28.0-80.0
  VertRefresh 48.0-80.0
  Modeline "1024x768" 65.00 1024 1048 1184 1344 768 771 777 806 -hsync -vsync
  Modeline "1024x768_75" 78.75 1024 1040 1136 1312 768 769 772 800 +hsync +vsync
  Modeline "800x600" 40.00 800 840 968 1056 600 601 605 628 +hsync +vsync
EndSection
Section "Screen"
  Identifier "screen"
  Device "dummy"
  Monitor "monitor"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Virtual 1024 768
    Modes "1024x768" "1024x768_75" "800x600"
  EndSubSection
EndSection
)";

const char* findXorg() {
  for (const char* p : {"/usr/lib/xorg/Xorg", "/usr/bin/Xorg"})
    if (access(p, X_OK) == 0) return p;
  return nullptr;
}
}  // namespace

XorgDummy::XorgDummy() : owner_(getpid()) {
  if (geteuid() != 0) {
    error_ = "Xorg with the dummy driver needs root here";
    return;
  }
  const char* xorg = findXorg();
  if (!xorg) {
    error_ = "Xorg is not installed (xserver-xorg-core)";
    return;
  }
  if (access("/usr/lib/xorg/modules/drivers/dummy_drv.so", R_OK) != 0) {
    error_ = "the dummy video driver is not installed (xserver-xorg-video-dummy)";
    return;
  }
  // mkdtemp writes the chosen name over the X's, so this must be a writable array.
  char pattern[] = "/tmp/oculomata-xorg-XXXXXX";
  if (!mkdtemp(pattern)) {
    error_ = "mkdtemp failed";
    return;
  }
  dir_ = pattern;
  const std::string config = dir_ + "/xorg.conf", log = dir_ + "/xorg.log";
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // the server reads it.
  std::ofstream(config) << kConfig;

  // Copied before setenv below can replace the string; the flag tells an unset DISPLAY from an
  // empty one.
  if (const char* d = std::getenv("DISPLAY")) {
    previous_ = d;
    hadPrevious_ = true;
  }
  std::string display;
  pid_ = OculomataTest::startXServer({xorg, "-config", config, "-noreset", "-nolisten", "tcp",
                                      "-novtswitch", "-sharevts", "-logfile", log},
                                     true, 30000, display, error_);
  if (pid_ <= 0) {
    error_ = "Xorg did not start (see its log in " + log + ")";
    return;
  }
  setenv("DISPLAY", display.c_str(), 1);
}

XorgDummy::~XorgDummy() {
  if (getpid() != owner_) return;
  if (pid_ > 0) {
    OculomataTest::stopXServer(pid_);
    if (hadPrevious_)
      setenv("DISPLAY", previous_.c_str(), 1);
    else
      unsetenv("DISPLAY");
  }
  // rmdir removes only an empty directory, so the files go first.
  if (!dir_.empty()) {
    unlink((dir_ + "/xorg.conf").c_str());
    unlink((dir_ + "/xorg.log").c_str());
    unlink((dir_ + "/xorg.log.old").c_str());
    rmdir(dir_.c_str());
  }
}

bool currentMode(int& width, int& height, int& rate) {
  Display* d = XOpenDisplay(nullptr);
  if (!d) return false;
  XRRScreenConfiguration* config = XRRGetScreenInfo(d, DefaultRootWindow(d));
  bool ok = config != nullptr;
  if (ok) {
    Rotation rotation;
    SizeID index = XRRConfigCurrentConfiguration(config, &rotation);
    int count = 0;
    XRRScreenSize* sizes = XRRConfigSizes(config, &count);
    ok = index < count;
    if (ok) {
      // The sizes belong to config, so they are read before it is freed; the outputs stay
      // untouched on failure.
      width = sizes[index].width;
      height = sizes[index].height;
      rate = XRRConfigCurrentRate(config);
    }
    XRRFreeScreenConfigInfo(config);
  }
  XCloseDisplay(d);
  return ok;
}

}  // namespace CanvasTest
