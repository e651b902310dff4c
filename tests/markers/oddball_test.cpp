// oculomata-oddball end to end, in a network namespace of its own: the program runs with an
// LSL outlet and a serial trigger (a socat pty pair); an observer reads the screen and
// presses Space for each red square. The events file must hold the seeded order's stimuli
// and the presses, the trigger box and the LSL receiver the same codes in the same order.
#include <atomic>
#include <thread>

#include "examples/example_support.h"
#include "experiment/trial_sequence.h"
#include "lsl_receiver.h"
#include "markers_support.h"

namespace {

using ExampleTest::ExampleProgramTest;

TEST_F(ExampleProgramTest, OddballMarksEveryStimulusAndPressOnEveryOutput) {
  ASSERT_EQ(LslTest::outsideLoopbackNamespace(), "");
  char name[] = "/tmp/oddball-test-XXXXXX";
  ASSERT_NE(mkdtemp(name), nullptr);
  const std::string folder = name;
  MarkersTest::PtyPair box(folder);
  ASSERT_TRUE(box.ok());
  const int trials = 10;
  const uint32_t seed = 7;
  ExampleTest::ProgramRun run(OCULOMATA_ODDBALL, {},
                              {"--trials", std::to_string(trials), "--seed", std::to_string(seed), "--serial",
                               box.port(), "--pulse-ms", "5", "--lsl", "OddballDriven"});
  ASSERT_TRUE(run.started());
  const auto streams = LslTest::resolve("name='OddballDriven' and type='Markers'", 10);
  ASSERT_EQ(streams.size(), 1u) << run.output();
  LslTest::Inlet inlet;
  std::string why;
  ASSERT_TRUE(inlet.open(streams[0], why)) << why;
  // The first screen: grey with the instructions.
  ExampleTest::waitForScreen([](const ExampleTest::ScreenShot& s) { return s.at(512, 384).r == 255; }, 20);
  ASSERT_TRUE(VantorelTest::tapKey("space"));

  // The observer: Space once for each red square it sees.
  int answered = 0;
  bool red = false;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (run.running() && std::chrono::steady_clock::now() < until) {
    const ExampleTest::ScreenShot s = VantorelTest::grabScreen();
    if (!s.ok()) continue;
    const auto& p = s.at(512 + 40, 384);
    const bool now = p.r == 255 && p.g == 0 && p.b == 0;
    if (now && !red) {
      ASSERT_TRUE(VantorelTest::tapKey("space"));
      ++answered;
    }
    red = now;
  }
  ASSERT_TRUE(run.waitEnd(ExampleTest::kEndSeconds)) << run.output();
  EXPECT_EQ(run.status(), 0) << run.output();
  const std::string out = run.output();
  const size_t at = out.find("Events: ");
  ASSERT_NE(at, std::string::npos) << out;
  const std::string eventsPath = out.substr(at + 8, out.find('\n', at) - at - 8);

  // The events: the stimuli in the seeded order, each target followed by its press.
  const Oculomata::TrialSequence order(5, trials / 5, Oculomata::TrialSequence::RANDOM, seed);
  std::vector<int> expected;
  int targets = 0;
  for (int i = 0; i < trials; ++i) {
    const bool target = order.condition(static_cast<size_t>(i)) == 0;
    expected.push_back(target ? 2 : 1);
    if (target) {
      expected.push_back(3);
      ++targets;
    }
  }
  EXPECT_EQ(answered, targets);
  const auto rows = MarkersTest::lines(MarkersTest::readFile(eventsPath));
  ASSERT_FALSE(rows.empty()) << eventsPath;
  std::vector<int> values;
  for (size_t i = 1; i < rows.size(); ++i) {
    const auto c = MarkersTest::cells(rows[i]);
    ASSERT_EQ(c.size(), 5u) << rows[i];
    values.push_back(std::stoi(c[3]));
    EXPECT_EQ(c[2], values.back() == 1 ? "standard" : values.back() == 2 ? "target" : "response");
    EXPECT_EQ(c[4], std::to_string(i - 1));  // the LSL sample number
  }
  EXPECT_EQ(values, expected);

  // The same codes at the trigger box (each followed by its 0) and at the receiver.
  const auto bytes = box.read(2 * expected.size(), 5);
  std::vector<int> codes;
  for (const auto& b : bytes)
    if (b.first) codes.push_back(b.first);
  EXPECT_EQ(codes, expected);
  std::vector<int> samples;
  LslTest::Sample s;
  while (inlet.read(s, 2)) samples.push_back(s.value);
  EXPECT_EQ(samples, expected);
  EXPECT_TRUE(inlet.ended());
  EXPECT_EQ(system(("rm -rf '" + folder + "'").c_str()), 0);
}

}  // namespace
