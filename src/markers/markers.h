#pragma once
// Event markers locked to the flip: a code (and a label) that goes out, stamped with the
// onset of the frame it belongs to, to every open output: a serial trigger, a parallel
// port, a Lab Streaming Layer outlet, and, while a DataFile is open, the session's BIDS
// events file (`<stem>_events.tsv` with its `<stem>_events.json`). Linux only.
//
//   Markers::openSerial("/dev/ttyUSB0", 115200, 10);  // a trigger box: 10 ms pulses
//   Markers::openLsl("Oddball");                       // an LSL outlet named Oddball
//   draw the target ...; Markers::onFlip(2, "target"); canvas.flip();
//
// A marker never delays the flip: it goes out after the swap, once the onset is known, and
// each output is written by a sender thread of its own through a bounded queue. A marker
// that finds its output's queue full is dropped and counted (Markers::dropped()), and the
// open data files' records say so (meta "markers_dropped"); an output that fails a write
// counts it too (meta "markers_failed") and says why once on standard error.
//
// The events file has one row per marker: onset (seconds from the data file's opening),
// duration (the periods the flip held the frame, in seconds; 0 for Markers::send), trial_type
// (the label), value (the code) and sample (the marker's sample number in the first LSL
// outlet's stream, counted from 0). Each row reaches the kernel in one write, as a data
// file's rows do, so a killed program keeps every row written.
//
// When the program ends, by exit() or the framework's endings, what is queued is written,
// each output's flush bounded in time.
//
// Threads: the main thread (the one that flips) only.
#include <string>

#include "platform/clock.h"

namespace Oculomata {

class Markers {
public:
  // What an LSL outlet's samples hold: the code (int32), or the label, else the code's
  // digits (string).
  enum LslSamples { LSL_INT32, LSL_STRING };

  // Attaches a marker to the next flip of any canvas: after the swap it goes out stamped
  // with that flip's onset (Canvas::lastFlipTime(), as the frame log records it, late or
  // not). Several markers may attach to one flip; they go out in the order attached.
  // Throws "MARKER ERROR" for a code outside 0 to 255 while a serial or parallel port is open.
  static void onFlip(int code, const std::string& label = "");
  // Sends a marker now, stamped with now.
  static void send(int code, const std::string& label = "");
  // Sends a marker now, stamped with at (a key event's own time, say): the events file and
  // LSL carry that stamp; a trigger port can only send it now.
  static void send(int code, const std::string& label, Clock at);

  // Opens a serial trigger at path: raw, 8 data bits, no parity, no echo, no modem control,
  // at baud. Each marker writes its code as one byte; when pulseMs > 0 a 0 follows pulseMs
  // later (a marker that comes sooner is written at once, and its own 0 follows it).
  // Throws "MARKER ERROR" naming the device and the cause when it cannot be opened (missing,
  // not a serial port, a baud it refuses); nothing stays open then.
  static void openSerial(const std::string& path, int baud = 115200, double pulseMs = 0);
  // Opens a parallel port through Linux's ppdev (/dev/parport0 ...): the code on the data
  // lines, back to 0 pulseMs later when pulseMs > 0. Throws "MARKER ERROR" as openSerial.
  static void openParallel(const std::string& path, double pulseMs = 0);
  // Opens a Lab Streaming Layer outlet (protocol 1.10): one channel, irregular rate, each
  // marker a sample stamped with its onset on LSL's clock. Its info carries the framework's
  // name and version, the program, the participant and the session. sourceId defaults to
  // "oculomata-<name>". Throws "MARKER ERROR" for a name, type or source id that is empty
  // or holds quotes or control characters, or when its sockets cannot be opened.
  static void openLsl(const std::string& name, const std::string& type = "Markers",
                      const std::string& sourceId = "", LslSamples samples = LSL_INT32);

  // Writes what is queued (each output bounded to about a second), then closes every output.
  static void close();
  // Waits, at most timeoutMs, until every output has written what was queued; false when
  // some is still waiting.
  static bool flush(double timeoutMs = 1000);
  // Markers dropped on full queues, and writes that failed, since the program started.
  static long dropped();
  static long failed();
  // Outputs open now (the events file not counted).
  static int outputs();
  // Markers attached to the next flip and not yet sent.
  static int pending();
};

}  // namespace Oculomata
