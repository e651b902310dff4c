// A Lab Streaming Layer outlet of one marker channel, speaking protocol 1.10: it answers
// discovery queries (multicast, broadcast and its service port), gives its short and full
// info, feeds samples to each inlet that asks from the moment it asks, and answers the
// time-correction probes. Its sockets poll on a thread of its own; the sender thread only
// hands it the samples.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <random>
#include <thread>
#include <unordered_map>

#include "markers/device_outputs.h"
#include "markers/lsl_protocol.h"
#include "platform/marker_devices.h"
#include "platform/row_file.h"
#include "platform/stream_sockets.h"
#include "process/arguments.h"
#include "process/build_info.h"

namespace Oculomata {

namespace {
// The outlet's clock: LSL's local_clock().
double lslNow() { return streamClockSeconds(Clock()); }

// Builds a random (version 4) UUID, the identity an inlet can quote in its feed request to get
// this very stream.
std::string randomUuid() {
  std::random_device device;
  // The clock's ticks are mixed in so that the seed still varies where random_device gives a fixed
  // sequence.
  std::mt19937_64 g((static_cast<uint64_t>(device()) << 32) ^ device() ^ Clock().ticks);
  unsigned char b[16];
  for (int i = 0; i < 16; i += 8) {
    const uint64_t v = g();
    std::memcpy(b + i, &v, 8);
  }
  // The high half of byte 6 becomes the version, 4 (0xff turns into 0x4f), and the top two bits of
  // byte 8 the variant, binary 10 (0xff turns into 0xbf).
  b[6] = static_cast<unsigned char>((b[6] & 0x0f) | 0x40);
  b[8] = static_cast<unsigned char>((b[8] & 0x3f) | 0x80);
  // 32 hex digits, 4 dashes and the terminating zero.
  char text[37];
  std::snprintf(text, sizeof text, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", b[0], b[1],
                b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
  return text;
}

// Three threads meet here. The main thread numbers markers, the sender thread encodes them into
// outbox_, and the polling thread in run() does the socket traffic and owns the client table. The
// info and its two XML texts are set before the polling thread starts and only read afterwards, so
// they need no lock.
class LslOutlet : public MarkerOutput {
public:
  ~LslOutlet() override { stop(); }

  bool open(const std::string& name, const std::string& type, const std::string& sourceId, bool strings,
            std::string& reason) {
    LslProtocol::Info& info = info_;
    info.name = name;
    info.type = type;
    info.sourceId = sourceId;
    info.strings = strings;
    info.uid = randomUuid();
    info.createdAt = lslNow();
    info.hostname = hostName();
    info.program = programName();
    info.participant = participant();
    info.session = session();
    info.software = "Oculomata";
    info.version = version();
    // The first port of the range where both the data and the service sockets can be had.
    std::string why;
    // Tries 16572 to 16603 until one number serves both UDP and TCP. When either is refused, the
    // set of sockets goes out of scope and the next port starts with a new one.
    for (int port = LslProtocol::kBasePort; port < LslProtocol::kBasePort + LslProtocol::kPortRange && !sockets_; ++port) {
      auto s = std::make_unique<APIStreamSockets>();
      const int service = s->openUdp(port, {}, why);
      if (service < 0 || !s->listen(port, why)) continue;
      service_ = service;
      info.dataPort = info.servicePort = port;
      sockets_ = std::move(s);
    }
    if (!sockets_) {
      reason = "no port of " + std::to_string(LslProtocol::kBasePort) + " to " +
               std::to_string(LslProtocol::kBasePort + LslProtocol::kPortRange - 1) + " is free (" + why + ")";
      return false;
    }
    discovery_ = sockets_->openUdp(LslProtocol::kMulticastPort, LslProtocol::multicastGroups(), why);
    if (discovery_ < 0) {
      reason = why;
      sockets_.reset();
      return false;
    }
    // Built after the port search, because both texts contain the chosen ports.
    shortInfo_ = LslProtocol::infoXml(info, false);
    fullInfo_ = LslProtocol::infoXml(info, true);
    // Started last, when all that run() reads is in place. On the failures above no thread exists,
    // and stop() in the destructor returns at once.
    thread_ = std::thread([this] { run(); });
    return true;
  }

  std::string name() const override { return "LSL outlet \"" + info_.name + "\""; }
  bool numbers() const override { return true; }
  void number(Marker& m) override {
    // The count goes up even if another outlet numbered the marker before, so it keeps step with
    // this outlet's own stream; only the first outlet's number is kept in the marker.
    const long long n = samples_++;
    if (m.sample < 0) m.sample = n;
  }
  bool write(const Marker& m, std::string&) override {
    // A string channel sends the label, or the code as text when there is none: code 7 without a
    // label goes out as "7".
    const std::string value = info_.strings ? (m.label.empty() ? std::to_string(m.code) : m.label) : std::string();
    std::string bytes = info_.strings ? LslProtocol::stringSample(streamClockSeconds(m.onset), value)
                                      : LslProtocol::intSample(streamClockSeconds(m.onset), m.code);
    {
      std::lock_guard<std::mutex> guard(lock_);
      outbox_ += bytes;
    }
    // Without this the sample could lie in outbox_ until the poll's 250 ms wait ran out.
    sockets_->wake();
    // True means handed over, not delivered: a failed send shows up only in run(), which drops
    // that client.
    return true;
  }
  void finish() override { stop(); }

private:
  struct Client {
    // The request bytes so far; TCP may deliver one request in several pieces.
    std::string in;
    bool feeding = false;
  };

  void stop() {
    // Makes a second call harmless: finish() stops the thread, and the destructor calls stop()
    // again.
    if (!thread_.joinable()) return;
    stopping_ = true;
    sockets_->wake();
    thread_.join();
  }

  void run() {
    std::unordered_map<int, Client> clients;
    for (;;) {
      // Read before outbox_ is emptied. If the flag is already set and the swap then yields
      // nothing, all samples written before stop() have been taken, so the loop may end.
      const bool stopping = stopping_;
      APIStreamSockets::Event e = sockets_->wait(stopping ? 10 : 250);
      // Taken before any samples are sent, so that work does not shift the arrival time given in a
      // time-correction reply.
      const double arrived = lslNow();
      std::string out;
      {
        std::lock_guard<std::mutex> guard(lock_);
        out.swap(outbox_);
      }
      // Samples go out before the event is handled, so an inlet whose feed starts in this round
      // gets none that were queued earlier.
      if (!out.empty())
        for (auto it = clients.begin(); it != clients.end();) {
          if (it->second.feeding && !sockets_->send(it->first, out.data(), out.size())) {
            it = clients.erase(it);
          } else {
            ++it;
          }
        }
      switch (e.kind) {
        case APIStreamSockets::Event::DATAGRAM: {
          // Starts as the sender's port; answerDatagram() replaces it with the return port a
          // discovery query names.
          int port = e.fromPort;
          const std::string reply = LslProtocol::answerDatagram(e.data, info_, shortInfo_, arrived, lslNow, port);
          if (!reply.empty()) sockets_->sendTo(e.handle, e.fromAddress, port, reply);
          break;
        }
        case APIStreamSockets::Event::ACCEPTED:
          clients[e.handle] = Client();  // a number a closed connection had is a new one now
          break;
        case APIStreamSockets::Event::RECEIVED: {
          auto it = clients.find(e.handle);
          if (it == clients.end() || it->second.feeding) break;  // a feed's inlet says nothing more
          it->second.in += e.data;
          LslProtocol::Answer a = LslProtocol::answerRequest(it->second.in, info_, shortInfo_, fullInfo_);
          if (a.complete) {
            // An empty reply, as for a query that does not match, counts as sent, and the
            // connection is then closed below.
            const bool sent = a.reply.empty() || sockets_->send(e.handle, a.reply.data(), a.reply.size());
            if (!sent) {
              clients.erase(it);  // gone already
            } else if (a.feed) {
              // Set only after the handshake reply was sent, so samples follow the header and test
              // patterns in the byte stream.
              it->second.feeding = true;
              it->second.in.clear();
            } else {
              sockets_->close(e.handle);
              clients.erase(it);
            }
          }
          break;
        }
        case APIStreamSockets::Event::CLOSED:
          clients.erase(e.handle);
          break;
        default:
          break;
      }
      if (stopping && out.empty()) break;
    }
    // The inlets see the stream end: each connection closes once its bytes are out.
    for (int c : sockets_->connections()) sockets_->close(c);
    // Slow inlets get at most half a second to take their last bytes; what remains is then closed
    // by force, so stop() does not wait on them without end.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    while (!sockets_->connections().empty() && std::chrono::steady_clock::now() < until) sockets_->wait(10);
    for (int c : sockets_->connections()) sockets_->close(c, true);
  }

  LslProtocol::Info info_;
  std::string shortInfo_, fullInfo_;
  std::unique_ptr<APIStreamSockets> sockets_;
  int service_ = -1, discovery_ = -1;
  long long samples_ = 0;  // main thread
  // Guards outbox_ alone, and is not held while sending.
  std::mutex lock_;
  std::string outbox_;  // samples for the polling thread to send
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};
}  // namespace

std::unique_ptr<MarkerOutput> openLslOutput(const std::string& name, const std::string& type,
                                            const std::string& sourceId, bool strings, std::string& reason) {
  auto out = std::make_unique<LslOutlet>();
  if (!out->open(name, type, sourceId, strings, reason)) return nullptr;
  return out;
}

}  // namespace Oculomata
