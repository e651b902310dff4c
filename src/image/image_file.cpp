// Choosing a file-format bridge by the file name's extension.
#include <memory>
#include <string>

#include "core/exception.h"
#include "image/image.h"
#include "image/image_formats.h"

namespace Oculomata {

namespace {
// The bridge for the text after the path's last dot; throws for anything but "png".
std::unique_ptr<IMAGE_FORMATS::IAMGE_FORMAT> bridgeFor(const std::string& path) {
  const std::string::size_type dot = path.rfind('.');
  if (dot != std::string::npos && path.compare(dot + 1, std::string::npos, "png") == 0)
    return std::make_unique<IMAGE_FORMATS::PNG_BRIDGE>();
  throw Exception(typeid(Image), "File Type Error", "Specified image type is not supported.");
}
}  // namespace

Image& Image::load(std::string path) {
  release();
  bridgeFor(path)->load(path.c_str(), this);
  return *this;
}

Image& Image::load(const char* path) { return load(std::string(path ? path : "")); }

Image& Image::save(std::string path) {
  if (!hasBitmap_) throw Exception(typeid(Image), "Memory Error", "Image does not have its instance.");
  bridgeFor(path)->save(path.c_str(), this);
  return *this;
}

Image& Image::save(const char* path) {
  if (!hasBitmap_) throw Exception(typeid(Image), "Memory Error", "Image does not have its instance.");
  return save(std::string(path ? path : ""));
}

}  // namespace Oculomata
