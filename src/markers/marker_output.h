#pragma once
// Private to the library: not installed, not part of <oculomata.h>.
// One output of the markers and the sender thread that writes it: a bounded queue the main
// thread pushes to without waiting on the output, and a thread that takes the markers in
// order, writes them and runs the output's timed steps (a pulse's end).
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "experiment/data_file.h"
#include "platform/clock.h"

namespace Oculomata {

// A marker as it goes out.
struct Marker {
  int code = 0;
  std::string label;
  Clock onset{0};
  // The seconds its flip held the frame (0 for one sent at once).
  double duration = 0;
  // Its sample number in an LSL stream, or -1.
  long long sample = -1;
  // The data file whose events file takes it (the events output only).
  std::shared_ptr<DataFile::State> file;
};

class MarkerOutput {
public:
  virtual ~MarkerOutput() {}
  // How the output is named in messages ("serial port /dev/ttyUSB0").
  virtual std::string name() const = 0;
  // Whether codes must fit a byte.
  virtual bool byteCodes() const { return false; }
  // Whether the output numbers the markers it takes (an LSL outlet: their sample numbers).
  virtual bool numbers() const { return false; }
  // On the main thread, as the marker is queued: numbers it, when it has no number yet.
  virtual void number(Marker&) {}
  // On the sender thread: writes the marker; false with the reason.
  virtual bool write(const Marker& m, std::string& reason) = 0;
  // On the sender thread: whether a timed step is pending, and when.
  virtual bool due(Clock&) const { return false; }
  // On the sender thread: runs the step due; false with the reason.
  virtual bool runDue(std::string&) { return true; }
  // On the sender thread, each time the queue has been written out.
  virtual void idle() {}
  // On the sender thread, when the queue is empty and the sender stops: the last steps.
  virtual void finish() {}
};

class MarkerSender {
public:
  // Starts the thread that writes output, with room for capacity markers.
  MarkerSender(std::unique_ptr<MarkerOutput> output, size_t capacity);
  // Stops the thread (as stop(1000)). One whose thread did not end must not be destroyed:
  // its owner leaves it to the process's end.
  ~MarkerSender();
  MarkerSender(const MarkerSender&) = delete;
  MarkerSender& operator=(const MarkerSender&) = delete;

  // Queues a copy of m (numbered by the output); false, counted, when the queue is full.
  bool push(Marker& m);
  // Waits at most timeoutMs for the queue to be written; false when it was not.
  bool flush(double timeoutMs);
  // Stops: the thread writes what is queued within timeoutMs, runs the output's last steps
  // and ends. Joins it when it ended in time (true); else it is left to end with the process.
  bool stop(double timeoutMs);

  MarkerOutput& output() { return *output_; }
  long dropped() const;
  long failed() const;

private:
  void run();

  std::unique_ptr<MarkerOutput> output_;
  mutable std::mutex lock_;
  std::condition_variable wake_, idle_;
  std::vector<Marker> ring_;
  size_t head_ = 0, count_ = 0;
  bool busy_ = false, stopping_ = false, ended_ = false;
  // The output's timed step, read by the sender thread after each step it runs.
  bool timed_ = false;
  // Markers were written since the output last heard the queue was empty.
  bool needIdle_ = false;
  Clock dueAt_{0};
  long dropped_ = 0, failed_ = 0;
  bool said_ = false;  // a failure was said on standard error
  std::thread thread_;
};

namespace MarkerRecord {
// Sets key to value in the record of every open data file (any thread).
void note(const std::string& key, const std::string& value);
// Counts a write that failed and says why on standard error, once per output.
void failure(const std::string& output, const std::string& reason, bool say);
}  // namespace MarkerRecord

}  // namespace Oculomata

namespace Oculomata {
namespace MarkerOutputs {
// Adds an output with room for capacity queued markers (main thread); the openings use it,
// and tests add outputs of their own.
void add(std::unique_ptr<MarkerOutput> output, size_t capacity);
// The queue length of the device outputs and of the events files.
constexpr size_t kQueueLength = 1024;
}  // namespace MarkerOutputs
}  // namespace Oculomata
