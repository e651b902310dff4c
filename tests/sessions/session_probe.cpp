// A program on the framework's own main() for the tests of sessions: its command line is the
// framework's, and OCULOMATA_PROBE says what it does.
//   rows     opens the data file "rows" and commits 2000 rows, writing "path <csv>" first
//            and "row <i>" after each commit (one write each, unbuffered)
//   flip     opens a canvas at the current mode recording frames and a data file "ending",
//            commits 5 rows, writes "ready <csv>", then flips for ever
//   escape   the same, flipping until Escape is pushed; then closes the file as "escape"
//   throw    the same; after a line on standard input, throws an Exception
//   args     writes "participant <id> session <n>" and ends
//   options  writes "blocks <n> speed <x> label <t> fast <b> hand <h> missing <fields>" and ends
//   meta     opens a data file "meta", sets meta keys and a seed, writes "ready <json>", then
//            sleeps for ever (for a SIGKILL)
//   abort    runs an experiment "abort" whose loop's third trial calls abort() from a
//            function of its own; a line after the abort would say it came back
//   conditions loads the relative conditions file OCULOMATA_PROBE_FILE after the framework
//            moved into the user area, and writes "conditions <rows>"
// Without a canvas: each opens a data file "plain", commits 3 rows and writes "ready <csv>"
//   exit           then calls exit(0) with the file open
//   exit-unwinding then calls exit(3) from a destructor while an exception unwinds
//   idle           then sleeps for ever (a signal ends it)
// With OCULOMATA_PROBE_ORDER set, the ending's work of the canvas modes says when it runs:
// "device" from device work registered first of all, "data <how> <closed|open>" from data
// work registered after the data file (closed: its record no longer says "running").
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "process/arguments.h"
#include "app/initialize.h"
#include "canvas/canvas.h"
#include "core/exception.h"
#include "experiment/conditions.h"
#include "experiment/data_file.h"
#include "experiment/experiment.h"
#include "process/options.h"
#include "input/input.h"
#include "platform/ending.h"
#include "support/gl_drivers.h"

using namespace Oculomata;

static const ProgramHelp help("Shows a grey screen while it writes a data file.",
                              "Escape  ends the run (in its escape mode)",
                              "Rows    the rows to write (2000)");

// The program's own options and participant fields, one of each kind.
static const Option blocks("blocks", 2, "main blocks of trials", 1, 10);
static const Option speed("speed", 0.5, "drift speed in deg/s", 0.0, 20.0);
static const Option label("label", "none", "a label for the run");
static const Option fast("fast", false, "skips the instructions");
static const Option hand("response-hand", "right", {"left", "right"}, "the hand that answers");
static const ParticipantField age("age", 18, 99, "the participant's age in years");
static const ParticipantField handedness("handedness", {"left", "right", "both"}, "the participant's handedness");

namespace {
void say(const std::string& text) {
  const std::string line = text + "\n";
  ssize_t n = write(1, line.data(), line.size());
  (void)n;
}

// The row i of the rows run: every kind of cell, text that needs quoting included.
void fillRow(DataFile& data, int i) {
  data.set("trial", i)
      .set("label", "a, \"quoted\" text " + std::to_string(i))
      .set("value", i / 7.0)
      .set("flag", i % 2 == 0)
      .set("big", 1000000007L * i);
}

// The data file's record, for the order markers.
std::string recordPath;

void dataMarker(const char* how) {
  std::ifstream in(recordPath);
  std::stringstream text;
  text << in.rdbuf();
  const bool open = text.str().find("\"running\"") != std::string::npos;
  say(std::string("data ") + how + (open ? " open" : " closed"));
}

void deviceMarker(const char*) { say("device"); }

// Calls exit() from the destructor, with the exception that destroys it still unwinding.
struct ExitWhileUnwinding {
  ~ExitWhileUnwinding() { std::exit(3); }
};

void withoutCanvas(const std::string& mode) {
  DataFile data("plain", {"trial"});
  for (int i = 1; i <= 3; ++i) data.set("trial", i).commit();
  say("ready " + data.path());
  if (mode == "exit") std::exit(0);
  if (mode == "exit-unwinding") {
    ExitWhileUnwinding e;
    throw Exception("unwinding");
  }
  // Short sleeps, not one blocking read: ThreadSanitizer runs a signal's handler only once
  // the call it came in leaves, and a read of a quiet pipe never does.
  for (;;) usleep(20000);
}

void withCanvas(const std::string& mode) {
  Canvas canvas(Canvas::FULLSCREEN);
  OculomataTest::holdGlDrivers();
  canvas.recordFrames(true);
  DataFile data("ending", {"trial", "onset_ms"});
  if (std::getenv("OCULOMATA_PROBE_ORDER")) {
    recordPath = data.path().substr(0, data.path().size() - 4) + ".json";
    Ending::atEnding(dataMarker, Ending::DATA);
  }
  for (int i = 1; i <= 5; ++i) {
    canvas.clear(Color::gray, Canvas::BACK);
    canvas.flip();
    data.set("trial", i).set("onset_ms", data.ms(canvas.lastFlipTime())).commit();
  }
  say("ready " + data.path());
  if (mode == "throw") {
    char c = 0;
    while (read(0, &c, 1) == 1 && c != '\n') {
    }
    throw Exception(typeid(DataFile), "PROBE ERROR", "thrown on purpose");
  }
  for (;;) {
    canvas.clear(Color::gray, Canvas::BACK);
    canvas.flip();
    if (mode == "escape" && Input::get(Keyboard::ESCAPE, Keyboard::PUSHED)) break;
  }
  data.close("escape");
}
}  // namespace

void oculomata_main() {
  Oculomata::initialize();
  const char* what = std::getenv("OCULOMATA_PROBE");
  const std::string mode = what ? what : "";
  if (mode == "args") {
    say("participant " + participant() + " session " + std::to_string(session()));
  } else if (mode == "options") {
    std::string missing;
    for (const std::string& m : missingParticipantFields()) missing += (missing.empty() ? "" : ",") + m;
    say("blocks " + std::to_string(blocks.asInt()) + " speed " + speed.text() + " label " + label.text() +
        " fast " + (fast.asBool() ? "1" : "0") + " hand " + hand.text() + " missing " + missing);
  } else if (mode == "meta") {
    DataFile data("meta", {"a"});
    data.setMeta("note", "kept");
    data.setMeta("count", 3);
    data.setMeta("ratio", 0.25);
    data.setMeta("ok", true);
    data.addSeed(99);
    say("ready " + data.metadataPath());
    for (;;) usleep(20000);
  } else if (mode == "abort") {
    Experiment exp("abort", {"answer"});
    Conditions c;
    c.add({{"x", "1"}});
    c.add({{"x", "2"}});
    const auto escapeDeepInside = [&exp] { exp.abort(); };
    for (Trial& t : exp.loop("trials", c, 3, TrialSequence::SEQUENTIAL, 5)) {
      if (t.index() == 2) escapeDeepInside();
      t.set("answer", "a");
    }
    say("abort came back");
  } else if (mode == "conditions") {
    const char* file = std::getenv("OCULOMATA_PROBE_FILE");
    say("conditions " + std::to_string(Conditions::load(file ? file : "").size()));
  } else if (mode == "rows") {
    DataFile data("rows", {"trial", "label", "value", "flag", "big"});
    say("path " + data.path());
    for (int i = 1; i <= 2000; ++i) {
      fillRow(data, i);
      data.commit();
      say("row " + std::to_string(i));
    }
  } else if (mode == "exit" || mode == "exit-unwinding" || mode == "idle") {
    withoutCanvas(mode);
  } else {
    if (std::getenv("OCULOMATA_PROBE_ORDER")) Ending::atEnding(deviceMarker, Ending::DEVICE);
    withCanvas(mode);
  }
}
