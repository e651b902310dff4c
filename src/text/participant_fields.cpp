// askParticipantFields: the fields as the items of one Form.
#include "text/participant_fields.h"

#include "process/options.h"
#include "text/form.h"

namespace Oculomata {

std::map<std::string, std::string> askParticipantFields(Canvas& canvas, const Font& font,
                                                        const std::vector<ParticipantQuestion>& fields) {
  std::map<std::string, std::string> out;
  if (fields.empty()) return out;
  Form form(font);
  for (const ParticipantQuestion& f : fields) {
    const std::string& label = f.label.empty() ? f.name : f.label;
    if (f.options.empty())
      form.text(f.name, label, [](const std::string& line) {
        // An empty result accepts the line; any other text is the message shown before asking
        // again.
        return line.find_first_not_of(" \t") == std::string::npos ? std::string("Please fill this in.") : std::string();
      });
    else
      form.choice(f.name, label, f.options);
  }
  const FormAnswers answers = form.show(canvas);
  for (const std::string& name : answers.names()) out[name] = answers.at(name).text;
  return out;
}

int askMissingParticipantFields(Canvas& canvas, const Font& font) {
  const std::vector<std::string> missing = missingParticipantFields();
  if (missing.empty()) return 0;
  Form form(font);
  for (const DeclaredValue& d : declaredValues()) {
    if (!d.participantField || d.hasValue) continue;
    const std::string label = d.help.empty() ? d.name : d.help;
    if (!d.choices.empty()) {
      form.choice(d.name, label, d.choices);
      continue;
    }
    // The field's own rule checks the line, so the participant is asked again with its reason.
    const std::string name = d.name;
    // The name is captured by value because the check runs during show, when this loop's variables
    // are gone. Accepting a line also stores it: setParticipantField is called here, and the
    // reason it gives for a refusal becomes the message.
    form.text(name, label, [name](const std::string& line) {
      if (line.find_first_not_of(" \t") == std::string::npos) return std::string("Please fill this in.");
      std::string reason;
      if (!setParticipantField(name, line, reason)) return reason;
      return std::string();
    });
  }
  const FormAnswers answers = form.show(canvas);
  for (const std::string& name : answers.names()) {
    std::string reason;
    // Choice items carry no check, so this is where their answers reach the fields; typed lines
    // have already been through setParticipantField in their check.
    setParticipantField(name, answers.at(name).text, reason);
  }
  // Counted from the list taken before the form was shown, since the answers have filled those
  // fields by now.
  return static_cast<int>(missing.size());
}

}  // namespace Oculomata
