#pragma once
// The order of an experiment's trials over its conditions, reproducible from a seed on
// every platform (its own MT19937, seeded with the seed; the framework's generator is
// left alone).
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Oculomata {

class TrialSequence {
public:
  // SEQUENTIAL: 0 … n−1 repeated; RANDOM: each repetition its own permutation;
  // FULL_RANDOM: all trials shuffled together.
  enum Order { SEQUENTIAL, RANDOM, FULL_RANDOM };

  // The trials of conditions × repetitions in the given order; throws for no conditions or repetitions < 1.
  TrialSequence(size_t conditions, int repetitions, Order order, uint32_t seed);
  // conditions × repetitions.
  size_t size() const { return trials_.size(); }
  // The condition row of trial i, from 0; throws when i is out of range.
  size_t condition(size_t trial) const;

private:
  std::vector<size_t> trials_;
};

}  // namespace Oculomata
