// The Linux input listener: one thread with its own X connection that sleeps in poll() until
// the server sends an input event, and runs one update step per event. XInput2 raw events on
// the root window report every key, button and motion of the master devices, however short;
// the pointer position itself is read with XQueryPointer after motion, on a slow timer (warps
// send no raw events) and on request from the main thread.
//
// Threads: startListener/stopListener and every request run on the main thread; the X
// connection and everything marked "listener only" belong to the listener thread.
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <poll.h>
#include <time.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <new>
#include <thread>

#include "input_event_source.h"
#include "input_state.h"
#include "key_bindings.h"
#include "key_follow_up.h"
#include "listener_guards.h"
#include "pointer_mapping.h"
#include "typed_text.h"
#include "xkb_watch.h"
#include "input/text_events.h"
#include "platform/input_properties.h"

namespace Oculomata {

namespace {

using SteadyClock = std::chrono::steady_clock;
// How often the pointer is read when nothing moves it (warps send no events), and how often
// while the primary button is held, so that its consumed PRESSED byte is set again soon.
constexpr auto kPointerPeriod = std::chrono::milliseconds(100);
constexpr auto kHeldButtonPeriod = std::chrono::milliseconds(5);

thread_local bool onListenerThread = false;

struct Listener {
  ::Display* display = nullptr;     // listener only once the thread runs
  int xiOpcode = 0;
  int wakeFd = -1;                  // eventfd: stop, warp and step requests
  // The thread lives in static storage, so a child after fork can forget it without a leak.
  alignas(std::thread) unsigned char threadStorage[sizeof(std::thread)];
  std::thread* thread = nullptr;    // main thread only; points into threadStorage
  std::atomic<bool> running{false};
  std::atomic<bool> stopping{false};
  std::atomic<bool> stepRequested{false};
  std::atomic<bool> ioError{false};
  uint32_t warpedGeneration = 0;    // listener only: the last warp carried out
  LinuxInput::KeyFollowUp followUp;  // listener only

  // Ends the thread with the process, so exit() never leaves it running against freed state.
  ~Listener() { stop(); }

  void start();
  void stop();
  void wake() {
    if (wakeFd < 0) return;
    uint64_t one = 1;
    ssize_t n = write(wakeFd, &one, sizeof one);
    (void)n;  // a full counter already wakes the listener
  }
};

Listener listener;

// A lost server connection ends the listener, not the process. Xlib's I/O error handler is
// process-wide: ours passes every other connection on to the handler it replaced.
void onConnectionLost(::Display*, void*) { listener.ioError.store(true); }

XIOErrorHandler previousIOErrorHandler = nullptr;

int onIOError(::Display* d) {
  if (d == listener.display && onListenerThread) return 0;  // the exit handler above follows
  return previousIOErrorHandler ? previousIOErrorHandler(d) : 0;
}

// After fork the child has no listener thread; it forgets the parent's without touching the
// connection or the thread, both of which belong to the parent.
void forgetListenerInChild() {
  if (!listener.thread) return;
  close(ConnectionNumber(listener.display));  // the Display itself stays, unused
  close(listener.wakeFd);
  listener.wakeFd = -1;
  listener.thread = nullptr;
  listener.running.store(false);
}

// Reads the pointer and stores it unless a warp was asked for meanwhile. Listener only.
void readPointer(::Display* d) {
  LinuxInput::PointerSlot before = LinuxInput::loadPointer();
  if (before.generation != listener.warpedGeneration) return;  // a warp is still to be made
  ::Window root, child;
  int rx = 0, ry = 0, wx, wy;
  unsigned int mask;
  if (XQueryPointer(d, DefaultRootWindow(d), &root, &child, &rx, &ry, &wx, &wy, &mask))
    LinuxInput::storePointerIf(before.generation, rx, ry);
}

// Carries out the latest warp request, if any. Listener only.
void warpIfAsked(::Display* d) {
  LinuxInput::PointerSlot target = LinuxInput::loadPointer();
  if (target.generation == listener.warpedGeneration) return;
  XWarpPointer(d, None, DefaultRootWindow(d), 0, 0, 0, 0, target.x, target.y);
  listener.warpedGeneration = target.generation;
  Mouse::update();
}

void handleEvent(::Display* d, XEvent& ev, bool& moved) {
  const Clock arrived;  // the event's time on our clock, for the event queue
  if (ev.type == MappingNotify) {
    XRefreshKeyboardMapping(&ev.xmapping);
    if (ev.xmapping.request == MappingKeyboard) {
      LinuxInput::bindKeys(d);
      LinuxInput::loadTypingKeymap(d);
    }
    if (ev.xmapping.request == MappingPointer) LinuxInput::readPointerMapping(d);
    return;
  }
  if (LinuxInput::isKeyboardLayoutChange(ev)) {
    LinuxInput::bindKeys(d);
    LinuxInput::loadTypingKeymap(d);
    return;
  }
  XGenericEventCookie& cookie = ev.xcookie;
  if (cookie.type != GenericEvent || cookie.extension != listener.xiOpcode) return;
  if (!XGetEventData(d, &cookie)) return;
  const auto* raw = static_cast<const XIRawEvent*>(cookie.data);
  int type = cookie.evtype;
  int detail = raw->detail;
  bool repeat = (raw->flags & XIKeyRepeat) != 0;
  const unsigned long serverTime = raw->time;
  XFreeEventData(d, &cookie);

  switch (type) {
    case XI_RawKeyPress:
    case XI_RawKeyRelease:
      // Held keys type again on each repeat, as they do in any text field.
      TextEvents::push(LinuxInput::typeKey(static_cast<unsigned>(detail), type == XI_RawKeyPress, repeat), arrived,
                       serverTime);
      if (repeat) break;
      {
        const bool wasDown = LinuxInput::keyDown(static_cast<unsigned>(detail));
        LinuxInput::setKeyDown(static_cast<unsigned>(detail), type == XI_RawKeyPress);
        Keyboard::update();
        LinuxInput::queueKeyEvent(static_cast<unsigned>(detail), type == XI_RawKeyPress, wasDown, serverTime, arrived);
        ListenerGuards::key(d, static_cast<unsigned>(detail), type == XI_RawKeyPress);
        listener.followUp.keyStepped(SteadyClock::now());
      }
      break;
    case XI_RawButtonPress:
    case XI_RawButtonRelease: {
      // Events carry the button as the user's mapping names it, as the latches do.
      const int logical = LinuxInput::logicalButton(detail);
      if (logical > 0)
        LinuxInput::queueButtonEvent(static_cast<unsigned>(logical), type == XI_RawButtonPress, serverTime, arrived);
      if (logical != 1) break;  // only the primary button is kept
      LinuxInput::setButtonDown(type == XI_RawButtonPress);
      Mouse::update();
      break;
    }
    case XI_RawMotion:
      moved = true;
      break;
  }
}

void run(::Display* d) {
  onListenerThread = true;
  pthread_setname_np(pthread_self(), "oculomata-input");  // findable in top, gdb and /proc
  pollfd fds[3] = {{ConnectionNumber(d), POLLIN, 0}, {listener.wakeFd, POLLIN, 0},
                   {ListenerGuards::wakeFd(), POLLIN, 0}};
  auto nextRead = SteadyClock::now() + kPointerPeriod;
  while (!listener.stopping.load() && !listener.ioError.load()) {
    ListenerGuards::step();
    // Drain what Xlib has queued or can read now; replies to our own requests may queue events.
    bool moved = false;
    while (!listener.ioError.load() && XPending(d) > 0) {
      XEvent ev;
      XNextEvent(d, &ev);
      handleEvent(d, ev, moved);
    }
    if (listener.ioError.load()) break;
    if (moved) {
      Mouse::update();
      continue;
    }
    auto now = SteadyClock::now();
    if (listener.followUp.take(now)) {
      Keyboard::update();
      continue;
    }
    if (LinuxInput::buttonHeld()) nextRead = std::min(nextRead, now + kHeldButtonPeriod);
    if (now >= nextRead) {
      Mouse::update();
      nextRead = now + (LinuxInput::buttonHeld() ? kHeldButtonPeriod : kPointerPeriod);
      continue;
    }
    auto wakeAt = listener.followUp.pending() ? std::min(nextRead, listener.followUp.at()) : nextRead;
    auto wait = std::chrono::duration_cast<std::chrono::nanoseconds>(wakeAt - now).count();
    // The guards may need to look sooner (a chord being held).
    const int guardMs = ListenerGuards::timeout(static_cast<int>(wait / 1000000) + 1);
    if (guardMs >= 0 && static_cast<int64_t>(guardMs) * 1000000 < wait) wait = static_cast<int64_t>(guardMs) * 1000000;
    timespec timeout{static_cast<time_t>(wait / 1000000000), static_cast<long>(wait % 1000000000)};
    fds[0].revents = fds[1].revents = fds[2].revents = 0;
    if (ppoll(fds, 3, &timeout, nullptr) < 0) continue;  // EINTR
    if (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) {
      XPending(d);  // lets Xlib notice the loss and call the handler
      if (!listener.ioError.load()) listener.ioError.store(true);
      break;
    }
    if (fds[1].revents & POLLIN) {
      uint64_t count;
      ssize_t n = read(listener.wakeFd, &count, sizeof count);
      (void)n;
      warpIfAsked(d);
      if (listener.stepRequested.exchange(false)) Mouse::update();
    }
  }
  if (listener.ioError.load()) {
    // The server is gone: nothing is held any more.
    LinuxInput::clearTables();
    ListenerGuards::connectionLost(d);
  }
}

void Listener::start() {
  if (thread) return;
  XInitThreads();
  ::Display* d = XOpenDisplay(nullptr);
  if (!d) return;
  int event = 0, error = 0, major = 2, minor = 2;
  if (!XQueryExtension(d, "XInputExtension", &xiOpcode, &event, &error) ||
      XIQueryVersion(d, &major, &minor) != Success || major < 2 || (major == 2 && minor < 1)) {
    // Before XInput 2.1 raw events reach only a client that grabs the device.
    XCloseDisplay(d);
    return;
  }
  int fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (fd < 0) {
    XCloseDisplay(d);
    return;
  }
  XSetIOErrorExitHandler(d, onConnectionLost, nullptr);
  static bool ioHandlerSet = false;
  if (!ioHandlerSet) {
    previousIOErrorHandler = XSetIOErrorHandler(onIOError);
    ioHandlerSet = true;
  }

  LinuxInput::clearTables();
  LinuxInput::bindKeys(d);
  LinuxInput::watchKeyboardLayout(d);
  LinuxInput::loadTypingKeymap(d);
  LinuxInput::readPointerMapping(d);

  unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {0};
  XISetMask(bits, XI_RawKeyPress);
  XISetMask(bits, XI_RawKeyRelease);
  XISetMask(bits, XI_RawButtonPress);
  XISetMask(bits, XI_RawButtonRelease);
  XISetMask(bits, XI_RawMotion);
  XIEventMask mask;
  mask.deviceid = XIAllMasterDevices;
  mask.mask_len = sizeof bits;
  mask.mask = bits;
  XISelectEvents(d, DefaultRootWindow(d), &mask, 1);
  XSync(d, False);

  // The state before the first event: keys and button already down count as the first step.
  char keys[32];
  XQueryKeymap(d, keys);
  LinuxInput::seedKeyMap(keys);
  Keyboard::update();
  followUp = LinuxInput::KeyFollowUp();
  followUp.keyStepped(SteadyClock::now());  // keys held at start: their previous row catches up too
  ::Window root, child;
  int rx = 0, ry = 0, wx, wy;
  unsigned int buttons = 0;
  if (XQueryPointer(d, DefaultRootWindow(d), &root, &child, &rx, &ry, &wx, &wy, &buttons)) {
    LinuxInput::setButtonDown((buttons & Button1Mask) != 0);
    LinuxInput::buttonStep();
    warpedGeneration = LinuxInput::requestPointer(rx, ry);
    Mouse::update();
  }

  static bool forkHandlerSet = false;
  if (!forkHandlerSet) forkHandlerSet = pthread_atfork(nullptr, nullptr, forgetListenerInChild) == 0;

  display = d;
  wakeFd = fd;
  stopping.store(false);
  ioError.store(false);
  stepRequested.store(false);
  // The thread starts with SIGPIPE blocked: a write to a server that has gone away fails
  // with EPIPE, which Xlib reports, instead of ending the process.
  struct PipeSignalBlocked {
    sigset_t before;
    PipeSignalBlocked() {
      sigset_t pipeSignal;
      sigemptyset(&pipeSignal);
      sigaddset(&pipeSignal, SIGPIPE);
      pthread_sigmask(SIG_BLOCK, &pipeSignal, &before);
    }
    ~PipeSignalBlocked() { pthread_sigmask(SIG_SETMASK, &before, nullptr); }
  };
  {
    PipeSignalBlocked blocked;
    thread = new (threadStorage) std::thread(run, d);
  }
  running.store(true);
}

void Listener::stop() {
  if (!thread) return;
  stopping.store(true);
  wake();
  if (onListenerThread) {
    // exit() called on the listener itself (from another library's handler): it cannot wait
    // for itself, and the process is ending anyway.
    thread->detach();
    thread->~thread();
    thread = nullptr;
    return;
  }
  thread->join();
  thread->~thread();
  thread = nullptr;
  running.store(false);
  // After an I/O error Xlib's connection state is broken and XCloseDisplay can block for
  // ever; the dead connection is left behind (its socket is closed).
  if (ioError.load())
    close(ConnectionNumber(display));
  else
    XCloseDisplay(display);
  display = nullptr;
  close(wakeFd);
  wakeFd = -1;
  LinuxInput::unloadTypingKeymap();
  LinuxInput::clearTables();
}

}  // namespace

void APIInputProperties::initialize() {}
void APIInputProperties::startListener() { listener.start(); }
void APIInputProperties::stopListener() { listener.stop(); }
bool APIInputProperties::isListening() {
  return listener.running.load() && !listener.ioError.load();
}

void APIMouseProperties::update() {
  if (onListenerThread) {
    LinuxInput::buttonStep();
    if (listener.display) readPointer(listener.display);
    return;
  }
  // Off the listener the step is only asked for: a query never waits for the server.
  if (listener.running.load() && !listener.stepRequested.exchange(true)) listener.wake();
}

void APIMouseProperties::setPosition(int x, int y) {
  LinuxInput::requestPointer(x, y);
  if (listener.running.load()) listener.wake();
}

}  // namespace Oculomata
