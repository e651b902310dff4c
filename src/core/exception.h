#pragma once
// The framework's one error type: which class raised it, a short title and a message.
#include <string>
#include <typeinfo>

namespace Oculomata {

class Exception {
public:
  // No class, no title, no message: reads as "Oculomata::Exception [] ".
  Exception();
  // The raising class only.
  explicit Exception(const std::type_info& type);
  // A single text without a class is the message.
  Exception(const std::string& message);
  Exception(const char* message);
  // A single text with a class is the title.
  Exception(const std::type_info& type, const std::string& title);
  Exception(const std::type_info& type, const char* title);
  // Class, title and message.
  Exception(const std::type_info& type, const std::string& title, const std::string& message);
  Exception(const std::type_info& type, const char* title, const char* message);

  // "<class name> [<title>] <message>", with no line end.
  std::string to_s() const;

  // The raising class's run-time type.
  const std::type_info& type() const { return *type_; }
  // The kind of error ("SIZE ERROR", "API Error", ...); may be empty.
  const std::string& title() const { return title_; }
  // The explanation; may be empty.
  const std::string& message() const { return message_; }

private:
  const std::type_info* type_;  // never owned: type descriptions live for the whole process
  std::string title_;
  std::string message_;
};

// A readable class name for a run-time type ("Oculomata::Rectangle").
std::string readableTypeName(const std::type_info& type);

}  // namespace Oculomata
