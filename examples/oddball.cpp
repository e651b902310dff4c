// A visual oddball, as EEG studies run it: a stream of standards (a blue square) with rare
// targets (a red square, one in five) in a seeded random order; the participant presses
// Space for each target. Every stimulus gets a marker on the flip that shows it (1 standard,
// 2 target), and every press one of its own (3), stamped with the key event's time. The
// markers go to the session's BIDS events file beside the data file, and, when asked for,
// to a Lab Streaming Layer outlet and a serial trigger box.
//
// The framework has no declared options yet: the program reads its own from the
// environment (see --help).
//   trial,stimulus,onset_ms,response,rt_ms   one row per trial, committed at its end
#include <oculomata.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

using namespace Oculomata;

static const ProgramHelp help(
    "A visual oddball: blue squares (standards) and, one in five, red squares (targets)\n"
    "flash for 100 ms every second; press Space for each red one. Each stimulus is marked on\n"
    "the flip that shows it (code 1 standard, 2 target) and each press (code 3). The markers\n"
    "go to data/oddball_<participant>_s<session>_<date>_events.tsv (BIDS) beside the data\n"
    "file in the user area (~/Documents/Oculomata), and, when the environment asks:\n"
    "  ODDBALL_LSL=NAME        a Lab Streaming Layer outlet NAME (type Markers, int32)\n"
    "  ODDBALL_SERIAL=DEVICE   a serial trigger (ODDBALL_BAUD, 115200; ODDBALL_PULSE_MS, 10)\n"
    "  ODDBALL_TRIALS=N        the number of trials (100, a multiple of 5)\n"
    "  ODDBALL_SEED=N          the order's seed (else a random one, kept in the record)",
    "Space   starts the session (on the first screen), then answers a target\n"
    "Escape  ends the session early (the trials done are kept)",
    "");

namespace {

constexpr int kStandard = 1, kTarget = 2, kResponse = 3;
constexpr double kStimulusMs = 100;
constexpr double kIntervalMs = 900;  // blank with fixation after each stimulus

const Color kBackground(0.2, 0.2, 0.2);

// An environment variable's number, or fallback when unset; an unreadable one is an error.
long option(const char* name, long fallback, long low, long high) {
  const char* text = std::getenv(name);
  if (!text || !*text) return fallback;
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (*end || v < low || v > high)
    throw Exception(typeid(Markers), "ARGUMENT ERROR",
                    std::string(name) + " must be a whole number from " + std::to_string(low) + " to " +
                        std::to_string(high) + ", not \"" + text + "\".");
  return v;
}

void screen(Canvas& canvas, const Rectangle& fixation) {
  canvas.clear(kBackground, Canvas::BACK);
  canvas.rect(fixation, Color::white);
}

// Shows the instructions until Space (true) or Escape (false).
bool waitForStart(Canvas& canvas, const Rectangle& fixation) {
  Input::flushEvents();
  for (;;) {
    screen(canvas, fixation);
    const double x = canvas.getHcenter() - 220, y = canvas.getVcenter() - 80;
    canvas.msg("Press SPACE for every RED square.", x, y, Color::white);
    canvas.msg("SPACE: start      ESCAPE: quit", x, y + 24, Color::gray);
    canvas.flip();
    InputEvent e;
    while (Input::nextEvent(e)) {
      if (e.kind != InputEvent::KEY_DOWN) continue;
      if (e.code == Keyboard::ESCAPE) return false;
      if (e.code == Keyboard::SPACE) return true;
    }
  }
}

// Marks the presses queued since the last call; the first one after onset is the answer.
bool readPresses(const Clock& onset, bool& responded, double& rtMs) {
  InputEvent e;
  while (Input::nextEvent(e)) {
    if (e.kind != InputEvent::KEY_DOWN) continue;
    if (e.code == Keyboard::ESCAPE) return true;
    if (e.code != Keyboard::SPACE) continue;
    Markers::send(kResponse, "response", e.time);
    if (!responded && e.time >= onset) {
      responded = true;
      rtMs = (e.time - onset).toMilliseconds();
    }
  }
  return false;
}

void Oddball() {
  const int trials = static_cast<int>(option("ODDBALL_TRIALS", 100, 5, 5000));
  if (trials % 5) throw Exception(typeid(Markers), "ARGUMENT ERROR", "ODDBALL_TRIALS must be a multiple of 5.");
  const uint32_t seed = static_cast<uint32_t>(option("ODDBALL_SEED", static_cast<long>(std::random_device{}()), 0, 4294967295L));
  // The outputs first: a device that cannot be opened ends the program before any trial.
  if (const char* name = std::getenv("ODDBALL_LSL"))
    if (*name) Markers::openLsl(name);
  if (const char* serial = std::getenv("ODDBALL_SERIAL"))
    if (*serial)
      Markers::openSerial(serial, static_cast<int>(option("ODDBALL_BAUD", 115200, 50, 4000000)),
                          static_cast<double>(option("ODDBALL_PULSE_MS", 10, 0, 1000)));

  Canvas canvas(Canvas::FULLSCREEN);
  canvas.recordFrames(true);
  const double period = canvas.getFrameDuration();
  Rectangle fixation, square;
  fixation.set(6, 6).centering(canvas.getHcenter(), canvas.getVcenter());
  square.set(120, 120).centering(canvas.getHcenter(), canvas.getVcenter());
  const int stimulusFrames = std::max(1, static_cast<int>(std::lround(kStimulusMs / period)));
  const int intervalFrames = std::max(1, static_cast<int>(std::lround(kIntervalMs / period)));

  if (!waitForStart(canvas, fixation)) return;

  DataFile data("oddball", {"trial", "stimulus", "onset_ms", "response", "rt_ms"});
  data.addSeed(seed);
  // Five conditions, the first the target: one trial in five, in a random order per five.
  const TrialSequence order(5, trials / 5, TrialSequence::RANDOM, seed);
  bool quit = false;
  for (int trial = 1; trial <= trials && !quit; ++trial) {
    const bool target = order.condition(static_cast<size_t>(trial - 1)) == 0;
    screen(canvas, fixation);
    canvas.rect(square, target ? Color(1.0, 0.0, 0.0) : Color(0.0, 0.3, 1.0));
    Markers::onFlip(target ? kTarget : kStandard, target ? "target" : "standard");
    canvas.flip(stimulusFrames);
    const Clock onset = canvas.lastFlipTime();
    bool responded = false;
    double rtMs = 0;
    screen(canvas, fixation);
    for (int f = 0; f < intervalFrames && !quit; ++f) {
      canvas.flip();
      screen(canvas, fixation);
      quit = readPresses(onset, responded, rtMs);
    }
    if (quit) break;
    data.set("trial", trial).set("stimulus", target ? "target" : "standard").set("onset_ms", data.ms(onset));
    data.set("response", responded);
    if (responded) data.set("rt_ms", rtMs);
    data.commit();
  }
  const std::string csv = data.path();
  Markers::flush();
  data.close(quit ? "escape" : "completed");
  std::printf("Data: %s\nEvents: %s_events.tsv\n", csv.c_str(), csv.substr(0, csv.size() - 4).c_str());
  std::fflush(stdout);
}

}  // namespace

void oculomata_main() {
  Oculomata::initialize();
  Procedure p;
  p.setProcedure(Oddball);
  p.run();
}
