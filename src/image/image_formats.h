#pragma once
// File-format bridges between images and files. A bridge lives for one load or save.
#include <cstdio>
#include <vector>

#include "image/image.h"
#include "platform/file_replacement.h"

struct png_struct_def;
struct png_info_def;

namespace Oculomata {
namespace IMAGE_FORMATS {

// Abstract base of all format bridges.
class IAMGE_FORMAT {
public:
  virtual ~IAMGE_FORMAT() {}
  // Reads the file at path into image (which the bridge allocates).
  virtual void load(const char* path, Image* image) = 0;
  // Writes image to the file at path.
  virtual void save(const char* path, Image* image) = 0;

protected:
  // Copies the image's byte buffer, line size, layout and precision into the bridge.
  void readTargetMemoryAlignment(Image* image);

  // The image's bytes, line size, layout and precision, as readTargetMemoryAlignment copied them.
  unsigned char* targetBitmap_ = nullptr;
  int targetLineBytes_ = 0;
  Image::PixelComponentsCnt targetComponents_ = Image::RGB;
  Image::PixelComponentsPrecision targetPrecision_ = Image::BYTE;
};

// PNG through libpng's stdio interface: 8-bit grey, RGB and RGBA, rows read and written
// straight from the image buffer. Other PNG kinds are converted to one of those on reading.
class PNG_BRIDGE : public IAMGE_FORMAT {
public:
  PNG_BRIDGE() {}
  // Destroys any library structures and closes the file.
  ~PNG_BRIDGE() override;
  PNG_BRIDGE(const PNG_BRIDGE&) = delete;
  PNG_BRIDGE& operator=(const PNG_BRIDGE&) = delete;

  // open "rb", check_before_read, read.
  void load(const char* path, Image* image) override;
  // Refuses a FLOAT image before touching the path, then writes a new file that replaces
  // the one at path only once it is complete: a failed save leaves the old file as it was.
  void save(const char* path, Image* image) override;

  // Opens the file if none is open; throws "FILE ACCESS ERROR".
  void open(const char* path, const char* mode);
  // Closes the file if open (abandoning an unfinished replacement); returns false when
  // closing reported an error.
  bool close();
  // Signature test and reading set-up; throws "The requested file is not PNG.".
  void check_before_read();
  // Allocates the image and reads all rows.
  void read(Image* image);
  // Writing set-up; throws "The requested data is not able to be put as a PNG file.".
  void prepare_before_write();
  // Writes the header and all rows.
  void write(Image* image);

private:
  void destroyRead();
  void destroyWrite();
  [[noreturn]] void failRead();
  [[noreturn]] void failWrite();

  std::FILE* file_ = nullptr;
  bool opened_ = false;
  png_struct_def* png_ = nullptr;
  png_info_def* info_ = nullptr;
  png_info_def* endInfo_ = nullptr;
  bool writing_ = false;
  // The file being saved, written beside its target until it is complete.
  APIFileReplacement replacement_;
  bool replacing_ = false;
  // Row pointers into the image buffer; a member so that an error return cannot leak it.
  std::vector<unsigned char*> rows_;
};

}  // namespace IMAGE_FORMATS
}  // namespace Oculomata
