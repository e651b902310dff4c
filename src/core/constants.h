#pragma once

namespace Oculomata {

// The framework's pi: the double nearest to this 15-digit decimal, on purpose not M_PI.
constexpr double PI = 3.14159265358979;

}  // namespace Oculomata
