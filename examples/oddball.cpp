// A visual oddball, as EEG studies run it: a stream of standards (a blue square) with rare
// targets (a red square, one in five) in a seeded random order; the participant presses
// Space for each target. Every stimulus gets a marker on the flip that shows it (1 standard,
// 2 target), and every press one of its own (3), stamped with the key event's time. The
// markers go to the session's BIDS events file beside the data file, and, when asked for,
// to a Lab Streaming Layer outlet (--lsl NAME) and a serial trigger box (--serial DEVICE).
//   trial,stimulus,onset_ms,response,rt_ms   one row per trial, committed at its end
#include <oculomata.h>

#include <climits>
#include <cstdio>
#include <random>
#include <string>

using namespace Oculomata;

static const ProgramHelp help(
    "A visual oddball: blue squares (standards) and, one in five, red squares (targets)\n"
    "flash for 100 ms every second; press Space for each red one. Each stimulus is marked on\n"
    "the flip that shows it (code 1 standard, 2 target) and each press (code 3). The markers\n"
    "go to data/oddball_<participant>_s<session>_<date>_events.tsv (BIDS) beside the data\n"
    "file in the user area (~/Documents/Oculomata), and, when the options ask, to a Lab\n"
    "Streaming Layer outlet (--lsl) and a serial trigger box (--serial).",
    "Space   starts the session (on the first screen), then answers a target\n"
    "Escape  ends the session early (the trials done are kept)",
    "");
static const Option lsl("lsl", "", "an LSL outlet of this stream name (type Markers, int32)");
static const Option serial("serial", "", "a serial trigger device (/dev/ttyUSB0 ...): each code as one byte");
static const Option baud("baud", 115200, "the serial port's speed", 50, 4000000);
static const Option pulseMs("pulse-ms", 10, "the trigger pulse's length in ms (0: no 0 after the code)", 0, 1000);
static const Option trials("trials", 100, "the number of trials, a multiple of 5", 5, 5000);
static const Option seed("seed", -1, "the order's seed (-1: a random one; the record keeps it)", -1, INT_MAX);

namespace {

constexpr int kStandard = 1, kTarget = 2, kResponse = 3;
constexpr double kStimulusMs = 100;
constexpr double kIntervalMs = 900;  // blank with fixation after each stimulus

const Color kBackground(0.2, 0.2, 0.2);

void screen(Canvas& canvas, const Rectangle& fixation) {
  canvas.clear(kBackground, Canvas::BACK);
  canvas.rect(fixation, Color::white);
}

void Oddball() {
  if (trials.asInt() % 5) throw Exception(typeid(Markers), "ARGUMENT ERROR", "--trials must be a multiple of 5.");
  const uint32_t orderSeed = seed.asInt() >= 0 ? static_cast<uint32_t>(seed.asInt()) : std::random_device{}();
  // The outputs first: a device that cannot be opened ends the program before any trial.
  if (!lsl.text().empty()) Markers::openLsl(lsl.text());
  if (!serial.text().empty()) Markers::openSerial(serial.text(), baud.asInt(), pulseMs.asDouble());

  Canvas canvas(Canvas::FULLSCREEN);
  canvas.recordFrames(true);
  Rectangle fixation, square;
  fixation.set(6, 6).centering(canvas.getHcenter(), canvas.getVcenter());
  square.set(120, 120).centering(canvas.getHcenter(), canvas.getVcenter());
  const int stimulusFrames = canvas.framesFor(kStimulusMs), intervalFrames = canvas.framesFor(kIntervalMs);

  // The instructions until Space (or Escape: nothing is written).
  screen(canvas, fixation);
  const double x = canvas.getHcenter() - 220, y = canvas.getVcenter() - 80;
  canvas.msg("Press SPACE for every RED square.", x, y, Color::white);
  canvas.msg("SPACE: start      ESCAPE: quit", x, y + 24, Color::gray);
  canvas.flip();
  if (Input::waitKeys({Keyboard::SPACE, Keyboard::ESCAPE}).key == Keyboard::ESCAPE) return;

  DataFile data("oddball", {"trial", "stimulus", "onset_ms", "response", "rt_ms"});
  data.addSeed(orderSeed);
  // Five conditions, the first the target: one trial in five, in a random order per five.
  const TrialSequence order(5, static_cast<size_t>(trials.asInt() / 5), TrialSequence::RANDOM, orderSeed);
  bool quit = false;
  for (int trial = 1; trial <= trials.asInt() && !quit; ++trial) {
    const bool target = order.condition(static_cast<size_t>(trial - 1)) == 0;
    screen(canvas, fixation);
    canvas.rect(square, target ? Color(1.0, 0.0, 0.0) : Color(0.0, 0.3, 1.0));
    Markers::onFlip(target ? kTarget : kStandard, target ? "target" : "standard");
    canvas.flip(stimulusFrames);
    const Clock onset = canvas.lastFlipTime();
    // The interval: every press is marked on the frame it comes in; the first after the onset answers.
    bool responded = false;
    double rtMs = 0;
    for (int f = 0; f < intervalFrames && !quit; ++f) {
      screen(canvas, fixation);
      canvas.flip();
      for (const KeyResponse& press : Input::getKeys({Keyboard::SPACE, Keyboard::ESCAPE})) {
        quit = quit || press.key == Keyboard::ESCAPE;
        if (press.key != Keyboard::SPACE) continue;
        Markers::send(kResponse, "response", press.time);
        if (!responded && press.time >= onset) {
          responded = true;
          rtMs = (press.time - onset).toMilliseconds();
        }
      }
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
  Oddball();
}
