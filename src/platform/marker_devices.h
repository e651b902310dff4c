#pragma once
// Private to the library: not installed, not part of <oculomata.h>.
// The devices event markers go out on: a serial port opened raw, whose byte is the code, and
// a parallel port whose data lines carry it. Each call is bounded in time; a failure gives
// the system's reason. One object per device; the caller serialises calls on it.
#include <string>

#include "platform/clock.h"

namespace Oculomata {

class APISerialPort {
public:
  APISerialPort() {}
  ~APISerialPort() { close(); }
  APISerialPort(const APISerialPort&) = delete;
  APISerialPort& operator=(const APISerialPort&) = delete;

  // Opens path raw (8 data bits, no parity, no echo, no modem control) at baud bits per
  // second; false with the reason (the port is then closed again).
  bool open(const std::string& path, int baud, std::string& reason);
  // Writes one byte, waiting at most timeoutMs for room; false with the reason.
  bool write(unsigned char byte, int timeoutMs, std::string& reason);
  void close();
  bool isOpen() const { return fd_ >= 0; }

private:
  int fd_ = -1;
};

class APIParallelPort {
public:
  APIParallelPort() {}
  ~APIParallelPort() { close(); }
  APIParallelPort(const APIParallelPort&) = delete;
  APIParallelPort& operator=(const APIParallelPort&) = delete;

  // Opens the port's device and claims it; false with the reason (nothing kept open).
  bool open(const std::string& path, std::string& reason);
  // Sets the data lines to byte; false with the reason.
  bool write(unsigned char byte, std::string& reason);
  // Releases and closes the port.
  void close();
  bool isOpen() const { return fd_ >= 0; }

private:
  int fd_ = -1;
};

// A stamp of the framework's clock in seconds on the clock the Lab Streaming Layer stamps
// samples with (its local_clock()).
double streamClockSeconds(Clock t);

}  // namespace Oculomata

namespace Oculomata {
// The absolute path of the running program's file, or empty when the system cannot tell.
std::string executablePath();
}  // namespace Oculomata
