/*
 * Builds the whole trial order in the constructor as a table of condition indices, which
 * condition() then only looks up. The table starts as the conditions in ascending order, repeated,
 * and is shuffled per repetition or as a whole. One generator seeded by the caller supplies the
 * draws in a fixed order, so changing how many are made changes the sequence a seed gives.
 */
#include "experiment/trial_sequence.h"

#include <limits>
#include <string>
#include <utility>

#include "core/exception.h"
#include "core/mt19937_generator.h"

namespace Oculomata {

namespace {
const char* const kArgumentError = "ARGUMENT ERROR";

// Fisher–Yates over [first, last): each place from the back takes an unbiased draw among those before it.
void shuffle(size_t* first, size_t* last, MT19937::Generator& generator) {
  // Stops at i = 1 because a single remaining place has nothing to swap with; empty ranges draw
  // nothing.
  for (size_t i = static_cast<size_t>(last - first); i > 1; i--) {
    const size_t j = generator.below(static_cast<uint32_t>(i));
    std::swap(first[i - 1], first[j]);
  }
}
}  // namespace

TrialSequence::TrialSequence(size_t conditions, int repetitions, Order order, uint32_t seed) {
  if (conditions == 0)
    throw Exception(typeid(TrialSequence), kArgumentError, "A trial sequence needs at least one condition (0 given).");
  if (repetitions < 1)
    throw Exception(typeid(TrialSequence), kArgumentError,
                    "The repetitions must be 1 or more (" + std::to_string(repetitions) + " given).");
  if (order != SEQUENTIAL && order != RANDOM && order != FULL_RANDOM)
    throw Exception(typeid(TrialSequence), kArgumentError,
                    "Unknown trial order " + std::to_string(static_cast<int>(order)) + ".");
  const size_t limit = std::numeric_limits<uint32_t>::max();
  // Dividing avoids overflow in the product: 3 repetitions allow up to 1431655765 conditions. The
  // limit also keeps the shuffle's cast to uint32_t lossless.
  if (conditions > limit / static_cast<size_t>(repetitions))
    throw Exception(typeid(TrialSequence), kArgumentError,
                    std::to_string(conditions) + " conditions × " + std::to_string(repetitions) +
                        " repetitions are more trials than a sequence holds (2^32 − 1).");
  trials_.resize(conditions * static_cast<size_t>(repetitions));
  // 3 conditions and 2 repetitions give 0 1 2 0 1 2.
  for (size_t t = 0; t < trials_.size(); t++) trials_[t] = t % conditions;
  MT19937::Generator generator(seed);
  // Each block holds every condition once and is shuffled separately, so the repetitions stay
  // balanced. SEQUENTIAL leaves the table as it is.
  if (order == RANDOM) {
    for (size_t r = 0; r < static_cast<size_t>(repetitions); r++)
      shuffle(trials_.data() + r * conditions, trials_.data() + (r + 1) * conditions, generator);
  } else if (order == FULL_RANDOM) {
    shuffle(trials_.data(), trials_.data() + trials_.size(), generator);
  }
}

size_t TrialSequence::condition(size_t trial) const {
  if (trial >= trials_.size())
    throw Exception(typeid(TrialSequence), kArgumentError,
                    "Trial " + std::to_string(trial) + " is out of range (" + std::to_string(trials_.size()) +
                        " trials).");
  return trials_[trial];
}

}  // namespace Oculomata
