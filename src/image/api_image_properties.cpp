#include "image/api_image_properties.h"

#include <algorithm>

#include "core/exception.h"

namespace Oculomata {

int APIImageProperties::max_reg = 10;
int APIImageProperties::rights_[11] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
int APIImageProperties::bottoms_[11] = {-1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
bool APIImageProperties::initialized_ = false;

APIImageProperties::APIImageProperties() {
  if (initialized_) return;
  for (int i = 0; i < max_reg; ++i) {
    rights_[i] = -1;
    bottoms_[i] = 0;
  }
  bottoms_[0] = -1;
  initialized_ = true;
}

bool APIImageProperties::regist(int displayWidth, int displayHeight, int width, int height, int& left,
                                int& top) {
  // The sums are taken in 64 bits so that absurd sizes cannot wrap into a fit.
  // A shelf is in use once it holds a region, which its columns tell (rights_ >= 0). Its
  // bottom row cannot tell it: shelf 1 holding regions one row high ends at row 0, which
  // is also the bottom of a shelf never used.
  const auto used = [](int shelf) { return rights_[shelf] >= 0; };
  for (int i = 1; i < max_reg; ++i) {
    // Shelves fill from the top: a shelf below one never used would start at row 1 and
    // overlap the shelves above, so the search stops there.
    if (i > 1 && !used(i - 1)) break;
    const long long above = bottoms_[i - 1];
    // The region's last column and row must lie inside the buffer (index display size - 1).
    if (static_cast<long long>(rights_[i]) + width > displayWidth - 1) continue;
    const bool fitsUnder = used(i) && above + height <= bottoms_[i];
    const bool mayGrow = above + height <= displayHeight - 1 && !used(i + 1);
    if (!fitsUnder && !mayGrow) continue;
    left = rights_[i] + 1;
    top = bottoms_[i - 1] + 1;
    rights_[i] = left + width - 1;
    bottoms_[i] = std::max(bottoms_[i], bottoms_[i - 1] + height);
    return true;
  }
  throw Exception(typeid(APIImageProperties), "Memory Error", "Image accelerater failed to allocate VRAM.");
}

}  // namespace Oculomata
