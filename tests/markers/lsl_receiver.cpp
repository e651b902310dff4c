/*
 * Plays the receiving side of LSL over plain sockets, so the tests can judge an outlet from
 * outside. resolve() sends a UDP query and turns the replies into Stream values, whose XML gives
 * the ports that fullInfo(), Inlet::open() and probeTime() then use. An Inlet gathers TCP bytes in
 * buffer_, and readSample() takes whole samples off its front. open() must succeed before read(),
 * because it picks the sample format and consumes the reply header and the test patterns. Waits
 * inside an Inlet run to absolute deadlines on the monotonic clock.
 */
#include "lsl_receiver.h"

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

namespace LslTest {

namespace {
double now() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec + ts.tv_nsec / 1e9;
}

// The address is stored as given, so it must already be in network order; the port is a plain
// number and is converted here.
sockaddr_in address(uint32_t a, int port) {
  sockaddr_in s{};
  s.sin_family = AF_INET;
  s.sin_addr.s_addr = a;
  s.sin_port = htons(static_cast<uint16_t>(port));
  return s;
}

uint32_t dotted(const char* text) {
  in_addr a{};
  inet_pton(AF_INET, text, &a);
  return a.s_addr;
}

int connectTo(uint32_t a, int port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in s = address(a, port);
  // On success the caller owns the descriptor and must close it; on -1 nothing is left open.
  if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&s), sizeof s) != 0) {
    if (fd >= 0) close(fd);
    return -1;
  }
  return fd;
}

bool sendAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    // send() may take only part of the text, hence the loop. MSG_NOSIGNAL turns a connection
    // closed by the peer into an error here instead of a SIGPIPE that would end the test program.
    const ssize_t n = send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

double littleDouble(const std::string& b, size_t at) {
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<size_t>(i)]);
  double d;
  std::memcpy(&d, &v, 8);
  return d;
}

// Builds the number from the highest byte down: 05 00 01 00 gives 65541. The caller must have
// secured the bytes with need() first.
uint64_t littleInt(const std::string& b, size_t at, int bytes) {
  uint64_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<size_t>(i)]);
  return v;
}
}  // namespace

std::string outsideLoopbackNamespace() {
  struct if_nameindex* list = if_nameindex();
  if (!list) return "cannot list the network interfaces";
  std::string others;
  // The list ends with an entry whose index is 0.
  for (struct if_nameindex* i = list; i->if_index; ++i)
    if (std::strcmp(i->if_name, "lo") != 0) others += std::string(" ") + i->if_name;
  if_freenameindex(list);
  return others.empty() ? "" : "interfaces besides lo:" + others + " (run through netns-run)";
}

// Takes the first element with this tag at any depth. An absent, unclosed or empty element gives
// "" alike. In "<uid>ab</uid>" a is 0 and b is 7, so two characters are taken from position 5.
std::string Stream::field(const std::string& tag) const {
  const std::string open = "<" + tag + ">", close = "</" + tag + ">";
  const size_t a = xml.find(open);
  if (a == std::string::npos) return "";
  const size_t b = xml.find(close, a);
  return b == std::string::npos ? "" : xml.substr(a + open.size(), b - a - open.size());
}

// A missing tag gives port 0.
int Stream::port(const char* tag) const { return std::atoi(field(tag).c_str()); }

std::vector<Stream> resolve(const std::string& predicate, double seconds) {
  std::vector<Stream> found;
  const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return found;
  const int one = 1;
  // Without this option the kernel refuses to send to the broadcast address.
  setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &one, sizeof one);
  sockaddr_in any = address(htonl(INADDR_ANY), 0);
  bind(fd, reinterpret_cast<sockaddr*>(&any), sizeof any);
  sockaddr_in mine{};
  socklen_t len = sizeof mine;
  // Port 0 let the kernel choose; the chosen port is read back because the query must tell outlets
  // where to reply.
  getsockname(fd, reinterpret_cast<sockaddr*>(&mine), &len);
  const std::string id = std::to_string(std::hash<std::string>()(predicate));
  const std::string query = "LSL:shortinfo\r\n" + predicate + "\r\n" + std::to_string(ntohs(mine.sin_port)) + " " + id + "\r\n";
  const char* targets[] = {"127.0.0.1", "255.255.255.255", "224.0.0.1", "224.0.0.183", "239.255.172.215"};
  const double until = now() + seconds;
  // Zero lies in the past, so the first wave goes out at once. Later waves repeat the query, since
  // a datagram may be lost.
  double nextWave = 0;
  // Runs for the whole time even after an answer, so that a second matching stream is found too.
  while (now() < until) {
    if (now() >= nextWave) {
      for (const char* t : targets) {
        sockaddr_in to = address(dotted(t), 16571);
        sendto(fd, query.data(), query.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
      }
      nextWave = now() + 0.5;
    }
    pollfd p{fd, POLLIN, 0};
    // The short wait brings the loop back to check for the next wave and the end.
    if (poll(&p, 1, 50) <= 0) continue;
    char buf[65536];
    sockaddr_in from{};
    socklen_t fl = sizeof from;
    const ssize_t n = recvfrom(fd, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &fl);
    if (n <= 0) continue;
    const std::string reply(buf, static_cast<size_t>(n));
    const size_t nl = reply.find("\r\n");
    // An answer starts with the query's id on a line of its own; anything else belongs to another
    // query.
    if (nl == std::string::npos || reply.substr(0, nl) != id) continue;
    Stream s;
    s.xml = reply.substr(nl + 2);
    // An outlet that leaves its address empty is reached at the address its reply came from.
    s.address = s.field("v4address").empty() ? from.sin_addr.s_addr : dotted(s.field("v4address").c_str());
    bool seen = false;
    // One outlet may answer several targets and waves, so repeats are dropped by uid.
    for (const Stream& f : found) seen = seen || f.field("uid") == s.field("uid");
    if (!seen) found.push_back(s);
  }
  close(fd);
  return found;
}

std::string fullInfo(const Stream& s) {
  const int fd = connectTo(s.address, s.port("v4data_port"));
  if (fd < 0) return "";
  std::string text;
  if (sendAll(fd, "LSL:fullinfo\r\n")) {
    char buf[4096];
    // The reply's end is the peer closing the connection, so reading goes on until recv() returns
    // 0 or fails.
    ssize_t n;
    while ((n = recv(fd, buf, sizeof buf, 0)) > 0) text.append(buf, static_cast<size_t>(n));
  }
  close(fd);
  return text;
}

Inlet::~Inlet() {
  if (fd_ >= 0) close(fd_);
}

// Only fills buffer_ and consumes nothing, so bytes that came before a timeout serve the next
// call. Bytes already buffered count even when the deadline has passed.
bool Inlet::need(size_t n, double until) {
  while (buffer_.size() < n) {
    const double left = until - now();
    if (left <= 0) return false;
    pollfd p{fd_, POLLIN, 0};
    // Rounded up: with 0.4 ms left, a wait of 0 would spin until the deadline.
    if (poll(&p, 1, static_cast<int>(left * 1000) + 1) <= 0) continue;
    char buf[4096];
    const ssize_t k = recv(fd_, buf, sizeof buf, 0);
    // A closed or failed connection sets ended_; a timeout does not, and that is how callers tell
    // the two apart.
    if (k <= 0) {
      ended_ = true;
      return false;
    }
    buffer_.append(buf, static_cast<size_t>(k));
  }
  return true;
}

// Nothing is erased until the whole sample is there, so a call that times out halfway can be
// repeated and starts again at the tag.
bool Inlet::readSample(Sample& out, double until) {
  // Tag 2: an 8-byte timestamp follows; tag 1: the previous one.
  if (!need(1, until)) return false;
  size_t at = 1;
  const int tag = static_cast<unsigned char>(buffer_[0]);
  if (tag == 2) {
    if (!need(9, until)) return false;
    out.timestamp = littleDouble(buffer_, 1);
    at = 9;
  } else if (tag != 1) {
    ended_ = true;  // not a sample: the stream is broken
    return false;
  }
  if (strings_) {
    // A string is a byte giving the width of its length, the length, then the text. After a
    // timestamp, "after" has its width at 9, its length at 10 and its text from 11, so 16 bytes
    // are erased.
    if (!need(at + 1, until)) return false;
    const int width = static_cast<unsigned char>(buffer_[at]);
    if (!need(at + 1 + static_cast<size_t>(width), until)) return false;
    const size_t length = static_cast<size_t>(littleInt(buffer_, at + 1, width));
    const size_t start = at + 1 + static_cast<size_t>(width);
    if (!need(start + length, until)) return false;
    out.text = buffer_.substr(start, length);
    buffer_.erase(0, start + length);
  } else {
    if (!need(at + 4, until)) return false;
    // The cast brings back the sign of a negative value.
    out.value = static_cast<int32_t>(littleInt(buffer_, at, 4));
    buffer_.erase(0, at + 4);
  }
  return true;
}

// Meant for one call per Inlet, as buffer_ and ended_ are not reset. After a failure the
// descriptor stays in fd_ for the destructor to close.
bool Inlet::open(const Stream& s, std::string& why) {
  strings_ = s.field("channel_format") == "string";
  fd_ = connectTo(s.address, s.port("v4data_port"));
  if (fd_ < 0) {
    why = "cannot connect";
    return false;
  }
  const std::string request = "LSL:streamfeed/110 " + s.field("uid") +
                              "\r\nNative-Byte-Order: 1234\r\nEndian-Performance: 0\r\nHas-IEEE754-Floats: 1\r\n"
                              "Supports-Subnormals: 0\r\nValue-Size: " + std::string(strings_ ? "32" : "4") +
                              "\r\nData-Protocol-Version: 110\r\nMax-Buffer-Length: 360\r\nMax-Chunk-Length: 0\r\n"
                              "Hostname: test\r\nSource-Id: " + s.field("source_id") + "\r\nSession-Id: default\r\n\r\n";
  if (!sendAll(fd_, request)) {
    why = "cannot send the request";
    return false;
  }
  // One deadline covers the header and both test patterns.
  const double until = now() + 5;
  size_t end;
  // Asking for one byte more than is buffered waits for any new data. Samples that arrive along
  // with the header stay in buffer_.
  while ((end = buffer_.find("\r\n\r\n")) == std::string::npos)
    if (!need(buffer_.size() + 1, until)) {
      why = "no reply header";
      return false;
    }
  // Keeps the line end of the last header line, so the searches below, which want one on both
  // sides, can match that line too.
  const std::string header = buffer_.substr(0, end + 2);
  buffer_.erase(0, end + 4);
  // The 15 characters include the carriage return, so a longer status text does not pass.
  if (header.compare(0, 15, "LSL/110 200 OK\r") != 0) {
    why = "status: " + header.substr(0, header.find('\r'));
    return false;
  }
  if (header.find("\r\nUID: " + s.field("uid") + "\r\n") == std::string::npos ||
      header.find("\r\nData-Protocol-Version: 110\r\n") == std::string::npos ||
      header.find("\r\nByte-Order: 1234\r\n") == std::string::npos) {
    why = "header: " + header;
    return false;
  }
  // The numeric patterns are 65541 and then 65539; a string feed carries "10" both times.
  for (int offset : {4, 2}) {
    Sample t;
    if (!readSample(t, until)) {
      why = "no test pattern";
      return false;
    }
    const bool right = t.timestamp == 123456.789 && (strings_ ? t.text == "10" : t.value == offset + 65537);
    if (!right) {
      why = "The received test-pattern samples are not the ones the protocol fixes";
      return false;
    }
  }
  return true;
}

bool Inlet::read(Sample& out, double timeoutSeconds) {
  // Once the stream has ended, later calls fail at once without touching the socket.
  if (ended_) return false;
  return readSample(out, now() + timeoutSeconds);
}

bool probeTime(const Stream& s, int wave, double& t0, double& t1, double& t2, double& t3) {
  const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  char text[128];
  t0 = now();
  // Sixteen digits may not give back exactly the same double, so the echoed t0 is compared within
  // a microsecond below.
  std::snprintf(text, sizeof text, "LSL:timedata\r\n%d %.16g\r\n", wave, t0);
  sockaddr_in to = address(s.address, s.port("v4service_port"));
  sendto(fd, text, std::strlen(text), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
  pollfd p{fd, POLLIN, 0};
  bool ok = false;
  if (poll(&p, 1, 1000) > 0) {
    char buf[512];
    // One byte is kept free for the terminating zero that sscanf needs.
    const ssize_t n = recv(fd, buf, sizeof buf - 1, 0);
    t3 = now();
    if (n > 0) {
      buf[n] = 0;
      int w = -1;
      double r0 = 0;
      ok = buf[0] == ' ' && std::sscanf(buf, " %d %lf %lf %lf", &w, &r0, &t1, &t2) == 4 && w == wave && r0 > t0 - 1e-6 && r0 < t0 + 1e-6;
    }
  }
  close(fd);
  return ok;
}

}  // namespace LslTest
