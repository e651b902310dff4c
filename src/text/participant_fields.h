#pragma once
// Asking the participant, on the screen, for the session's fields that the command line did
// not give (a participant code, a group, an age ...). Linux only (it draws text). Main thread only.
#include <map>
#include <string>
#include <vector>

namespace Oculomata {

class Canvas;
class Font;

// One field to ask for.
struct ParticipantField {
  // The field's key in the answers (not empty, unique among the fields asked).
  std::string name;
  // The question shown; empty: the name.
  std::string label;
  // The values to choose from; empty: a line typed freely, which must not be empty or
  // spaces alone.
  std::vector<std::string> options;
};

// Shows one Form with an item for each field, in order: a choice of its options, or a text
// item that asks again while its line is empty or spaces alone (with the message "Please
// fill this in."), and returns each field's answer by name. Throws as Form does (TextEntryAbandoned on
// Escape); an empty list asks nothing and returns no answers.
std::map<std::string, std::string> askParticipantFields(Canvas& canvas, const Font& font,
                                                        const std::vector<ParticipantField>& fields);

}  // namespace Oculomata
