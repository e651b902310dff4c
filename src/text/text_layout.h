#pragma once
// TextLayout lives with the other small value types; this name stays for programs that use it.
#include "core/text_layout.h"
