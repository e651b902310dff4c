// libFuzzer target for the command line the entry reads before the user's code runs. Byte 0
// says which environment variables are set: bit 0 OCULOMATA_PARTICIPANT, bit 1
// OCULOMATA_SESSION. The rest is split at NUL bytes: first the set variables' values, in that
// order, then argv (the program's name first). Every reading must be one of the actions with
// the text it promises: a valid participant and session to run with, the help or version, or
// a message naming the fault in which only the line end before the usage line is a control
// character (the values it quotes are escaped).
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "process/arguments.h"

namespace {

namespace CommandLine = Oculomata::CommandLine;
using Reading = CommandLine::Reading;

void check(bool ok) {
  if (!ok) std::abort();
}

bool startsWith(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

bool hasControl(const std::string& s) {
  for (unsigned char c : s)
    if (c < 0x20 || c == 0x7f) return true;
  return false;
}

// The name a program started as path is shown under: its last part, ".exe" dropped.
std::string programOf(const std::vector<std::string>& args) {
  if (args.empty()) return "oculomata";
  std::string name = args[0].substr(args[0].find_last_of("/\\") == std::string::npos ? 0 : args[0].find_last_of("/\\") + 1);
  if (name.size() > 4 && name.compare(name.size() - 4, 4, ".exe") == 0) name.resize(name.size() - 4);
  return name.empty() ? "oculomata" : name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  std::vector<std::string> pieces(1);
  for (size_t i = 1; i < size; ++i) {
    if (data[i] == 0)
      pieces.emplace_back();
    else
      pieces.back() += static_cast<char>(data[i]);
  }
  if (size == 1) pieces.clear();
  size_t next = 0;
  std::string participantValue, sessionValue;
  const bool participantSet = (data[0] & 1) && next < pieces.size();
  if (participantSet) participantValue = pieces[next++];
  const bool sessionSet = (data[0] & 2) && next < pieces.size();
  if (sessionSet) sessionValue = pieces[next++];
  const std::vector<std::string> args(pieces.begin() + static_cast<long>(next), pieces.end());

  const Reading r = CommandLine::read(args, participantSet ? participantValue.c_str() : nullptr,
                                      sessionSet ? sessionValue.c_str() : nullptr);
  const std::string program = programOf(args);
  const std::string usage = "Usage: " + program + " [--participant ID] [--session N] [--help] [--version]";
  switch (r.action) {
    case Reading::RUN:
      check(Oculomata::isValidId(r.participant) && r.session >= 1 && r.session <= 999999 && r.text.empty());
      break;
    case Reading::HELP:
      check(startsWith(r.text, usage + "\n"));
      break;
    case Reading::VERSION:
      check(startsWith(r.text, program + " (Oculomata) "));
      break;
    case Reading::BAD_USAGE: {
      check(startsWith(r.text, program + ": ") && r.text.size() > program.size() + 2 + 1 + usage.size());
      check(r.text.compare(r.text.size() - usage.size() - 1, std::string::npos, "\n" + usage) == 0);
      const std::string why = r.text.substr(program.size() + 2, r.text.size() - usage.size() - 1 - program.size() - 2);
      check(!why.empty() && !hasControl(why));
      break;
    }
    case Reading::BAD_VALUE:
      check(startsWith(r.text, program + ": ") && !hasControl(r.text.substr(program.size() + 2)));
      check(r.text.find(" is not valid: ") != std::string::npos);
      break;
    default:
      check(false);
  }
  return 0;
}
