#pragma once
// Moved to the process facts' own folder; this name stays for programs that include it.
#include "process/app_info.h"
