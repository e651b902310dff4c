#pragma once
// Moved to the process facts' own folder; this name stays for programs that include it.
#include "process/build_info.h"
