#pragma once
// The program's own options and the participant fields it asks for, declared at namespace
// scope, the way ProgramHelp is:
//   static const Oculomata::Option blocks("blocks", 2, "main blocks of trials", 1, 10);
//   static const Oculomata::ParticipantField age("age", 18, 99, "the participant's age in years");
// The framework's entry reads them with the rest of the command line before the user's entry
// runs: `--blocks 3` or `--blocks=3` sets a value, `--help` lists them with their defaults,
// and a value that is not valid ends the program there with one line on standard error and
// status 2, before anything opens. A bool option also takes its name alone (`--fast`:
// true) and true/false, yes/no, on/off, 1/0. The values go into every data file's record:
// the options under "meta"."options", the participant fields under "participant_fields"
// (null for one not given).
//
// Names are 1 to 32 lower-case ASCII letters, digits and '-', starting with a letter, and
// neither "participant", "session", "help" nor "version"; a declaration that breaks a
// rule, repeats a name or has a default outside its own range ends the program at the
// entry with its fault named (status 1). Main thread only; read the values in the user's
// entry or later.
#include <climits>
#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

namespace Oculomata {

class Option {
public:
  // What an option holds.
  enum Type { INT, DOUBLE, TEXT, BOOL, CHOICE };

  // A whole number from minimum to maximum.
  Option(const char* name, int value, const char* help, int minimum = INT_MIN, int maximum = INT_MAX);
  // A finite number from minimum to maximum.
  Option(const char* name, double value, const char* help, double minimum = -HUGE_VAL,
         double maximum = HUGE_VAL);
  // Any text on one line (no control characters).
  Option(const char* name, const char* value, const char* help);
  // True or false.
  Option(const char* name, bool value, const char* help);
  // One of the choices (the value among them).
  Option(const char* name, const char* value, std::initializer_list<const char*> choices, const char* help);
  Option(const Option&) = delete;
  Option& operator=(const Option&) = delete;

  // The value of an INT option; throws "OPTION ERROR" for another type.
  int asInt() const;
  // The value of an INT or DOUBLE option; throws for another type.
  double asDouble() const;
  // The value of a BOOL option; throws for another type.
  bool asBool() const;
  // The value as text, of any type ("3", "0.25", "true", "red").
  const std::string& text() const;
  // Whether the command line gave it (else it holds its default).
  bool given() const;
  // Its name, without the dashes.
  const std::string& name() const;

private:
  size_t index_;
};

// A fact about the participant beyond the ID, given on the command line as `--<name> value`;
// it has no default: a field not given is missing (missingParticipantFields()).
class ParticipantField {
public:
  // Any text on one line, 1 to 200 bytes, no control characters.
  ParticipantField(const char* name, const char* help);
  // A whole number from minimum to maximum.
  ParticipantField(const char* name, int minimum, int maximum, const char* help);
  // One of the choices.
  ParticipantField(const char* name, std::initializer_list<const char*> choices, const char* help);
  ParticipantField(const ParticipantField&) = delete;
  ParticipantField& operator=(const ParticipantField&) = delete;

  // Whether it was given (on the command line or through setParticipantField).
  bool given() const;
  // Its value as text; "" while missing.
  const std::string& text() const;
  // The value of a whole-number field; throws "OPTION ERROR" while missing or for another kind.
  int asInt() const;
  // Its name, without the dashes.
  const std::string& name() const;

private:
  size_t index_;
};

// The declared participant fields that have no value yet, in declaration order (what a form
// asking the participant has left to ask).
std::vector<std::string> missingParticipantFields();
// Gives a declared field its value; false with the reason when there is no such field or
// the value is not valid for it (it then keeps what it had). Main thread only.
bool setParticipantField(const std::string& name, const std::string& value, std::string& reason);

// One declared option or participant field, as the record and --help show it.
struct DeclaredValue {
  // Its name, without the dashes.
  std::string name;
  // Its help line.
  std::string help;
  // What it holds (a free-text participant field is TEXT, a whole-number one INT).
  Option::Type type;
  // Whether it is a participant field rather than an option.
  bool participantField;
  // Whether it has a value (an option always has: its default at least).
  bool hasValue;
  // The value as text ("" while missing).
  std::string value;
  // The choices of a CHOICE.
  std::vector<std::string> choices;
};
// Every declared option and participant field, in declaration order.
std::vector<DeclaredValue> declaredValues();

}  // namespace Oculomata
