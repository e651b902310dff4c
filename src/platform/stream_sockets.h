#pragma once
// Private to the library: not installed, not part of <oculomata.h>.
// The sockets of a streaming outlet, for one thread that polls them all: UDP sockets (a
// discovery responder on a fixed port that joins multicast groups and takes broadcasts, and
// a service socket), a TCP listener and its connections. IPv4. Sends never block: bytes a
// connection cannot take yet wait in its own buffer, bounded; a connection past the bound
// is closed. wake() may be called from any thread; everything else from the polling thread
// (or before it starts).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Oculomata {

class APIStreamSockets {
public:
  // Something wait() found.
  struct Event {
    enum Kind { NONE, DATAGRAM, ACCEPTED, RECEIVED, CLOSED, WOKEN } kind = NONE;
    // The UDP socket (DATAGRAM) or the connection (the others).
    int handle = -1;
    // The datagram or the bytes received.
    std::string data;
    // Where a datagram came from: IPv4 address (network order) and port.
    uint32_t fromAddress = 0;
    int fromPort = 0;
  };

  APIStreamSockets();
  ~APIStreamSockets();
  APIStreamSockets(const APIStreamSockets&) = delete;
  APIStreamSockets& operator=(const APIStreamSockets&) = delete;

  // A UDP socket bound to port on every address (shared with other sockets on that port),
  // taking broadcasts and joining groups (dotted IPv4) on every multicast interface; its
  // handle, or -1 with the reason.
  int openUdp(int port, const std::vector<std::string>& groups, std::string& reason);
  // A TCP listener on port, every address; false with the reason.
  bool listen(int port, std::string& reason);
  // Waits up to timeoutMs for one event (NONE when none came).
  Event wait(int timeoutMs);
  // Sends a datagram from socket handle to address:port.
  void sendTo(int handle, uint32_t address, int port, const std::string& bytes);
  // Queues bytes on a connection; false when it is gone or its buffer is past the bound.
  bool send(int connection, const char* data, size_t n);
  // Closes a connection once its buffered bytes are out (at once when now).
  void close(int connection, bool now = false);
  // Makes a wait() on the polling thread return WOKEN.
  void wake();
  // The connections open now.
  std::vector<int> connections() const;
  // The bytes a connection may hold unsent.
  static constexpr size_t kBacklog = 1 << 20;

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace Oculomata
