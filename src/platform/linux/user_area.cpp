// The user area on Linux: ~/Documents/Oculomata/ (or ~/Library/ for another app name).
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "process/app_info.h"
#include "platform/user_area.h"

namespace Oculomata {

namespace {
std::string homeFolder() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return {};
}

// Enters folder (relative to the working folder), making each missing component with 0700.
void enterOrCreate(const std::string& folder) {
  if (chdir(folder.c_str()) == 0) return;
  std::string::size_type pos = 0;
  while ((pos = folder.find('/', pos + 1)) != std::string::npos) {
    mkdir(folder.substr(0, pos).c_str(), 0700);
  }
  mkdir(folder.c_str(), 0700);
  if (chdir(folder.c_str()) != 0) {
    // Nothing to report: the working folder stays where the last change left it.
  }
}
}  // namespace

void File::setCurrentDirectoryUserArea() {
  const std::string home = homeFolder();
  if (!home.empty() && chdir(home.c_str()) != 0) return;  // never create folders elsewhere
  if (home.empty()) return;
  enterOrCreate(AppInfo::appname == "Oculomata" ? "Documents/Oculomata/" : "Library/");
}

}  // namespace Oculomata
