#pragma once
// The program's command line: the arguments main() received, the participant and the
// session they name, and the text --help shows. The entry reads the command line before
// the user's entry runs; --help, --version, an unknown argument or a bad ID end the program
// there, before any canvas opens. Main thread only.
#include <string>
#include <vector>

namespace Oculomata {

// The arguments main() received, the program's own name first.
const std::vector<std::string>& arguments();
// The participant: --participant ID, else OCULOMATA_PARTICIPANT, else "anonymous".
const std::string& participant();
// The session: --session N, else OCULOMATA_SESSION, else 1.
int session();
// The program's name as it was started, without its folder.
const std::string& programName();
// The folder the program was started in, absolute: the entry records it before the
// framework moves the working folder into the user area. Relative paths of the program's
// own files (Conditions::load) are found there. "" until recorded.
const std::string& startFolder();

// What --help tells of a program; a program defines one at namespace scope, e.g.
//   static const Oculomata::ProgramHelp help("Shows ...", "Escape: ends", "Trials: ...");
class ProgramHelp {
public:
  // What the program shows, its keys and its console variables, each as plain lines.
  ProgramHelp(const char* shows, const char* keys, const char* variables);
};

// Whether text may be an ID (of a participant, a data file ...): 1 to 64 ASCII letters,
// digits, '-' and '_'.
bool isValidId(const std::string& text);

namespace CommandLine {

// What reading a command line comes to.
struct Reading {
  // What to do: run, print help or the version, or end on an unknown argument, a bad value
  // (of the participant or session, or a declaration of the program's that is at fault) or a
  // bad value of the program's own options (options.h).
  enum Action { RUN, HELP, VERSION, BAD_USAGE, BAD_VALUE, BAD_OPTION } action = RUN;  // what the reading asks for
  // The participant's ID read, else "anonymous".
  std::string participant = "anonymous";
  // The session number read, else 1.
  int session = 1;
  // The help or version text, or the error's message.
  std::string text;
  // The value of each declared option and participant field, in declaration order (an
  // option's default, "" for a field not given), and whether the command line gave it.
  std::vector<std::string> values;
  std::vector<bool> given;
};

// Reads args (the program's name first) with the environment's fallbacks (null when unset).
Reading read(const std::vector<std::string>& args, const char* participantVariable,
             const char* sessionVariable);
// The entry's step: records the start folder, keeps argc/argv, reads them with the
// environment, gives the declared options their values, and ends the program for --help
// and --version (status 0, text on standard output), an unknown argument (a usage line on
// standard error, status 2), a bad value of a declared option or field (its line on
// standard error, status 2) or a bad participant, session or declaration (its message on
// standard error, status 1).
void take(int argc, char** argv);
// Records the working folder as the start folder (take() does it first; a program with a
// main() of its own may call it).
void recordStartFolder();
// The one-line usage of the program.
std::string usage();

}  // namespace CommandLine
}  // namespace Oculomata
