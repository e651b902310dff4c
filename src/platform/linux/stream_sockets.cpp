// The Linux sockets of a streaming outlet: poll over UDP sockets, a TCP listener and its
// connections, with an eventfd to wake the polling thread.
#include "platform/stream_sockets.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <map>

namespace Oculomata {

namespace {
// Polls a wake descriptor, UDP sockets, a TCP listener and its connections together, and hands
// back at most one event per wait. wait rebuilds its poll list from the sockets held, so whatever
// was opened or dropped since takes effect at the next call. send writes what the socket takes at
// once and leaves the rest in out, which later waits write on. A connection's descriptor is its
// handle, valid while it is in the map. Nothing here locks: the maps and lists need one thread at
// a time, while wake only writes to the eventfd.
struct Connection {
  std::string out;  // bytes not yet taken by the socket
  // Set by a close that still has bytes to deliver: send then refuses more, and wait drops the
  // connection once out is empty.
  bool closing = false;
};
}  // namespace

struct APIStreamSockets::Impl {
  int wakeFd = -1;
  int listener = -1;
  std::vector<int> udp;
  std::map<int, Connection> connections;
  std::vector<pollfd> fds;

  // Ends every reference and iterator to the connection, so callers must not touch them
  // afterwards.
  void drop(int fd) {
    ::close(fd);
    connections.erase(fd);
  }
  // Writes what a connection holds; false when it failed.
  bool flushOut(int fd, Connection& c) {
    while (!c.out.empty()) {
      // MSG_NOSIGNAL turns a write to a closed peer into an EPIPE error; otherwise SIGPIPE could
      // end the program.
      const ssize_t n = ::send(fd, c.out.data(), c.out.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n > 0) {
        // A partial send keeps the tail: of 1000 bytes with 600 taken, 400 stay for the next
        // round.
        c.out.erase(0, static_cast<size_t>(n));
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        // A full socket buffer is no failure; what is left waits for POLLOUT.
        return true;
      } else {
        return false;
      }
    }
    return true;
  }
};

APIStreamSockets::APIStreamSockets() : impl_(new Impl) {
  impl_->wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}

APIStreamSockets::~APIStreamSockets() {
  // Bytes still waiting in out are discarded here, even for a connection that was closing.
  for (auto& c : impl_->connections) ::close(c.first);
  for (int fd : impl_->udp) ::close(fd);
  if (impl_->listener >= 0) ::close(impl_->listener);
  if (impl_->wakeFd >= 0) ::close(impl_->wakeFd);
}

int APIStreamSockets::openUdp(int port, const std::vector<std::string>& groups, std::string& reason) {
  const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    reason = std::string("cannot make a UDP socket: ") + std::strerror(errno);
    return -1;
  }
  const int one = 1;
  // Lets several sockets on this machine share the port, provided each sets the option.
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  // Without this, the system refuses sends to a broadcast address.
  setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &one, sizeof one);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_ANY);
  a.sin_port = htons(static_cast<uint16_t>(port));
  if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    reason = "cannot take UDP port " + std::to_string(port) + ": " + std::strerror(errno);
    ::close(fd);
    return -1;
  }
  if (!groups.empty()) {
    // Every interface that takes multicast, loopback among them.
    std::vector<int> interfaces;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) == 0) {
      for (ifaddrs* i = list; i; i = i->ifa_next)
        if (i->ifa_addr && i->ifa_addr->sa_family == AF_INET && (i->ifa_flags & IFF_UP) && (i->ifa_flags & IFF_MULTICAST)) {
          const int index = static_cast<int>(if_nametoindex(i->ifa_name));
          bool seen = false;
          // getifaddrs lists an entry per address, so an interface with two IPv4 addresses comes
          // up twice but must be joined once.
          for (int k : interfaces) seen = seen || k == index;
          if (index > 0 && !seen) interfaces.push_back(index);
        }
      freeifaddrs(list);
    }
    for (const std::string& g : groups)
      for (int index : interfaces) {
        ip_mreqn m{};
        inet_pton(AF_INET, g.c_str(), &m.imr_multiaddr);
        m.imr_ifindex = index;
        setsockopt(fd, IPPROTO_IP, IP_ADD_MEMBERSHIP, &m, sizeof m);  // best effort, as a resolver's waves are
      }
  }
  impl_->udp.push_back(fd);
  return fd;
}

bool APIStreamSockets::listen(int port, std::string& reason) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    reason = std::string("cannot make a TCP socket: ") + std::strerror(errno);
    return false;
  }
  const int one = 1;
  // Lets a restarted program take the port while old connections linger in TIME_WAIT.
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_ANY);
  a.sin_port = htons(static_cast<uint16_t>(port));
  if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 16) != 0) {
    reason = "cannot take TCP port " + std::to_string(port) + ": " + std::strerror(errno);
    ::close(fd);
    return false;
  }
  impl_->listener = fd;
  return true;
}

APIStreamSockets::Event APIStreamSockets::wait(int timeoutMs) {
  Impl& m = *impl_;
  Event e;
  m.fds.clear();
  // First in the list, so a wake is reported ahead of any socket that is ready at the same time.
  m.fds.push_back({m.wakeFd, POLLIN, 0});
  if (m.listener >= 0) m.fds.push_back({m.listener, POLLIN, 0});
  for (int fd : m.udp) m.fds.push_back({fd, POLLIN, 0});
  // POLLOUT is asked for only while bytes wait; an idle connection is nearly always writable and
  // would make poll return at once, over and over.
  for (auto& c : m.connections)
    m.fds.push_back({c.first, static_cast<short>(POLLIN | (c.second.out.empty() ? 0 : POLLOUT)), 0});
  const int ready = poll(m.fds.data(), m.fds.size(), timeoutMs);
  // A timeout and a failed or interrupted poll both give the event as it was constructed.
  if (ready <= 0) return e;
  // The first ready descriptor that yields an event ends the call. The others are not lost: poll
  // reports them again next time while they stay ready.
  for (const pollfd& p : m.fds) {
    if (!p.revents) continue;
    if (p.fd == m.wakeFd) {
      uint64_t n;
      // Reading resets the counter, so three wakes before this point give a single WOKEN.
      if (read(m.wakeFd, &n, sizeof n) < 0) {
      }
      e.kind = Event::WOKEN;
      return e;
    }
    if (p.fd == m.listener) {
      const int c = accept4(m.listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
      // The peer may have gone before the accept; the remaining descriptors still get their turn.
      if (c < 0) continue;
      const int one = 1;
      // Small sends go out at once instead of being held back to be merged.
      setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      m.connections[c];
      e.kind = Event::ACCEPTED;
      e.handle = c;
      return e;
    }
    bool isUdp = false;
    for (int fd : m.udp) isUdp = isUdp || fd == p.fd;
    if (isUdp) {
      // Larger than the biggest IPv4 UDP payload, 65507 bytes, so no datagram is cut short.
      char buf[65536];
      sockaddr_in from{};
      socklen_t len = sizeof from;
      const ssize_t n = recvfrom(p.fd, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &len);
      if (n < 0) continue;
      e.kind = Event::DATAGRAM;
      e.handle = p.fd;
      e.data.assign(buf, static_cast<size_t>(n));
      // The address stays in network byte order while the port is turned to host order, the same
      // forms sendTo takes for a reply.
      e.fromAddress = from.sin_addr.s_addr;
      e.fromPort = ntohs(from.sin_port);
      return e;
    }
    auto it = m.connections.find(p.fd);
    if (it == m.connections.end()) continue;
    if (p.revents & POLLOUT) {
      if (!m.flushOut(p.fd, it->second)) {
        // The event is filled from p, a poll entry, which outlives the dropped connection.
        m.drop(p.fd);
        e.kind = Event::CLOSED;
        e.handle = p.fd;
        return e;
      }
      if (it->second.closing && it->second.out.empty()) {
        m.drop(p.fd);
        e.kind = Event::CLOSED;
        e.handle = p.fd;
        return e;
      }
    }
    // Hang-ups and errors go through recv as well, so data that arrived before the end is
    // delivered first.
    if (p.revents & (POLLIN | POLLHUP | POLLERR)) {
      char buf[4096];
      const ssize_t n = recv(p.fd, buf, sizeof buf, MSG_DONTWAIT);
      if (n > 0) {
        e.kind = Event::RECEIVED;
        e.handle = p.fd;
        e.data.assign(buf, static_cast<size_t>(n));
        return e;
      }
      // 0 is the peer's orderly end. EAGAIN and EINTR leave the connection for a later wait.
      if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
        m.drop(p.fd);
        e.kind = Event::CLOSED;
        e.handle = p.fd;
        return e;
      }
    }
  }
  return e;
}

void APIStreamSockets::sendTo(int handle, uint32_t address, int port, const std::string& bytes) {
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = address;
  to.sin_port = htons(static_cast<uint16_t>(port));
  // The result is ignored: a datagram the system will not take now is simply lost.
  sendto(handle, bytes.data(), bytes.size(), MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&to), sizeof to);
}

bool APIStreamSockets::send(int connection, const char* data, size_t n) {
  auto it = impl_->connections.find(connection);
  if (it == impl_->connections.end() || it->second.closing) return false;
  Connection& c = it->second;
  // Bounds the memory a slow reader can hold. The limit counts waiting and new bytes together,
  // before any sending, and going over it drops the whole connection, not just this message.
  if (c.out.size() + n > kBacklog) {
    impl_->drop(connection);
    return false;
  }
  // Queued behind earlier bytes before flushing, so the stream keeps its order.
  c.out.append(data, n);
  if (!impl_->flushOut(connection, c)) {
    impl_->drop(connection);
    return false;
  }
  return true;
}

void APIStreamSockets::close(int connection, bool now) {
  auto it = impl_->connections.find(connection);
  if (it == impl_->connections.end()) return;
  // With now, waiting bytes are thrown away; otherwise the connection stays in the map until wait
  // has written them.
  if (now || it->second.out.empty()) {
    impl_->drop(connection);
  } else {
    it->second.closing = true;
  }
}

void APIStreamSockets::wake() {
  const uint64_t one = 1;
  // A full counter refuses the write, but then a wake is already pending.
  if (write(impl_->wakeFd, &one, sizeof one) < 0) {
  }
}

std::vector<int> APIStreamSockets::connections() const {
  std::vector<int> c;
  // Connections still draining after a close are listed too.
  for (const auto& kv : impl_->connections) c.push_back(kv.first);
  return c;
}

}  // namespace Oculomata
