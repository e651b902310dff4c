#pragma once
// Private to the library: not installed, not part of <oculomata.h>.
// The list of declared options and participant fields, for the command line's reader.
#include <cstddef>
#include <string>
#include <vector>

namespace Oculomata {
namespace DeclaredOptions {

// The number of declared options and fields.
size_t size();
// The index of the declared name (without dashes), or size() when none has it.
size_t find(const std::string& name);
// Whether the declared one takes its name alone (a bool option).
bool takesNameAlone(size_t index);
// Its value when none is given: an option's default, "" for a participant field.
std::string initial(size_t index);
// Checks text for the declared one: true with the value as it is kept (a bool as "true" or
// "false"), else false with a line that says what it takes ("--blocks takes ...").
bool check(size_t index, const std::string& text, std::string& kept, std::string& reason);
// The first fault of a declaration (a bad name, a name twice, a default outside its
// range), or "".
std::string declarationFault();
// The --help section of the options and fields ("" when there are none).
std::string help();
// Gives the declared ones their values (the command line's, in declaration order).
void apply(const std::vector<std::string>& values, const std::vector<bool>& given);

}  // namespace DeclaredOptions
}  // namespace Oculomata
