// The shelf allocator of the accelerator buffer, without a canvas.
#include <gtest/gtest.h>

#include <vector>

#include "image/api_image_properties.h"
#include "image_test_helpers.h"

using namespace Oculomata;
using ImageTest::expectThrow;

namespace {

class Regist : public ::testing::Test {
protected:
  // Every test starts from a fresh registry (it is process-wide and never shrinks).
  void SetUp() override {
    APIImageProperties::initialized_ = false;
    APIImageProperties props;
    (void)props;
  }
  static void take(int w, int h, int expectLeft, int expectTop, int dw = 1024, int dh = 768) {
    int left = -99, top = -99;
    try {
      EXPECT_TRUE(APIImageProperties::regist(dw, dh, w, h, left, top));
    } catch (const Exception& e) {
      ADD_FAILURE() << w << "x" << h << " refused: " << e.to_s();
      return;
    }
    EXPECT_EQ(left, expectLeft) << w << "x" << h;
    EXPECT_EQ(top, expectTop) << w << "x" << h;
  }
  static void refuse(int w, int h, int dw = 1024, int dh = 768) {
    int left = -99, top = -99;
    expectThrow([&] { APIImageProperties::regist(dw, dh, w, h, left, top); }, typeid(APIImageProperties),
                "Memory Error", "Image accelerater failed to allocate VRAM.");
    EXPECT_EQ(left, -99);
    EXPECT_EQ(top, -99);
  }
};

TEST_F(Regist, FreshTables) {
  EXPECT_EQ(APIImageProperties::max_reg, 10);
  EXPECT_EQ(APIImageProperties::bottoms_[0], -1);
  for (int i = 1; i <= 10; ++i) EXPECT_EQ(APIImageProperties::bottoms_[i], 0) << i;
  for (int i = 0; i < 10; ++i) EXPECT_EQ(APIImageProperties::rights_[i], -1) << i;
  // Later constructions leave the tables alone.
  take(10, 10, 0, 0);
  APIImageProperties again;
  (void)again;
  EXPECT_EQ(APIImageProperties::rights_[1], 9);
}

TEST_F(Regist, TheFiveRegionExample) {
  take(300, 200, 0, 0);
  EXPECT_EQ(APIImageProperties::bottoms_[1], 199);
  EXPECT_EQ(APIImageProperties::rights_[1], 299);
  take(300, 100, 300, 0);
  take(500, 250, 0, 200);
  EXPECT_EQ(APIImageProperties::bottoms_[2], 449);
  take(400, 300, 500, 200);
  EXPECT_EQ(APIImageProperties::bottoms_[2], 499);
  take(600, 100, 0, 500);
  EXPECT_EQ(APIImageProperties::bottoms_[3], 599);
  EXPECT_EQ(APIImageProperties::rights_[3], 599);
}

TEST_F(Regist, RegionsStayInsideTheBuffer) {
  // The whole display fits exactly; after it nothing does, not even one pixel past its edge.
  take(1024, 768, 0, 0);
  refuse(1, 1);
}

TEST_F(Regist, LastColumnAndRowAreUsable) {
  take(1000, 700, 0, 0);
  take(24, 10, 1000, 0);   // ends in column 1023
  take(1, 1, 0, 700);      // shelf 1 has no column left: shelf 2 starts under it
  SetUp();
  take(1024, 767, 0, 0);
  take(1024, 1, 0, 767);   // the last row is a shelf of its own
}

TEST_F(Regist, TooLargeNeverFits) {
  refuse(1025, 10);
  refuse(10, 769);
  refuse(1026, 770);
  EXPECT_EQ(APIImageProperties::rights_[1], -1) << "a refusal reserves nothing";
}

TEST_F(Regist, ShelvesFillUpAndThenRefuse) {
  // Nine shelves of 80 rows fill 720 rows; a tenth region has no shelf.
  for (int i = 0; i < 9; ++i) take(1000, 80, 0, i * 80);
  refuse(1000, 80);
  refuse(100, 10);  // no shelf has 100 columns left, and none can grow
  take(24, 80, 1000, 0);
}

TEST_F(Regist, NoShelfStartsBelowAnUnusedOne) {
  // Shelf 1 is full in width and nearly the display's height; shelf 2 cannot take a region
  // that would pass the display's bottom. A third shelf under the unused second one would
  // start at row 1 and overlap shelf 1, so the region is refused.
  take(1024, 700, 0, 0);
  refuse(100, 100);
  take(100, 68, 0, 700);
}

// Each case starts from a fresh registry on a 1024 x 768 display; a step expecting left -1
// must be refused.
struct RegistStep {
  int w, h, left, top;
};
struct RegistCase {
  const char* label;
  std::vector<RegistStep> steps;
};

TEST_F(Regist, FreshRegistrySequences) {
  const RegistCase cases[] = {
      // Shelf 1 holding only one-row regions ends at row 0, the bottom a shelf never used has.
      {"one-row shelf then a taller region", {{1024, 1, 0, 0}, {10, 10, 0, 1}}},
      {"one-row shelves stacked", {{1024, 1, 0, 0}, {1024, 1, 0, 1}, {1024, 1, 0, 2}, {10, 10, 0, 3}}},
      {"one-row shelf grows while the next is unused", {{10, 1, 0, 0}, {10, 5, 10, 0}, {1004, 5, 20, 0}, {1, 1, 0, 5}}},
      {"one-row shelf does not grow over a used shelf",
       {{1000, 1, 0, 0}, {1024, 3, 0, 1}, {20, 1, 1000, 0}, {4, 2, 0, 4}}},
      {"single column regions", {{1, 768, 0, 0}, {1, 1, 1, 0}, {1023, 768, -1, -1}, {1022, 768, 2, 0}, {1, 1, -1, -1}}},
      {"whole display", {{1024, 768, 0, 0}, {1, 1, -1, -1}}},
      {"nine shelves of one row", {{1024, 1, 0, 0}, {1024, 1, 0, 1}, {1024, 1, 0, 2}, {1024, 1, 0, 3}, {1024, 1, 0, 4},
                                   {1024, 1, 0, 5}, {1024, 1, 0, 6}, {1024, 1, 0, 7}, {1024, 1, 0, 8}, {1, 1, -1, -1}}},
  };
  for (const RegistCase& c : cases) {
    SCOPED_TRACE(c.label);
    SetUp();
    for (const RegistStep& s : c.steps) {
      if (s.left < 0) refuse(s.w, s.h);
      else take(s.w, s.h, s.left, s.top);
    }
  }
}

}  // namespace
