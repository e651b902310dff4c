#pragma once
// The suite's own LSL receiver, written from the protocol's facts (liblsl 1.16, protocol
// 1.10): discovery queries by multicast, broadcast and to the machine, the full info, the
// stream feed with its test patterns, time probes. Test code only; run it inside netns-run.
#include <cstdint>
#include <string>
#include <vector>

namespace LslTest {

// Why the process is not in a network namespace with loopback alone, or "" when it is.
std::string outsideLoopbackNamespace();

// A stream that answered a query: its short info and the address the answer came from.
struct Stream {
  std::string xml;
  uint32_t address = 0;  // network order
  std::string field(const std::string& tag) const;
  int port(const char* tag) const;
};

// Queries (the XPath predicate) for about seconds; the streams that answered, one per uid.
std::vector<Stream> resolve(const std::string& predicate, double seconds);
// The full info (LSL:fullinfo), or "".
std::string fullInfo(const Stream& s);

// A sample read from a feed.
struct Sample {
  double timestamp = 0;
  int value = 0;
  std::string text;
};

class Inlet {
public:
  ~Inlet();
  // Asks for the feed, checks the reply's header and both test patterns; false with why.
  bool open(const Stream& s, std::string& why);
  // The next sample within timeoutSeconds; false at the stream's end (ended()) or the time.
  bool read(Sample& out, double timeoutSeconds);
  bool ended() const { return ended_; }

private:
  bool need(size_t n, double until);
  bool readSample(Sample& out, double until);
  int fd_ = -1;
  bool strings_ = false, ended_ = false;
  std::string buffer_;
};

// One time probe to the stream's service port: t0 and t3 on the receiver's clock, t1 and t2
// the outlet's; false when no reply (or a reply to another wave) came within a second.
bool probeTime(const Stream& s, int wave, double& t0, double& t1, double& t2, double& t3);

}  // namespace LslTest
