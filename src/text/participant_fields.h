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
struct ParticipantQuestion {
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
                                                        const std::vector<ParticipantQuestion>& fields);
// Asks, in one Form, for the program's declared participant fields (process/options.h) that
// the command line did not give, each with its help line as the question (a choice for a
// field of choices), and gives each its answer; an answer the field refuses (a number out of
// its range) is asked again with the reason. Returns how many were asked (0: nothing was
// missing, nothing shown). Throws as Form does.
int askMissingParticipantFields(Canvas& canvas, const Font& font);

}  // namespace Oculomata
