/*
 * Runs initialize() twice in one process under a temporary home, to show that the first call sets
 * everything up and the second does nothing.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "app/initialize.h"
#include "core/random.h"
#include "input/input.h"

using namespace Oculomata;

TEST(Initialize, RunsItsStepsOnce) {
  char tmpl[] = "/tmp/oculomata-init-XXXXXX";
  std::string home = mkdtemp(tmpl);
  setenv("HOME", home.c_str(), 1);
  char before[PATH_MAX];
  ASSERT_TRUE(getcwd(before, sizeof before));

  // The flag belongs to the whole process, so this holds only if nothing has called initialize()
  // earlier in it.
  EXPECT_FALSE(is_initialized);
  initialize();
  EXPECT_TRUE(is_initialized);
  EXPECT_TRUE(Input::runningInputListner);
  char after[PATH_MAX];
  ASSERT_TRUE(getcwd(after, sizeof after));
  EXPECT_EQ(std::string(after), home + "/Documents/Oculomata");

  // A second call neither reseeds nor moves: the sequence goes on and the folder stays.
  randomize(99);
  double first = Oculomata::random();
  // Seeding again rewinds the sequence, so the next draw must equal first unless initialize()
  // touches the generator.
  randomize(99);
  ASSERT_EQ(chdir("/"), 0);
  initialize();
  EXPECT_EQ(Oculomata::random(), first);
  ASSERT_TRUE(getcwd(after, sizeof after));
  EXPECT_EQ(std::string(after), "/");

  Input::stopListener();
  ASSERT_EQ(chdir(before), 0);
}
