#pragma once
#include <string>

namespace Oculomata {

// The framework's application and experiment names, set before main.
struct AppInfo {
  static std::string appname;  // "Oculomata": chooses the user folder
  static std::string expname;  // empty; free for the experiment's own use
};

}  // namespace Oculomata
