// askParticipantFields: the fields as the items of one Form.
#include "text/participant_fields.h"

#include "text/form.h"

namespace Oculomata {

std::map<std::string, std::string> askParticipantFields(Canvas& canvas, const Font& font,
                                                        const std::vector<ParticipantField>& fields) {
  std::map<std::string, std::string> out;
  if (fields.empty()) return out;
  Form form(font);
  for (const ParticipantField& f : fields) {
    const std::string& label = f.label.empty() ? f.name : f.label;
    if (f.options.empty())
      form.text(f.name, label, [](const std::string& line) {
        return line.find_first_not_of(" \t") == std::string::npos ? std::string("Please fill this in.") : std::string();
      });
    else
      form.choice(f.name, label, f.options);
  }
  const FormAnswers answers = form.show(canvas);
  for (const std::string& name : answers.names()) out[name] = answers.at(name).text;
  return out;
}

}  // namespace Oculomata
