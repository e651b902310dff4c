// The user area on Windows: the working folder is left where the program was started.
#include "platform/user_area.h"

namespace Oculomata {

void File::setCurrentDirectoryUserArea() {}

}  // namespace Oculomata
