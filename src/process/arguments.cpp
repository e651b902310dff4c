/*
 * Turns the command line and two environment variables into one process-wide record that the
 * getters read. take() copies argv into the record and hands it to read(), which judges the
 * arguments without printing, exiting or touching the record. take() then acts on the returned
 * Reading: it stores the values and returns, or prints the text and ends the program. Until take()
 * has run, the getters give the record's defaults. Help text arrives separately, through
 * ProgramHelp objects, and must be registered before read() meets --help.
 */
#include "process/arguments.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/row_file.h"
#include "process/build_info.h"
#include "process/declared_options.h"

namespace Oculomata {

namespace {
// Written once by CommandLine::take (main thread, before the user's entry); read after.
struct Record {
  std::vector<std::string> arguments;
  std::string program = "oculomata";
  std::string participant = "anonymous";
  int session = 1;
  std::string startFolder;
};
Record& record() {
  static Record r;
  return r;
}

// The help a program registered (static initialisation), or none.
struct HelpText {
  const char* shows = nullptr;
  const char* keys = nullptr;
  const char* variables = nullptr;
};
// Built on the first call, so a ProgramHelp at namespace scope in another source file can store
// into it whatever order the files' statics are built in.
HelpText& helpText() {
  static HelpText h;
  return h;
}

constexpr int kMaxSession = 999999;

// Cuts at the last slash of either kind, then drops ".exe": "C:\lab\trial.exe" gives "trial". A
// path ending in a slash leaves nothing and falls back to "oculomata".
std::string baseName(const std::string& path) {
  const auto slash = path.find_last_of("/\\");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.size() > 4 && name.compare(name.size() - 4, 4, ".exe") == 0) name.resize(name.size() - 4);
  return name.empty() ? "oculomata" : name;
}

// The text shown for a value in an error: quoted, control characters escaped.
std::string shown(const std::string& text) {
  std::string out = "\"";
  // The bytes are read as unsigned: a signed char above 0x7f would be negative and pass the test
  // below as a control character. A newline is shown as \x0a, which keeps the message on one line.
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7f) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

bool parseSession(const std::string& text, int& session) {
  // Six characters at most, so strtol() cannot overflow. "000012" reads as 12, "0" and "1000000"
  // are refused, and session is left unchanged on refusal.
  if (text.empty() || text.size() > 6) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  const long n = std::strtol(text.c_str(), nullptr, 10);
  if (n < 1 || n > kMaxSession) return false;
  session = static_cast<int>(n);
  return true;
}

void indent(std::string& out, const char* lines) {
  std::string line;
  // The closing null ends a line just as a newline does, so the last line needs no newline of its
  // own. lines must not be null; helpFor() checks that first.
  for (const char* p = lines;; ++p) {
    if (*p == '\n' || *p == '\0') {
      out += "  " + line + "\n";
      line.clear();
      if (*p == '\0') break;
    } else {
      line += *p;
    }
  }
}

std::string usageFor(const std::string& program) {
  return "Usage: " + program + " [--participant ID] [--session N] [--help] [--version]" +
         (DeclaredOptions::size() ? " [OPTIONS]" : "");
}

std::string helpFor(const std::string& program) {
  const HelpText& h = helpText();
  std::string out = usageFor(program) + "\n\n";
  // A null and an empty text are treated alike, here and for the keys and variables below.
  if (h.shows && *h.shows) {
    out += h.shows;
    out += "\n\n";
  } else {
    out += "A program on the Oculomata framework.\n\n";
  }
  out += "Keys:\n";
  indent(out, h.keys && *h.keys ? h.keys : "Escape  ends the program");
  out += "  Control+Shift+Escape, held one second: ends the program at once (Linux)\n\n";
  if (h.variables && *h.variables) {
    out += "Console variables:\n";
    indent(out, h.variables);
    out += "\n";
  }
  out += DeclaredOptions::help();
  out +=
      "Arguments:\n"
      "  --participant ID  the participant: 1 to 64 ASCII letters, digits, '-' and '_'\n"
      "                    (else $OCULOMATA_PARTICIPANT, else \"anonymous\")\n"
      "  --session N       the session number, 1 to 999999 (else $OCULOMATA_SESSION, else 1)\n"
      "  --help            prints this text and ends\n"
      "  --version         prints the version and the commit it was built from, and ends\n";
  return out;
}
}  // namespace

const std::vector<std::string>& arguments() { return record().arguments; }
const std::string& participant() { return record().participant; }
int session() { return record().session; }
const std::string& programName() { return record().program; }
const std::string& startFolder() { return record().startFolder; }

ProgramHelp::ProgramHelp(const char* shows, const char* keys, const char* variables) {
  // Keeps the pointers, not copies, so the texts must live as long as the program, as string
  // literals do. A second ProgramHelp replaces the first.
  helpText() = HelpText{shows, keys, variables};
}

bool isValidId(const std::string& text) {
  if (text.empty() || text.size() > 64) return false;
  for (char c : text) {
    // Ranges are spelled out so that the locale has no say. "p-07_b" passes; a space, a dot or a
    // slash does not.
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '-' || c == '_';
    if (!ok) return false;
  }
  return true;
}

namespace CommandLine {

std::string usage() { return usageFor(record().program); }

void recordStartFolder() { record().startFolder = APIRowFile::currentFolder(); }

Reading read(const std::vector<std::string>& args, const char* participantVariable,
             const char* sessionVariable) {
  Reading r;
  const std::string program = args.empty() ? std::string("oculomata") : baseName(args[0]);
  const std::string usageLine = usageFor(program);
  // Checked before any argument, so a faulty declaration is reported even when --help is given.
  const std::string fault = DeclaredOptions::declarationFault();
  if (!fault.empty()) {
    r.action = Reading::BAD_VALUE;
    r.text = program + ": " + fault;
    return r;
  }
  // values and given run parallel to the declared options: index k means the same option in all
  // three.
  for (size_t i = 0; i < DeclaredOptions::size(); ++i) r.values.push_back(DeclaredOptions::initial(i));
  r.given.assign(r.values.size(), false);
  bool participantGiven = false, sessionGiven = false;
  std::string participantText, sessionText;
  std::string optionError;  // the first bad value of a declared option, said after --help had its chance
  auto badUsage = [&](const std::string& why) {
    r.action = Reading::BAD_USAGE;
    r.text = program + ": " + why + "\n" + usageLine;
    return r;
  };
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    // "--session=3" splits into "--session" and "3", at the first '=' only. inlineValue tells
    // "--session=", an empty value, from "--session", whose value is the next argument.
    std::string name = a, value;
    bool inlineValue = false;
    if (a.rfind("--", 0) == 0) {
      if (const auto eq = a.find('='); eq != std::string::npos) {
        name = a.substr(0, eq);
        value = a.substr(eq + 1);
        inlineValue = true;
      }
    }
    // Answers as soon as it is reached: later arguments are not read, and bad values noted earlier
    // are passed over. An unknown argument before it has already ended the reading.
    if (name == "--help" || name == "-h") {
      if (inlineValue) return badUsage("--help takes no value");
      r.action = Reading::HELP;
      r.text = helpFor(program);
      return r;
    }
    if (name == "--version") {
      if (inlineValue) return badUsage("--version takes no value");
      r.action = Reading::VERSION;
      r.text = program + " (Oculomata) " + version() + "\ncommit " + buildCommit() + "\n";
      return r;
    }
    // Only stored here and checked after the loop, so the last one wins: "--session 2 --session 3"
    // gives 3.
    if (name == "--participant" || name == "--session") {
      if (!inlineValue) {
        if (i + 1 >= args.size()) return badUsage(name + " needs a value");
        value = args[++i];
      }
      (name == "--participant" ? participantText : sessionText) = value;
      (name == "--participant" ? participantGiven : sessionGiven) = true;
      continue;
    }
    // size() serves as the index for no match, so an argument without leading dashes falls through
    // to the unknown-argument error.
    if (const size_t k = name.rfind("--", 0) == 0 ? DeclaredOptions::find(name.substr(2)) : DeclaredOptions::size();
        k < DeclaredOptions::size()) {
      std::string kept, reason;
      if (!inlineValue) {
        if (DeclaredOptions::takesNameAlone(k)) {
          // A bool takes the next argument only when it is one of its words.
          if (i + 1 < args.size() && DeclaredOptions::check(k, args[i + 1], kept, reason)) ++i;
          else kept = "true";
          r.values[k] = kept;
          r.given[k] = true;
          continue;
        }
        if (i + 1 >= args.size()) return badUsage(name + " needs a value");
        value = args[++i];
      }
      if (!DeclaredOptions::check(k, value, kept, reason)) {
        // Reading goes on after a bad value, so a later --help or unknown argument still takes
        // precedence. Only the first bad value is reported.
        if (optionError.empty()) optionError = program + ": " + reason;
        continue;
      }
      r.values[k] = kept;
      r.given[k] = true;
      continue;
    }
    return badUsage("unknown argument " + shown(a));
  }
  if (!optionError.empty()) {
    r.action = Reading::BAD_OPTION;
    r.text = optionError;
    return r;
  }
  if (!participantGiven && participantVariable) participantText = participantVariable;
  if (!sessionGiven && sessionVariable) sessionText = sessionVariable;
  // A variable that is set but empty counts as set, and its empty text is then refused instead of
  // giving way to the default.
  const bool participantSet = participantGiven || participantVariable;
  const bool sessionSet = sessionGiven || sessionVariable;
  if (participantSet) {
    if (!isValidId(participantText)) {
      r.action = Reading::BAD_VALUE;
      r.text = program + ": the participant ID " + shown(participantText) +
               (participantGiven ? "" : " (from OCULOMATA_PARTICIPANT)") +
               " is not valid: it must be 1 to 64 ASCII letters, digits, '-' and '_'.";
      return r;
    }
    r.participant = participantText;
  }
  // parseSession() writes straight into r.session; with neither source set it is not called and
  // the default 1 stands.
  if (sessionSet && !parseSession(sessionText, r.session)) {
    r.action = Reading::BAD_VALUE;
    r.text = program + ": the session " + shown(sessionText) +
             (sessionGiven ? "" : " (from OCULOMATA_SESSION)") +
             " is not valid: it must be a whole number from 1 to 999999.";
    return r;
  }
  return r;
}

void take(int argc, char** argv) {
  // Comes first because relative paths are resolved against this folder, and the working folder
  // may move later.
  recordStartFolder();
  Record& rec = record();
  rec.arguments.clear();
  // A null entry becomes "", since a std::string cannot be built from null. With argc 0 the list
  // stays empty and the program name keeps its default.
  for (int i = 0; i < argc; ++i) rec.arguments.emplace_back(argv[i] ? argv[i] : "");
  if (!rec.arguments.empty()) rec.program = baseName(rec.arguments[0]);
  const Reading r = read(rec.arguments, std::getenv("OCULOMATA_PARTICIPANT"),
                         std::getenv("OCULOMATA_SESSION"));
  // Only RUN returns to the caller; the other actions leave through std::exit(), so code after
  // take() sees only checked values.
  switch (r.action) {
    case Reading::RUN:
      rec.participant = r.participant;
      rec.session = r.session;
      DeclaredOptions::apply(r.values, r.given);
      return;
    case Reading::HELP:
    case Reading::VERSION:
      std::fputs(r.text.c_str(), stdout);
      std::fflush(stdout);
      std::exit(0);
    case Reading::BAD_USAGE:
    case Reading::BAD_OPTION:
      std::fprintf(stderr, "%s\n", r.text.c_str());
      std::exit(2);
    case Reading::BAD_VALUE:
      std::fprintf(stderr, "%s\n", r.text.c_str());
      std::exit(1);
  }
}

}  // namespace CommandLine
}  // namespace Oculomata
