#pragma once
// Keeps the GL drivers a canvas loaded in memory until the process ends. Closing the last
// canvas unloads the driver, and the blocks it keeps for the life of the process are then
// reported by the leak check with stacks that point nowhere, which no suppression can name.
// Call once a canvas is open.
namespace OculomataTest {

void holdGlDrivers();

}  // namespace OculomataTest
