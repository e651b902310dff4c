#pragma once
// The key pump's side of the event queue: key and button messages into InputEvents.
// Main thread only.
#include <windows.h>

#include "platform/clock.h"

namespace Oculomata {
namespace WinInput {

// Queues message if it is a key or button message, stamped with read, the moment the pump
// took it. Auto-repeated key-downs are not queued.
void queueMessage(const MSG& message, const Clock& read);

}  // namespace WinInput
}  // namespace Oculomata
