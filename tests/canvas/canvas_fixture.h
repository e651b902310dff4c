#pragma once
// One virtual X server and one open 1024x768 canvas shared by the tests of a program,
// so each program opens a single canvas. Each test starts from a black back buffer.
#include <gtest/gtest.h>

#include <memory>

#include "canvas/canvas.h"
#include "pixels.h"
#include "support/virtual_x.h"

class CanvasFixture : public ::testing::Test {
protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;

  // The back buffer as drawn so far (read before any swap).
  CanvasTest::Snapshot back() const;

  static std::unique_ptr<OculomataTest::VirtualX> server;
  static std::unique_ptr<Oculomata::Canvas> canvas;
  static int framesAfterOpening;
  static int failedAfterOpening;

  static constexpr CanvasTest::RGB black{0, 0, 0};
  static constexpr CanvasTest::RGB white{255, 255, 255};
};
