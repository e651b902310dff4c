// Centring a rectangle on an image.
#include "core/rectangle.h"
#include "image/image.h"

namespace Oculomata {

Rectangle& Rectangle::centering(Image& image) { return centering(image.getCenter()); }

}  // namespace Oculomata
