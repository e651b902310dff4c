/*
 * Checks which stored procedure a run calls and when the console is switched on. The free
 * functions count their calls in globals, and the first also records the console state it sees
 * while running. The fixture resets these globals and the console around each test, since they
 * outlive any one test.
 */
#include <gtest/gtest.h>

#include <cstddef>

#include "app/procedure.h"
#include "console/console.h"

using namespace Oculomata;

namespace {
int plainCalls = 0;
int canvasCalls = 0;
bool consoleOnDuringRun = false;
void plain() {
  plainCalls++;
  consoleOnDuringRun = VariableMonitor_Console::isDrawing();
}
void withCanvas(Canvas&) { canvasCalls++; }

class ProcedureTest : public ::testing::Test {
protected:
  void SetUp() override {
    plainCalls = canvasCalls = 0;
    consoleOnDuringRun = false;
    VariableMonitor_Console::switchdrawing(false);
  }
  void TearDown() override { VariableMonitor_Console::switchdrawing(false); }
};
}  // namespace

TEST_F(ProcedureTest, DemoSwitchesTheConsoleOnBeforeTheProcedure) {
  Procedure p;
  p.setDesign(Procedure::DEMO);
  p.setProcedure(plain);
  p.run();
  EXPECT_EQ(plainCalls, 1);
  EXPECT_TRUE(consoleOnDuringRun);
  EXPECT_TRUE(VariableMonitor_Console::isDrawing());
}

TEST_F(ProcedureTest, RunCallsOnlyTheKindSetLast) {
  Procedure p;
  p.setDesign(Procedure::DEMO);
  p.setProcedure(plain);
  p.setProcedure(withCanvas);
  p.run();
  EXPECT_EQ(plainCalls, 0);
  // The DEMO design switches the console on even though this run had no plain procedure left to
  // call.
  EXPECT_TRUE(VariableMonitor_Console::isDrawing());
  // The procedures here never touch their canvas: any properly aligned storage will do.
  alignas(alignof(std::max_align_t)) static unsigned char storage[64];
  Canvas& none = *reinterpret_cast<Canvas*>(storage);
  p.run(none);
  EXPECT_EQ(canvasCalls, 1);

  Procedure q;
  q.setDesign(Procedure::PLAIN);
  q.setProcedure(plain);
  // The DEMO runs left the console on, so it must be off here for the last check to say anything
  // about PLAIN.
  VariableMonitor_Console::switchdrawing(false);
  q.run(none);
  EXPECT_EQ(plainCalls, 0);
  q.run();
  EXPECT_EQ(plainCalls, 1);
  EXPECT_FALSE(consoleOnDuringRun);
}

TEST_F(ProcedureTest, FreshProcedureRunsNothing) {
  Procedure p;
  p.run();
  EXPECT_EQ(plainCalls + canvasCalls, 0);
}
