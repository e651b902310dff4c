// The LSL outlet's side of protocol 1.10.
#include "markers/lsl_protocol.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Oculomata {
namespace LslProtocol {

namespace {
// A double as liblsl writes it in its XML: 16 significant digits with the point shown.
std::string xmlNumber(double v) {
  char b[64];
  // The # flag keeps the trailing zeros: 0 becomes "0.000000000000000" and 1.1 becomes
  // "1.100000000000000". matches() compares text, so a query on such a field must spell it this
  // way.
  std::snprintf(b, sizeof b, "%#.16g", v);
  return b;
}
// A double as liblsl writes it in a time reply: 16 significant digits.
std::string probeNumber(double v) {
  char b[64];
  // Without the # flag trailing zeros are dropped: 2.5 stays "2.5".
  std::snprintf(b, sizeof b, "%.16g", v);
  return b;
}

// Quotes are left alone, since the values are written only as element text, not inside attributes.
std::string escape(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out += c;
    }
  }
  return out;
}

// Text of nothing but whitespace gives an empty string. The cast matters because isspace() is
// undefined for negative values, which a plain char can hold.
std::string trim(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
  return s.substr(a, b - a);
}

void put(std::string& out, const void* p, size_t n) { out.append(static_cast<const char*>(p), n); }

// Shifting the lowest byte out first gives the same bytes on any host: 258 in four bytes is 02 01
// 00 00.
void putLittle(std::string& out, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xff);
}

// Starts a sample: the tag byte 2 says that a timestamp follows, then come the eight bytes of the
// double, lowest first. The channel's value is appended after these nine bytes.
std::string timestamped(double t) {
  std::string s(1, '\x02');
  uint64_t bits;
  std::memcpy(&bits, &t, 8);
  putLittle(s, bits, 8);
  return s;
}

// The info's fields by the names queries use.
std::string field(const Info& i, const std::string& key) {
  // These values have to agree with those infoXml() writes, or a resolver could be refused a
  // stream by the very values it was shown.
  if (key == "name") return i.name;
  if (key == "type") return i.type;
  if (key == "channel_count") return "1";
  if (key == "channel_format") return i.strings ? "string" : "int32";
  if (key == "source_id") return i.sourceId;
  // A rate of 0 is LSL's mark for an irregular stream: markers come when they come.
  if (key == "nominal_srate") return xmlNumber(0);
  if (key == "version") return xmlNumber(1.1);
  if (key == "created_at") return xmlNumber(i.createdAt);
  if (key == "uid") return i.uid;
  if (key == "session_id") return "default";
  if (key == "hostname") return i.hostname;
  if (key == "v4data_port" || key == "v6data_port") return std::to_string(i.dataPort);
  if (key == "v4service_port" || key == "v6service_port") return std::to_string(i.servicePort);
  return std::string("\x01");  // matches no value
}

// Splits at " and " outside quotes.
std::vector<std::string> terms(const std::string& q) {
  // For name='a and b' and type='M' this gives two terms, as the first " and " lies inside quotes.
  // The quotes stay in the terms for matches() to remove.
  std::vector<std::string> out;
  std::string cur;
  char quote = 0;
  for (size_t i = 0; i < q.size(); ++i) {
    const char c = q[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (q.compare(i, 5, " and ") == 0) {
      out.push_back(cur);
      cur.clear();
      // Four here and one from the loop pass over the five characters of " and ".
      i += 4;
      continue;
    }
    cur += c;
  }
  // Added even when empty, so the result has at least one term.
  out.push_back(cur);
  return out;
}

// The lines of text, split at "\r\n" (or "\n").
std::vector<std::string> lines(const std::string& text) {
  // Only ended lines count: text after the last '\n' is left out, so "a\r\nb" gives just "a". A
  // request cut off in mid-line is thus not taken for a whole one.
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    const size_t nl = text.find('\n', start);
    if (nl == std::string::npos) break;
    std::string line = text.substr(start, nl - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out.push_back(line);
    start = nl + 1;
  }
  return out;
}
}  // namespace

std::vector<std::string> multicastGroups() { return {"224.0.0.1", "224.0.0.183", "239.255.172.215"}; }

std::string infoXml(const Info& i, bool full) {
  std::string x = "<?xml version=\"1.0\"?>\n<info>\n";
  // Writes one element; the value is escaped here, so callers pass it raw.
  auto tag = [&x](const char* name, const std::string& value) {
    x += "\t<";
    x += name;
    x += ">";
    x += escape(value);
    x += "</";
    x += name;
    x += ">\n";
  };
  tag("name", i.name);
  tag("type", i.type);
  tag("channel_count", "1");
  tag("channel_format", i.strings ? "string" : "int32");
  tag("source_id", i.sourceId);
  tag("nominal_srate", xmlNumber(0));
  tag("version", xmlNumber(1.1));
  tag("created_at", xmlNumber(i.createdAt));
  tag("uid", i.uid);
  tag("session_id", "default");
  tag("hostname", i.hostname);
  tag("v4address", "");
  tag("v4data_port", std::to_string(i.dataPort));
  tag("v4service_port", std::to_string(i.servicePort));
  tag("v6address", "");
  tag("v6data_port", std::to_string(i.dataPort));
  tag("v6service_port", std::to_string(i.servicePort));
  // The short info ends with an empty description; the full one goes on with the channel, software
  // and session.
  if (!full) {
    x += "\t<desc />\n</info>\n";
    return x;
  }
  x += "\t<desc>\n";
  x += "\t\t<channels>\n\t\t\t<channel>\n\t\t\t\t<label>" + escape(i.name) + "</label>\n\t\t\t\t<type>" + escape(i.type) +
       "</type>\n\t\t\t</channel>\n\t\t</channels>\n";
  x += "\t\t<acquisition>\n\t\t\t<software>" + escape(i.software) + "</software>\n\t\t\t<version>" + escape(i.version) +
       "</version>\n\t\t\t<program>" + escape(i.program) + "</program>\n\t\t</acquisition>\n";
  x += "\t\t<session>\n\t\t\t<participant>" + escape(i.participant) + "</participant>\n\t\t\t<number>" +
       std::to_string(i.session) + "</number>\n\t\t</session>\n";
  x += "\t</desc>\n</info>\n";
  return x;
}

bool matches(const std::string& query, const Info& info) {
  std::string q = trim(query);
  while (q.size() >= 2 && q.front() == '(' && q.back() == ')') q = trim(q.substr(1, q.size() - 2));
  // An empty predicate matches nothing, not everything.
  if (q.empty()) return false;
  for (const std::string& t : terms(q)) {
    const size_t eq = t.find('=');
    // A term must have the form key='value'. For name!='x' the key becomes "name!", which field()
    // does not know, so the query fails as well.
    if (eq == std::string::npos || eq == 0) return false;
    const std::string key = trim(t.substr(0, eq));
    std::string value = trim(t.substr(eq + 1));
    if (value.size() >= 2 && (value.front() == '\'' || value.front() == '"') && value.back() == value.front())
      value = value.substr(1, value.size() - 2);
    else if (key != "channel_count" && key.find("port") == std::string::npos)
      return false;  // an unquoted value is a number: only counts and ports compare so
    // Compared as text, and every term must hold: channel_count=1 matches, channel_count=1.0 does
    // not.
    if (field(info, key) != value) return false;
  }
  return true;
}

std::string intSample(double timestamp, int value) {
  std::string s = timestamped(timestamp);
  // The cast gives a negative code its two's complement bytes: -1 is sent as ff ff ff ff. The
  // whole sample takes 13 bytes.
  putLittle(s, static_cast<uint32_t>(value), 4);
  return s;
}

std::string stringSample(double timestamp, const std::string& value) {
  std::string s = timestamped(timestamp);
  const uint64_t n = value.size();
  // The first byte tells how wide the length field is, then come the length and the text. "10" is
  // sent as 01 02 and its two characters; a text of 300 bytes starts with 04 2c 01 00 00.
  if (n <= 0xff) {
    s += '\x01';
    putLittle(s, n, 1);
  } else if (n <= 0xffffffffull) {
    s += '\x04';
    putLittle(s, n, 4);
  } else {
    s += '\x08';
    putLittle(s, n, 8);
  }
  put(s, value.data(), value.size());
  return s;
}

std::string answerDatagram(const std::string& datagram, const Info& info, const std::string& shortInfo,
                           double arrived, double (*now)(), int& port) {
  const std::vector<std::string> l = lines(datagram);
  // Both methods need a second line, and silence is the answer to whatever is malformed or
  // unknown.
  if (l.size() < 2) return "";
  const std::string method = trim(l[0]);
  if (method == "LSL:shortinfo" && l.size() >= 3) {
    // "<return port> <query id>"
    const std::string tail = trim(l[2]);
    const size_t space = tail.find(' ');
    if (space == std::string::npos) return "";
    const int returnPort = std::atoi(tail.substr(0, space).c_str());
    // Text that is not a number reads as 0 and is refused here with the ports out of range.
    if (returnPort <= 0 || returnPort > 65535 || !matches(l[1], info)) return "";
    // Changed only when there is a reply, which goes to the port the query names and not to the
    // one it came from. For the line "16580 42" that is port 16580, and the reply starts with
    // "42".
    port = returnPort;
    return trim(tail.substr(space + 1)) + "\r\n" + shortInfo;
  }
  if (method == "LSL:timedata") {
    // "<wave id> <t0>": answered " <wave id> <t0> <t1> <t2>".
    const std::string probe = trim(l[1]);
    const size_t space = probe.find(' ');
    if (space == std::string::npos) return "";
    // The prober's t0 is returned as the text it sent, so no digit is lost in conversion. now() is
    // read while the reply is put together, close to its sending: "3 100.5" gives " 3 100.5" and
    // then the two clock readings.
    return " " + probe.substr(0, space) + " " + trim(probe.substr(space + 1)) + " " + probeNumber(arrived) + " " +
           probeNumber(now());
  }
  return "";
}

Answer answerRequest(const std::string& received, const Info& info, const std::string& shortInfo,
                     const std::string& fullInfo) {
  // The caller passes all the bytes received so far, and they are parsed from the start each time.
  // Returning with complete unset asks for more; complete without feed makes the caller send the
  // reply, if there is one, and close.
  Answer a;
  const size_t firstEnd = received.find('\n');
  if (firstEnd == std::string::npos) {
    a.complete = received.size() > 4096;  // no request line that long: dropped
    return a;
  }
  const std::vector<std::string> l = lines(received);
  // There is at least one line, as a '\n' was found above.
  const std::string method = trim(l[0]);
  if (method == "LSL:fullinfo") {
    a.complete = true;
    a.reply = fullInfo;
    return a;
  }
  if (method == "LSL:shortinfo") {
    // The query stands on the second line, which may not have arrived yet.
    if (l.size() < 2) return a;
    a.complete = true;
    if (matches(l[1], info)) a.reply = shortInfo;
    return a;
  }
  if (method.compare(0, 15, "LSL:streamfeed/") == 0) {
    // An empty line ends the headers, whether the lines end in "\r\n" or in a bare "\n".
    const size_t end = received.find("\r\n\r\n");
    const size_t endBare = received.find("\n\n");
    if (end == std::string::npos && endBare == std::string::npos) {
      // Headers that pass this size without an end are given up: complete with an empty reply
      // closes the connection.
      a.complete = received.size() > 65536;
      return a;
    }
    a.complete = true;
    const std::string rest = method.substr(15);
    const size_t space = rest.find(' ');
    // The rest of the line is the version and an optional UID: "110 abc" gives 110 and "abc". With
    // no space the whole rest is the version.
    const int version = std::atoi(rest.substr(0, space).c_str());
    const std::string uid = space == std::string::npos ? "" : trim(rest.substr(space + 1));
    // Integer division leaves the major version: 200 gives 2 and is refused, while 110 to 199 pass
    // both this check and the next.
    if (version / 100 > 1) {
      a.reply = "LSL/110 505 Version not supported\r\n\r\n";
      return a;
    }
    if (version < 110) {
      // Protocol 1.00 (a Boost archive) is not spoken here.
      a.reply = "LSL/110 505 Version not supported\r\n\r\n";
      return a;
    }
    // A request without a UID takes whichever stream is here; one that names another stream is
    // told it is not found.
    if (!uid.empty() && uid != info.uid) {
      a.reply = "LSL/110 404 Not found\r\n\r\n";
      return a;
    }
    long maxBuffer = 0;
    for (size_t i = 1; i < l.size(); ++i) {
      std::string line = l[i];
      const size_t comment = line.find(';');
      // What follows a ';' is a comment, cut off before the key and value are split.
      if (comment != std::string::npos) line = line.substr(0, comment);
      const size_t colon = line.find(':');
      if (colon == std::string::npos) continue;
      std::string key = trim(line.substr(0, colon));
      // Lowered so that "Max-Buffer-Length" matches in any case.
      for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (key == "max-buffer-length") maxBuffer = std::atol(trim(line.substr(colon + 1)).c_str());
    }
    a.reply = "LSL/110 200 OK\r\nUID: " + info.uid +
              "\r\nByte-Order: 1234\r\nSuppress-Subnormals: 0\r\nData-Protocol-Version: 110\r\n\r\n";
    // The two test patterns, stamped 123456.789: k + offset + base for channel 0 (offsets
    // 4 then 2, base 65537 for int32); "10" for a string channel.
    if (info.strings) {
      a.reply += stringSample(123456.789, "10");
      a.reply += stringSample(123456.789, "10");
    } else {
      // On the wire these are 65541 and then 65539, in the same form as real samples.
      a.reply += intSample(123456.789, 4 + 65537);
      a.reply += intSample(123456.789, 2 + 65537);
    }
    // An inlet that gives no buffer length, or 0, gets the handshake and test patterns, and then
    // the connection closes without a feed.
    a.feed = maxBuffer > 0;
    return a;
  }
  a.complete = true;  // a method not spoken here: the connection closes
  return a;
}

}  // namespace LslProtocol
}  // namespace Oculomata
