#pragma once
// What the library is: its version and the git commit it was built from.

namespace Oculomata {

// The library's version, "major.minor.patch".
const char* version();
// The git commit the library was built from (short hash, "-dirty" when the tree differed
// from it), or "unknown".
const char* buildCommit();

}  // namespace Oculomata
