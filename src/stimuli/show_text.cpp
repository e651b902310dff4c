// showText: one frame drawn and flipped, then the event queue polled with sleeps between.
#include "stimuli/show_text.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <sstream>
#include <thread>

#include "canvas/canvas.h"
#include "core/exception.h"
#include "input/input.h"
#include "stimuli/text_box.h"
#include "text/font.h"

namespace Oculomata {

namespace {

// Sleeps between polls: a press is stamped when it arrives, whenever it is read, so the poll
// period bounds only how late showText returns, not the time it reports.
const double kPollMs = 1.0;

[[noreturn]] void refuse(const char* field, double value, const char* rule) {
  std::ostringstream m;
  m.precision(17);
  m << "showText: " << field << " " << value << " " << rule;
  throw Exception(typeid(ShowTextResult), "ARGUMENT ERROR", m.str());
}

bool wanted(const std::vector<Keyboard::KeyCode>& keys, int code) {
  return keys.empty() || std::find(keys.begin(), keys.end(), code) != keys.end();
}

}  // namespace

ShowTextResult showText(Canvas& canvas, const Font& font, const std::string& text,
                        const std::vector<Keyboard::KeyCode>& keys, double timeoutMs) {
  if (std::isnan(timeoutMs) || std::isinf(timeoutMs) || (timeoutMs < 0 && timeoutMs != -1))
    refuse("timeoutMs", timeoutMs, "is not -1 (none) or a finite number of 0 or more");
  const bool timed = timeoutMs >= 0;
  // Without the listener no key would ever come.
  if (!timed && !Input::isListening())
    throw Exception(typeid(ShowTextResult), "INPUT ERROR", "showText: the input listener is not running");

  TextBox box(font, text);
  box.setPosition(canvas.getWidth() / 2.0, canvas.getHeight() / 2.0)
      .setAlign(TextLayout::CENTER)
      .setAnchor(TextLayout::MIDDLE)
      .setWrapWidth(canvas.getWidth() * 0.8);
  canvas.clear(Canvas::BACK);
  box.draw(canvas);
  Input::flushEvents();
  canvas.flip();
  const Clock onset = canvas.lastFlipTime();
  const Clock deadline = onset + Clock::fromMilliseconds(timed ? timeoutMs : 0);

  ShowTextResult result;
  for (;;) {
    InputEvent e;
    while (Input::nextEvent(e)) {
      if (e.kind != InputEvent::KEY_DOWN || e.time < onset || !wanted(keys, e.code)) continue;
      // A press that came in time ends the wait, even when it is read after the deadline.
      if (timed && e.time > deadline) break;
      result.key = e.code;
      result.time = e.time;
      return result;
    }
    const Clock now;
    if (timed && now >= deadline) {
      result.timedOut = true;
      result.time = deadline;
      return result;
    }
    double sleepMs = kPollMs;
    if (timed) sleepMs = std::min(sleepMs, (deadline - now).toMilliseconds());
    std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(sleepMs));
  }
}

}  // namespace Oculomata
