// The serial and parallel trigger outputs: the code as a byte, back to 0 after the pulse.
#include "markers/device_outputs.h"

#include "platform/marker_devices.h"

namespace Oculomata {

namespace {
// How long a serial write may wait for room in the port's buffer.
constexpr int kWriteTimeoutMs = 100;

// Gives the serial port the same two-argument write as ParallelWriter, so PulsedOutput can drive
// either; the timeout is fixed here.
struct SerialWriter {
  APISerialPort port;
  bool write(unsigned char b, std::string& reason) { return port.write(b, kWriteTimeoutMs, reason); }
};
struct ParallelWriter {
  APIParallelPort port;
  bool write(unsigned char b, std::string& reason) { return port.write(b, reason); }
};

// Writes a marker's code and remembers when to return to 0. It does not wait: the caller asks due
// for the time and calls runDue, or finish at the end.
template <class Writer>
class PulsedOutput : public MarkerOutput {
public:
  PulsedOutput(std::string name, double pulseMs) : name_(std::move(name)), pulseMs_(pulseMs) {}
  Writer writer;

  std::string name() const override { return name_; }
  bool byteCodes() const override { return true; }
  bool write(const Marker& m, std::string& reason) override {
    // A new code replaces the previous one, so the return to 0 still pending for that one is
    // dropped.
    high_ = false;
    if (!writer.write(static_cast<unsigned char>(m.code), reason)) return false;
    // Code 0 needs no return, and a pulse of 0 or less schedules none.
    if (pulseMs_ > 0 && m.code != 0) {
      high_ = true;
      resetAt_ = Clock() + Clock::fromMilliseconds(pulseMs_);
    }
    return true;
  }
  // when is set only if the result is true.
  bool due(Clock& when) const override {
    if (high_) when = resetAt_;
    return high_;
  }
  bool runDue(std::string& reason) override {
    // Cleared before the write, so a failed reset is reported once and not tried again.
    high_ = false;
    return writer.write(0, reason);
  }
  void finish() override {
    std::string reason;
    if (high_) runDue(reason);
  }

private:
  std::string name_;
  double pulseMs_;
  bool high_ = false;
  Clock resetAt_{0};
};
}  // namespace

std::unique_ptr<MarkerOutput> openSerialOutput(const std::string& path, int baud, double pulseMs, std::string& reason) {
  auto out = std::make_unique<PulsedOutput<SerialWriter>>("serial port " + path, pulseMs);
  // On failure the early return destroys out, and the port object with it.
  if (!out->writer.port.open(path, baud, reason)) return nullptr;
  return out;
}

std::unique_ptr<MarkerOutput> openParallelOutput(const std::string& path, double pulseMs, std::string& reason) {
  auto out = std::make_unique<PulsedOutput<ParallelWriter>>("parallel port " + path, pulseMs);
  if (!out->writer.port.open(path, reason)) return nullptr;
  // The lines start low.
  if (!out->writer.port.write(0, reason)) return nullptr;
  return out;
}

}  // namespace Oculomata
