#pragma once
// Private to the library: not installed, not part of <oculomata.h>.
// What an LSL outlet says on the wire (protocol 1.10, as liblsl 1.16 speaks it): its info
// as XML, the answers to discovery queries and time probes, the stream-feed handshake with
// its two test-pattern samples, and the samples of one int32 or string channel,
// little-endian. No sockets: lsl_outlet.cpp moves the bytes.
#include <string>
#include <vector>

namespace Oculomata {
namespace LslProtocol {

constexpr int kMulticastPort = 16571;
constexpr int kBasePort = 16572;
constexpr int kPortRange = 32;
// The IPv4 groups discovery queries go to (link and site scope).
std::vector<std::string> multicastGroups();

// What the stream's info says.
struct Info {
  std::string name, type, sourceId, uid, hostname;
  bool strings = false;
  double createdAt = 0;
  int dataPort = 0, servicePort = 0;
  // For the full info's description.
  std::string software, version, program, participant;
  int session = 1;
};

// The info as liblsl writes it: the short one (empty description) or the full one.
std::string infoXml(const Info& info, bool full);
// Whether an XPath predicate of a query (terms key='value' joined by "and", as resolvers
// send them) holds for the info.
bool matches(const std::string& query, const Info& info);

// A sample stamped with timestamp (seconds, LSL's clock).
std::string intSample(double timestamp, int value);
std::string stringSample(double timestamp, const std::string& value);

// The reply to a datagram (empty for none), and the port it goes to (port comes in as the
// datagram's source port): a discovery query matching the info, or a time probe, answered
// with its arrival and now() as the outlet's clock.
std::string answerDatagram(const std::string& datagram, const Info& info, const std::string& shortInfo,
                           double arrived, double (*now)(), int& port);

// What a TCP request comes to.
struct Answer {
  // The request is whole (else more bytes are needed).
  bool complete = false;
  // The bytes to send.
  std::string reply;
  // The connection stays open and takes the samples from now on.
  bool feed = false;
};
// Answers the bytes a connection sent so far.
Answer answerRequest(const std::string& received, const Info& info, const std::string& shortInfo,
                     const std::string& fullInfo);

}  // namespace LslProtocol
}  // namespace Oculomata
