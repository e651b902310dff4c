/*
 * Stores an error's class, title and message, and joins them into one line of text with the class
 * name made readable through the C++ ABI's demangler.
 */
#include "core/exception.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace Oculomata {

Exception::Exception() : type_(&typeid(Exception)) {}
Exception::Exception(const std::type_info& type) : type_(&type) {}
Exception::Exception(const std::string& message) : type_(&typeid(Exception)), message_(message) {}
// Null becomes an empty text, because constructing a std::string from a null pointer is undefined.
Exception::Exception(const char* message) : Exception(std::string(message ? message : "")) {}
Exception::Exception(const std::type_info& type, const std::string& title)
    : type_(&type), title_(title) {}
Exception::Exception(const std::type_info& type, const char* title)
    : Exception(type, std::string(title ? title : "")) {}
Exception::Exception(const std::type_info& type, const std::string& title,
                     const std::string& message)
    : type_(&type), title_(title), message_(message) {}
Exception::Exception(const std::type_info& type, const char* title, const char* message)
    : Exception(type, std::string(title ? title : ""), std::string(message ? message : "")) {}

std::string Exception::to_s() const {
  return readableTypeName(*type_) + " [" + title_ + "] " + message_;
}

std::string readableTypeName(const std::type_info& type) {
  int status = 0;
  // The demangler returns a malloc'd buffer, so the owner has to release it with std::free rather
  // than delete.
  std::unique_ptr<char, void (*)(void*)> name(
      abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
  // If demangling fails, the implementation's own type name is returned instead.
  if (status == 0 && name) return name.get();
  return type.name();
}

}  // namespace Oculomata
