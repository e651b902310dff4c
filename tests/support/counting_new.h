#pragma once
// A counting global operator new, for the test programs that check that frames allocate
// nothing. Linking support/counting_new.cpp into a program replaces every plain form of
// new and delete in it; allocations are counted on the thread that sets counting, so a
// listener or driver thread is not watched.
namespace CountingNew {

// Whether this thread's allocations are counted now.
extern thread_local bool counting;
// This thread's allocations counted so far (set it to 0 to start again).
extern thread_local long allocations;

}  // namespace CountingNew
