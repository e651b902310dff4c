// PNG files through libpng. libpng reports errors by longjmp: every member that calls into
// the library sets its own jump point, keeps no object with a destructor alive across
// library calls, and on an error return frees the library structures and closes the file
// before throwing. Row pointers live in a member so an error return cannot leak them.
#include <png.h>

#include <csetjmp>
#include <filesystem>
#include <new>

#include "core/exception.h"
#include "image/image_formats.h"

namespace Oculomata {
namespace IMAGE_FORMATS {

namespace {
const char* const kFormatError = "FILE FORMAT ERROR";
const char* const kNotPng = "The requested file is not PNG.";
const char* const kCannotWrite = "The requested data is not able to be put as a PNG file.";
// Largest ancillary chunk read into memory (libpng's own suggested limit).
const png_alloc_size_t kChunkLimit = 8000000;
// Largest side the library accepts in a header. It is the library's usual default, set here
// because builds of the library may be configured with another.
const png_uint_32 kSideLimit = 1000000;

// The library's own messages stay out of the program's output; errors jump back to the
// bridge, which raises its own exception.
void onPngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void onPngWarning(png_structp, png_const_charp) {}
}  // namespace

void IAMGE_FORMAT::readTargetMemoryAlignment(Image* image) {
  targetBitmap_ = static_cast<unsigned char*>(image->getbitmap(Image::BYTE));
  targetLineBytes_ = image->getLineBytes();
  targetComponents_ = image->getComponents();
  targetPrecision_ = image->getPrecision();
}

PNG_BRIDGE::~PNG_BRIDGE() {
  if (writing_) destroyWrite();
  else destroyRead();
  close();
}

void PNG_BRIDGE::open(const char* path, const char* mode) {
  if (opened_) return;
  file_ = std::fopen(path, mode);
  std::error_code ec;  // the message names the path as the working folder made it absolute
  if (!file_)
    throw Exception(typeid(*this), "FILE ACCESS ERROR",
                    "Failed to open the requested file \"" + std::filesystem::absolute(path, ec).string() + "\".");
  opened_ = true;
}

bool PNG_BRIDGE::close() {
  bool ok = true;
  if (opened_ && replacing_) replacement_.abandon();
  else if (opened_) ok = std::fclose(file_) == 0;
  file_ = nullptr;
  opened_ = false;
  replacing_ = false;
  return ok;
}

void PNG_BRIDGE::destroyRead() {
  if (png_) {
    png_structp png = png_;
    png_infop info = info_, endInfo = endInfo_;
    png_destroy_read_struct(&png, info ? &info : nullptr, endInfo ? &endInfo : nullptr);
  }
  png_ = nullptr;
  info_ = nullptr;
  endInfo_ = nullptr;
  rows_.clear();
  rows_.shrink_to_fit();
}

void PNG_BRIDGE::destroyWrite() {
  if (png_) {
    png_structp png = png_;
    png_infop info = info_;
    png_destroy_write_struct(&png, info ? &info : nullptr);
  }
  png_ = nullptr;
  info_ = nullptr;
  rows_.clear();
  rows_.shrink_to_fit();
}

void PNG_BRIDGE::failRead() {
  destroyRead();
  close();
  throw Exception(typeid(*this), kFormatError, kNotPng);
}

void PNG_BRIDGE::failWrite() {
  destroyWrite();
  close();
  throw Exception(typeid(*this), kFormatError, kCannotWrite);
}

void PNG_BRIDGE::load(const char* path, Image* image) {
  open(path, "rb");
  check_before_read();
  read(image);
  destroyRead();
  close();
}

void PNG_BRIDGE::save(const char* path, Image* image) {
  if (image->getPrecision() != Image::BYTE) throw Exception(typeid(*this), kFormatError, kCannotWrite);
  if (!opened_) {
    file_ = replacement_.open(path);
    if (!file_) throw Exception(typeid(*this), "FILE ACCESS ERROR", "Failed to open the requested file.");
    opened_ = true;
    replacing_ = true;
  }
  prepare_before_write();
  write(image);
  destroyWrite();
  // The new file takes the old one's place only when every byte reached it: a failed flush
  // or close (a full disk, a size limit) discards it instead.
  bool ok = true;
  if (replacing_) {
    ok = replacement_.commit();
    file_ = nullptr;
    opened_ = false;
    replacing_ = false;
  } else {
    ok = close();  // a file opened by the caller
  }
  if (!ok) throw Exception(typeid(*this), kFormatError, kCannotWrite);
}

void PNG_BRIDGE::check_before_read() {
  writing_ = false;
  unsigned char signature[4];
  if (std::fread(signature, 1, 4, file_) != 4 || png_sig_cmp(signature, 0, 4) != 0) failRead();
  png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, onPngError, onPngWarning);
  if (!png_) failRead();
  info_ = png_create_info_struct(png_);
  if (!info_) failRead();
  endInfo_ = png_create_info_struct(png_);
  if (!endInfo_) failRead();
  if (setjmp(png_jmpbuf(png_))) failRead();
  // Images use no ancillary chunk but transparency, so the others are skipped unread: a
  // text chunk claiming a gigabyte would otherwise be allocated whole before the library
  // notices that the file is short. Chunk buffers are capped as well.
  png_set_keep_unknown_chunks(png_, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
  png_set_chunk_malloc_max(png_, kChunkLimit);
  png_set_user_limits(png_, kSideLimit, kSideLimit);
  png_init_io(png_, file_);
  png_set_sig_bytes(png_, 4);
  png_read_info(png_, info_);
}

void PNG_BRIDGE::read(Image* image) {
  if (setjmp(png_jmpbuf(png_))) failRead();

  const png_uint_32 width = png_get_image_width(png_, info_);
  const png_uint_32 height = png_get_image_height(png_, info_);
  // The header alone may claim any size: refuse one beyond the cap before anything is
  // allocated for it, like an allocation that failed.
  if (static_cast<unsigned long long>(width) * height > static_cast<unsigned long long>(Image::maxLoadPixels)) {
    destroyRead();
    close();
    throw Exception(typeid(Image), "Memory Error", "Image failed to allocate memory.");
  }
  const int depth = png_get_bit_depth(png_, info_);
  const int type = png_get_color_type(png_, info_);
  const bool native = depth == 8 && (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_RGB ||
                                     type == PNG_COLOR_TYPE_RGB_ALPHA);
  if (!native) {
    // Palettes become RGB, or RGBA where the palette has transparency; grey below 8 bits is
    // widened to 8; 16-bit samples keep their high byte; grey with alpha becomes RGBA.
    // Grey and RGB files keep their layout at every depth (a transparent-colour chunk is
    // ignored there, as it is for 8-bit files).
    if (type == PNG_COLOR_TYPE_PALETTE) {
      png_set_palette_to_rgb(png_);
      if (png_get_valid(png_, info_, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png_);
    }
    if (type == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png_);
    png_set_strip_16(png_);
    if (type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png_);
  }
  png_set_interlace_handling(png_);
  png_read_update_info(png_, info_);

  const int outType = png_get_color_type(png_, info_);
  const int outDepth = png_get_bit_depth(png_, info_);
  Image::PixelComponentsCnt components = Image::RGBA;
  if (outType == PNG_COLOR_TYPE_GRAY) components = Image::GRAY;
  else if (outType == PNG_COLOR_TYPE_RGB) components = Image::RGB;
  else if (outType != PNG_COLOR_TYPE_RGB_ALPHA) failRead();
  if (outDepth != 8) failRead();

  // No library call may jump past this block, so it holds the only C++ objects in flight.
  bool allocated = false;
  bool rowsMade = false;
  try {
    image->set(static_cast<long>(width), static_cast<long>(height), components, Image::BYTE);
    allocated = true;
    readTargetMemoryAlignment(image);
    rows_.resize(height);
    rowsMade = true;
  } catch (...) {
    destroyRead();
    close();
    if (allocated && !rowsMade) throw Exception(typeid(Image), "Memory Error", "Image failed to allocate memory.");
    throw;
  }
  // Never let the library write a row longer than an image line.
  if (png_get_rowbytes(png_, info_) > static_cast<png_size_t>(targetLineBytes_)) failRead();
  for (png_uint_32 i = 0; i < height; ++i)
    rows_[i] = targetBitmap_ + static_cast<size_t>(height - 1 - i) * static_cast<size_t>(targetLineBytes_);
  png_read_image(png_, rows_.data());
  png_read_end(png_, endInfo_);
  rows_.clear();
  rows_.shrink_to_fit();
}

void PNG_BRIDGE::prepare_before_write() {
  writing_ = true;
  png_ = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, onPngError, onPngWarning);
  if (!png_) failWrite();
  info_ = png_create_info_struct(png_);
  if (!info_) failWrite();
  if (setjmp(png_jmpbuf(png_))) failWrite();
  png_init_io(png_, file_);
}

void PNG_BRIDGE::write(Image* image) {
  readTargetMemoryAlignment(image);
  if (targetPrecision_ != Image::BYTE || !targetBitmap_) failWrite();
  const png_uint_32 width = static_cast<png_uint_32>(image->getWidth());
  const png_uint_32 height = static_cast<png_uint_32>(image->getHeight());
  int type = PNG_COLOR_TYPE_RGB;
  if (targetComponents_ == Image::GRAY) type = PNG_COLOR_TYPE_GRAY;
  else if (targetComponents_ == Image::RGBA) type = PNG_COLOR_TYPE_RGB_ALPHA;
  try {
    rows_.resize(height);
  } catch (const std::bad_alloc&) {
    failWrite();
  }
  for (png_uint_32 i = 0; i < height; ++i)
    rows_[i] = targetBitmap_ + static_cast<size_t>(height - 1 - i) * static_cast<size_t>(targetLineBytes_);

  if (setjmp(png_jmpbuf(png_))) failWrite();
  png_set_IHDR(png_, info_, width, height, 8, type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png_, info_);
  png_write_image(png_, rows_.data());
  png_write_end(png_, nullptr);
  rows_.clear();
  rows_.shrink_to_fit();
}

}  // namespace IMAGE_FORMATS
}  // namespace Oculomata
