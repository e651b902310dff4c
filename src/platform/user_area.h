#pragma once

namespace Oculomata {

// The user's own area for files.
class File {
public:
  // Makes the user's area ("Documents/Oculomata/" in the home) the working folder,
  // creating it owner-only where missing. Reports no failure.
  static void setCurrentDirectoryUserArea();
};

}  // namespace Oculomata
