// The program's own options and participant fields: their declarations, the checks of
// their values, and the --help section that lists them.
#include "process/options.h"

#include <charconv>
#include <cstdio>
#include <memory>

#include "core/exception.h"
#include "process/declared_options.h"

namespace Oculomata {

namespace {
// One declaration. Made during static initialisation; given its value by the entry.
struct Declared {
  std::string name, help;
  Option::Type type;
  bool field = false;
  std::string initial;  // the default as text; "" for a field
  // Infinite bounds mean no limit. An INT declaration overwrites both with its int bounds, which a
  // double holds exactly.
  double minimum = -HUGE_VAL, maximum = HUGE_VAL;
  std::vector<std::string> choices;
  std::string fault;  // what is wrong with the declaration, or ""
  // The checked text in its normal form; asInt(), asDouble() and asBool() parse it anew at each
  // call.
  std::string value;
  bool given = false;
};

// A function-local static, so the list exists as soon as the first declaration in whatever source
// file needs it, whatever the order of static initialisation. The entries are held by pointer, so
// references given out by text() and name() stay good while the vector grows.
std::vector<std::unique_ptr<Declared>>& declarations() {
  static std::vector<std::unique_ptr<Declared>> d;
  return d;
}

constexpr size_t kMaxNameLength = 32;
constexpr size_t kMaxFieldText = 200;

[[noreturn]] void fail(const std::string& message) { throw Exception(typeid(Option), "OPTION ERROR", message); }

// Shows control bytes as escapes, so a newline in a value prints as \x0a and the message stays on
// one line. The loop variable is unsigned so that bytes from 0x80 up, as in UTF-8, are not taken
// for control characters.
std::string quoted(const std::string& text) {
  std::string out = "\"";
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

// The empty test comes first because name[0] is read after it. "n-2" passes; "2back" and "Blocks"
// do not.
bool validName(const std::string& name) {
  if (name.empty() || name.size() > kMaxNameLength || name[0] < 'a' || name[0] > 'z') return false;
  for (char c : name)
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) return false;
  return name != "participant" && name != "session" && name != "help" && name != "version";
}

// from_chars takes a leading '-' but no '+', so the plus is skipped by hand. The whole text must
// be used up: "3x", "3.5" and " 3" fail, and so does a number too large for long long.
bool readInt(const std::string& text, long long& value) {
  const char* begin = text.data();
  const char* end = begin + text.size();
  if (begin != end && *begin == '+') ++begin;
  if (begin == end) return false;
  const auto r = std::from_chars(begin, end, value);
  return r.ec == std::errc() && r.ptr == end;
}

// Works like readInt(), with exponents allowed ("1e-3"). from_chars also reads "inf" and "nan",
// which the isfinite test turns away. It ignores the locale, so the decimal sign is a point
// everywhere.
bool readDouble(const std::string& text, double& value) {
  const char* begin = text.data();
  const char* end = begin + text.size();
  if (begin != end && *begin == '+') ++begin;
  if (begin == end) return false;
  const auto r = std::from_chars(begin, end, value, std::chars_format::general);
  return r.ec == std::errc() && r.ptr == end && std::isfinite(value);
}

// The shortest text that reads back as the same double.
std::string doubleText(double value) {
  // The longest shortest form of a double has 24 characters, so 32 are enough. to_chars writes no
  // terminating zero; the end comes from r.ptr.
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, r.ptr);
}

// Starts with a space so that it can follow "a whole number" directly: bounds 1 and 10 give " from
// 1 to 10", a minimum of 1 alone " of at least 1". INT_MIN and INT_MAX count as no limit for an
// INT, the infinities for a DOUBLE.
std::string rangeText(const Declared& d) {
  const bool isInt = d.type == Option::INT;
  const bool low = isInt ? d.minimum > INT_MIN : d.minimum > -HUGE_VAL;
  const bool high = isInt ? d.maximum < INT_MAX : d.maximum < HUGE_VAL;
  const auto number = [&](double x) {
    return d.type == Option::INT ? std::to_string(static_cast<long long>(x)) : doubleText(x);
  };
  if (low && high) return " from " + number(d.minimum) + " to " + number(d.maximum);
  if (low) return " of at least " + number(d.minimum);
  if (high) return " of at most " + number(d.maximum);
  return "";
}

std::string choicesText(const Declared& d, const char* between) {
  std::string out;
  for (size_t i = 0; i < d.choices.size(); ++i) out += (i ? between : "") + d.choices[i];
  return out;
}

// What the declared one takes, for its error line.
std::string takes(const Declared& d) {
  switch (d.type) {
    case Option::INT: return "a whole number" + rangeText(d);
    case Option::DOUBLE: return "a number" + rangeText(d);
    case Option::BOOL: return "true or false (yes/no, on/off, 1/0)";
    case Option::CHOICE: return "one of " + choicesText(d, ", ");
    case Option::TEXT: break;
  }
  return d.field ? "a text of 1 to 200 bytes on one line" : "a text on one line";
}

// The one test for defaults, command-line values and setParticipantField(). It writes kept only on
// success, in the normal form that the accessors rely on.
bool checkValue(const Declared& d, const std::string& text, std::string& kept) {
  switch (d.type) {
    case Option::INT: {
      // Read as long long so that a number beyond int is seen and refused, not wrapped. What
      // passes fits an int, so std::stoi can read it back; "+07" is kept as "7".
      long long v = 0;
      if (!readInt(text, v) || v < d.minimum || v > d.maximum || v < INT_MIN || v > INT_MAX) return false;
      kept = std::to_string(v);
      return true;
    }
    case Option::DOUBLE: {
      double v = 0;
      if (!readDouble(text, v) || v < d.minimum || v > d.maximum) return false;
      kept = doubleText(v);
      return true;
    }
    case Option::BOOL:
      // The match is exact, so "True" is refused. Each accepted word is folded into "true" or
      // "false", the words asBool() compares with.
      for (const char* t : {"true", "yes", "on", "1"})
        if (text == t) return kept = "true", true;
      for (const char* f : {"false", "no", "off", "0"})
        if (text == f) return kept = "false", true;
      return false;
    case Option::CHOICE:
      for (const std::string& c : d.choices)
        if (text == c) return kept = text, true;
      return false;
    case Option::TEXT:
      // An option's text may be empty, but a field's may not, since "" stands for a missing field.
      // The limit counts bytes, not characters.
      if (d.field && (text.empty() || text.size() > kMaxFieldText)) return false;
      for (unsigned char c : text)
        if (c < 0x20 || c == 0x7f) return false;
      kept = text;
      return true;
  }
  return false;
}

// Records a fault instead of throwing: this runs during static initialisation, where an exception
// would end the program before main could report it. A faulty declaration is still added, so its
// index is valid, and the first fault found is the one kept.
size_t declare(Declared d) {
  auto& all = declarations();
  if (!validName(d.name)) {
    d.fault = "the name " + quoted(d.name) +
              " is not valid: 1 to 32 lower-case ASCII letters, digits and '-', starting with a letter, "
              "and not participant, session, help or version";
  }
  // The later of two equal names carries the fault; the earlier entry is left as it was.
  for (const auto& other : all)
    if (d.fault.empty() && other->name == d.name) d.fault = "the name " + quoted(d.name) + " is declared twice";
  if (d.fault.empty() && d.type == Option::CHOICE && d.choices.empty()) d.fault = "it has no choices";
  if (d.fault.empty() && d.minimum > d.maximum) d.fault = "its minimum is above its maximum";
  // The default passes the same check as a given value and is stored in the same form. A default
  // of 12 for the range 1 to 10 yields: its default "12" is not a whole number from 1 to 10.
  // Fields have no default and skip this.
  if (d.fault.empty() && !d.field) {
    std::string kept;
    if (!checkValue(d, d.initial, kept)) d.fault = "its default " + quoted(d.initial) + " is not " + takes(d);
    else d.initial = kept;
  }
  d.value = d.initial;
  all.push_back(std::make_unique<Declared>(std::move(d)));
  // Entries are not removed or reordered, so this index serves the Option or ParticipantField for
  // the whole run.
  return all.size() - 1;
}

// A null name becomes "", which validName() refuses, so it ends as a reported fault and not as a
// crash.
Declared makeOption(const char* name, const char* help, Option::Type type, std::string initial) {
  Declared d;
  d.name = name ? name : "";
  d.help = help ? help : "";
  d.type = type;
  d.initial = std::move(initial);
  return d;
}

Declared makeField(const char* name, const char* help, Option::Type type) {
  Declared d = makeOption(name, help, type, "");
  d.field = true;
  return d;
}

// Does not check the index: it must come from declare(), or from find() after a test against
// size().
const Declared& at(size_t index) { return *declarations()[index]; }

// The word shown after the name in --help. The brackets for a BOOL say that its value may be left
// out.
std::string argumentWord(const Declared& d) {
  switch (d.type) {
    case Option::INT: return "N";
    case Option::DOUBLE: return "X";
    case Option::BOOL: return "[true|false]";
    case Option::CHOICE: return choicesText(d, "|");
    case Option::TEXT: break;
  }
  return "TEXT";
}
}  // namespace

Option::Option(const char* name, int value, const char* help, int minimum, int maximum) {
  Declared d = makeOption(name, help, INT, std::to_string(value));
  d.minimum = minimum;
  d.maximum = maximum;
  index_ = declare(std::move(d));
}

// The default travels as text, and doubleText() reads back as the same double, so nothing is lost
// on the way.
Option::Option(const char* name, double value, const char* help, double minimum, double maximum) {
  Declared d = makeOption(name, help, DOUBLE, doubleText(value));
  d.minimum = minimum;
  d.maximum = maximum;
  index_ = declare(std::move(d));
}

Option::Option(const char* name, const char* value, const char* help) {
  index_ = declare(makeOption(name, help, TEXT, value ? value : ""));
}

Option::Option(const char* name, bool value, const char* help) {
  index_ = declare(makeOption(name, help, BOOL, value ? "true" : "false"));
}

Option::Option(const char* name, const char* value, std::initializer_list<const char*> choices, const char* help) {
  Declared d = makeOption(name, help, CHOICE, value ? value : "");
  // The choices must be in place before declare(), which looks for the default among them.
  for (const char* c : choices) d.choices.emplace_back(c ? c : "");
  index_ = declare(std::move(d));
}

int Option::asInt() const {
  const Declared& d = at(index_);
  if (d.type != INT) fail("the option --" + d.name + " is not a whole number");
  return std::stoi(d.value);
}

double Option::asDouble() const {
  const Declared& d = at(index_);
  // An INT is accepted too: its text "3" reads as 3.0.
  if (d.type != INT && d.type != DOUBLE) fail("the option --" + d.name + " is not a number");
  double v = 0;
  readDouble(d.value, v);
  return v;
}

bool Option::asBool() const {
  const Declared& d = at(index_);
  if (d.type != BOOL) fail("the option --" + d.name + " is not true or false");
  return d.value == "true";
}

const std::string& Option::text() const { return at(index_).value; }
bool Option::given() const { return at(index_).given; }
const std::string& Option::name() const { return at(index_).name; }

ParticipantField::ParticipantField(const char* name, const char* help) {
  index_ = declare(makeField(name, help, Option::TEXT));
}

ParticipantField::ParticipantField(const char* name, int minimum, int maximum, const char* help) {
  Declared d = makeField(name, help, Option::INT);
  d.minimum = minimum;
  d.maximum = maximum;
  index_ = declare(std::move(d));
}

ParticipantField::ParticipantField(const char* name, std::initializer_list<const char*> choices, const char* help) {
  Declared d = makeField(name, help, Option::CHOICE);
  for (const char* c : choices) d.choices.emplace_back(c ? c : "");
  index_ = declare(std::move(d));
}

bool ParticipantField::given() const { return at(index_).given; }
const std::string& ParticipantField::text() const { return at(index_).value; }
const std::string& ParticipantField::name() const { return at(index_).name; }

int ParticipantField::asInt() const {
  const Declared& d = at(index_);
  if (d.type != Option::INT) fail("the participant field --" + d.name + " is not a whole number");
  // A missing field holds "", on which std::stoi would throw its own exception, so this test must
  // come before the conversion.
  if (!d.given) fail("the participant field --" + d.name + " was not given");
  return std::stoi(d.value);
}

std::vector<std::string> missingParticipantFields() {
  std::vector<std::string> missing;
  for (const auto& d : declarations())
    if (d->field && !d->given) missing.push_back(d->name);
  return missing;
}

// Stores the normal form of the value and marks the field as given, which takes it off the list of
// missingParticipantFields(). On a refusal both value and mark stay unchanged. The name of an
// option is not found here.
bool setParticipantField(const std::string& name, const std::string& value, std::string& reason) {
  for (auto& d : declarations()) {
    if (!d->field || d->name != name) continue;
    std::string kept;
    if (!checkValue(*d, value, kept)) {
      reason = "--" + d->name + " takes " + takes(*d) + ", not " + quoted(value);
      return false;
    }
    d->value = kept;
    d->given = true;
    return true;
  }
  reason = "no participant field " + quoted(name) + " is declared";
  return false;
}

// Returns copies, so the list does not follow later changes to the values.
std::vector<DeclaredValue> declaredValues() {
  std::vector<DeclaredValue> out;
  for (const auto& d : declarations())
    out.push_back({d->name, d->help, d->type, d->field, !d->field || d->given, d->value, d->choices});
  return out;
}

namespace DeclaredOptions {

size_t size() { return declarations().size(); }

size_t find(const std::string& name) {
  const auto& all = declarations();
  for (size_t i = 0; i < all.size(); ++i)
    if (all[i]->name == name) return i;
  return all.size();
}

bool takesNameAlone(size_t index) { return at(index).type == Option::BOOL; }
std::string initial(size_t index) { return at(index).initial; }

// Stores nothing: the kept text takes effect when it is handed to apply(). A refusal reads like:
// --blocks takes a whole number from 1 to 10, not "12".
bool check(size_t index, const std::string& text, std::string& kept, std::string& reason) {
  const Declared& d = at(index);
  if (checkValue(d, text, kept)) return true;
  reason = "--" + d.name + " takes " + takes(d) + ", not " + quoted(text);
  return false;
}

// Looks in declaration order, which between source files depends on the order of their static
// initialisation.
std::string declarationFault() {
  for (const auto& d : declarations())
    if (!d->fault.empty())
      return std::string(d->field ? "the participant field " : "the option ") + quoted(d->name) + ": " + d->fault;
  return "";
}

std::string help() {
  std::string options, fields;
  for (const auto& d : declarations()) {
    std::string line = "  --" + d->name + " " + argumentWord(*d);
    // Help texts start at column 28: "  --blocks N" has 12 characters and gets 16 spaces. A longer
    // start gets two spaces instead.
    line += line.size() < 28 ? std::string(28 - line.size(), ' ') : std::string("  ");
    line += d->help;
    // rangeText() brings its own leading space, so the line reads "main blocks of trials; from 1
    // to 10 (default 2)".
    if (d->type == Option::INT || d->type == Option::DOUBLE) line += rangeText(*d).empty() ? "" : ";" + rangeText(*d);
    if (!d->field) line += " (default " + (d->initial.empty() ? std::string("empty") : d->initial) + ")";
    (d->field ? fields : options) += line + "\n";
  }
  std::string out;
  if (!options.empty()) out += "Options of this program:\n" + options + "\n";
  if (!fields.empty()) out += "About the participant:\n" + fields + "\n";
  return out;
}

// Does not check the texts again: they must be those check() kept, or the defaults from initial(),
// one for each index. Entries beyond the end of values keep what they have, and those beyond the
// end of given count as not given.
void apply(const std::vector<std::string>& values, const std::vector<bool>& given) {
  auto& all = declarations();
  for (size_t i = 0; i < all.size() && i < values.size(); ++i) {
    all[i]->value = values[i];
    all[i]->given = i < given.size() && given[i];
  }
}

}  // namespace DeclaredOptions
}  // namespace Oculomata
