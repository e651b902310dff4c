// Images to and from NumPy. An image's pixels are stored bottom line first with padded
// lines; the view array() gives runs top line first through a negative line stride, so it
// shares the image's buffer.
#include <cstring>

#include "bindings.h"

namespace OculomataPython {

using namespace Oculomata;

namespace {

// Indexed by the value getComponents returns, so the order must match the enum: GRAY picks 1, RGB
// picks 3 and RGBA picks 4. A new pixel layout needs an entry here, or viewOf reads past the
// table.
const int kComponents[3] = {1, 3, 4};

// H x W x C, the image's own buffer.
py::array viewOf(py::object self) {
  // The image is taken from the Python object, not passed as a plain reference, because the object
  // itself is also needed below as the owner behind the view.
  Image& image = self.cast<Image&>();
  // Has to come before the pointer arithmetic, since an empty image has no buffer to point into.
  if (!image.hasBitmap()) throw py::value_error("the image has no pixels");
  const auto h = static_cast<py::ssize_t>(image.getHeight()), w = static_cast<py::ssize_t>(image.getWidth());
  const py::ssize_t c = kComponents[image.getComponents()];
  const bool isFloat = image.getPrecision() == Image::FLOAT;
  // Bytes per component, 4 for a float and 1 for a byte; it doubles as the innermost stride.
  const py::ssize_t size = isFloat ? 4 : 1;
  // The distance between lines comes from the image and not from w * c * size, because lines are
  // padded and may be longer than their pixels.
  const py::ssize_t line = image.getLineBytes();
  auto* base = static_cast<unsigned char*>(image.getbitmap(image.getPrecision()));
  // The top line is the last one in memory. With h = 3 and line = 8, top is base + 16, and a
  // stride of -8 then visits offsets 16, 8 and 0, which is top to bottom.
  unsigned char* top = base + (h - 1) * line;
  py::dtype dtype = isFloat ? py::dtype::of<float>() : py::dtype::of<uint8_t>();
  // Strides are in bytes: one line back, one pixel on, one component on. Giving pybind11 a base
  // object makes the array wrap this memory; without one it would copy the pixels, and writes from
  // NumPy would not reach the image.
  return py::array(dtype, {h, w, c}, {-line, c * size, size}, top, Views::base(self, &image));
}

// A new image holding a copy of an H x W, H x W x 1, 3 or 4 array of uint8 or float32.
void fillFrom(Image& image, const py::array& source) {
  // A second handle, so that the conversions below replace this variable and leave the caller's
  // array as it was.
  py::array a = source;
  // Kind 'f' takes in every NumPy float width, so a float64 array is accepted here and narrowed to
  // float32 below. Integer types other than uint8 are refused, not converted.
  const bool isFloat = a.dtype().is(py::dtype::of<float>()) || a.dtype().kind() == 'f';
  if (!isFloat && !a.dtype().is(py::dtype::of<uint8_t>()))
    throw py::type_error("an image array must be uint8 or float32");
  // The c_style flag gives contiguous rows in C order, which the row copy at the end relies on; a
  // transposed or sliced array is repacked here. The forcecast flag permits the narrowing from
  // float64.
  if (isFloat) a = py::array_t<float, py::array::c_style | py::array::forcecast>::ensure(a);
  else a = py::array_t<uint8_t, py::array::c_style>::ensure(a);
  // Shape checks come before the image is touched, so a refused array leaves its current pixels in
  // place.
  if (a.ndim() != 2 && a.ndim() != 3) throw py::value_error("an image array is H x W or H x W x C");
  const long h = static_cast<long>(a.shape(0)), w = static_cast<long>(a.shape(1));
  // An H x W array counts as one component, the same as H x W x 1.
  const py::ssize_t c = a.ndim() == 3 ? a.shape(2) : 1;
  Image::PixelComponentsCnt components;
  if (c == 1) components = Image::GRAY;
  else if (c == 3) components = Image::RGB;
  else if (c == 4) components = Image::RGBA;
  else throw py::value_error("an image has 1, 3 or 4 components");
  // A zero height or width is refused here, before any allocation or copying.
  if (h < 1 || w < 1) throw py::value_error("an image array needs at least one pixel");
  // Must run before the buffer is freed, because arrays made by viewOf point straight into it. The
  // address passed is the one viewOf gives to Views::base.
  Views::checkNone(&image, "image");
  // Set raises when a bitmap exists, so the old one has to go first.
  image.release();
  image.set(w, h, components, isFloat ? Image::FLOAT : Image::BYTE);
  // Pixel bytes of one source row without padding: a byte RGB image 5 pixels wide has 15, while
  // its line in the image may be longer.
  const size_t rowBytes = static_cast<size_t>(w * c * (isFloat ? 4 : 1));
  auto* dst = static_cast<unsigned char*>(image.getbitmap(image.getPrecision()));
  const auto* src = static_cast<const unsigned char*>(a.data());
  for (long y = 0; y < h; ++y)
    std::memcpy(dst + (h - 1 - y) * image.getLineBytes(), src + y * rowBytes, rowBytes);
}

}  // namespace

// Registers the class, then its enums, then the methods. Methods that replace or free the buffer
// are wrapped in lambdas that call Views::checkNone first; a new method of that sort needs the
// same call. Methods that return the image use reference_internal, so chained calls in Python work
// on the same object and not on a copy.
void bindImage(py::module_& m) {
  py::class_<Image> image(m, "Image",
                          "Off-screen pixel buffers: grey, RGB or RGBA pixels of bytes or floats. array() is a "
                          "NumPy view (H x W x C) of the pixels, top line first, sharing the buffer.");
  // Both enums must be registered before the constructors below, because pybind11 converts default
  // arguments such as Image::RGB to Python objects at the moment of definition.
  py::enum_<Image::PixelComponentsCnt>(image, "PixelComponentsCnt")
      .value("GRAY", Image::GRAY)
      .value("RGB", Image::RGB)
      .value("RGBA", Image::RGBA)
      .export_values();
  py::enum_<Image::PixelComponentsPrecision>(image, "PixelComponentsPrecision")
      .value("BYTE", Image::BYTE)
      .value("FLOAT", Image::FLOAT)
      .export_values();
  image.def(py::init<>(), "Empty image.")
      .def(py::init<long, long, Image::PixelComponentsCnt, Image::PixelComponentsPrecision>(), py::arg("width"),
           py::arg("height"), py::arg("components") = Image::RGB, py::arg("precision") = Image::BYTE,
           "Allocated image, filled with black.")
      .def(py::init<Rectangle, Image::PixelComponentsCnt, Image::PixelComponentsPrecision>(), py::arg("r"),
           py::arg("components") = Image::RGB, py::arg("precision") = Image::BYTE)
      .def(py::init([](const py::array& a) {
             // Held by a unique_ptr, so the image is freed if fillFrom throws; on success
             // ownership passes to Python.
             auto image = std::make_unique<Image>();
             fillFrom(*image, a);
             return image;
           }),
           py::arg("array"), "A copy of an H x W (x 1, 3 or 4) array of uint8 or float32, top line first.")
      .def_static(
          "fromArray",
          [](const py::array& a) {
            auto image = std::make_unique<Image>();
            fillFrom(*image, a);
            return image;
          },
          py::arg("array"), "A copy of an H x W (x 1, 3 or 4) array of uint8 or float32, top line first.")
      .def("array", &viewOf, "The pixels as an H x W x C NumPy array sharing the image's buffer (top line first).")
      .def("__array__", [](py::object self, py::args) { return viewOf(self); })
      .def(
          "set",
          [](Image& i, long w, long h, Image::PixelComponentsCnt c, Image::PixelComponentsPrecision p) -> Image& {
            // Checked under the same address that viewOf registers, before the pixels can change
            // place.
            Views::checkNone(&i, "image");
            return i.set(w, h, c, p);
          },
          py::arg("width"), py::arg("height"), py::arg("components") = Image::RGB, py::arg("precision") = Image::BYTE,
          py::return_value_policy::reference_internal, "Allocates and fills with black; raises if a bitmap exists.")
      .def(
          "release",
          [](Image& i) -> Image& {
            // Freeing the buffer would leave NumPy arrays from array() pointing at released
            // memory, hence the check first.
            Views::checkNone(&i, "image");
            return i.release();
          },
          py::return_value_policy::reference_internal, "Frees the buffer.")
      .def("pix", py::overload_cast<long, long, Color>(&Image::pix), py::arg("x"), py::arg("y"), py::arg("c"),
           py::return_value_policy::reference_internal)
      .def("rect", &Image::rect, py::arg("r"), py::arg("c"), py::return_value_policy::reference_internal)
      .def("clear", &Image::clear, py::arg("c"), py::return_value_policy::reference_internal)
      .def("getPix", &Image::getPix, py::arg("x"), py::arg("y"))
      .def("getWidth", &Image::getWidth)
      .def("getHeight", &Image::getHeight)
      .def("getHcenter", &Image::getHcenter)
      .def("getVcenter", &Image::getVcenter)
      .def("getCenter", &Image::getCenter)
      .def("getComponents", &Image::getComponents)
      .def("getPrecision", &Image::getPrecision)
      .def("hasBitmap", &Image::hasBitmap)
      .def("isQuickened", &Image::isQuickened)
      .def("getLineBytes", &Image::getLineBytes)
      .def("getPlacement", &Image::getPlacement)
      .def("centering", py::overload_cast<>(&Image::centering), py::return_value_policy::reference_internal)
      .def("centering", py::overload_cast<double, double>(&Image::centering), py::arg("x"), py::arg("y"),
           py::return_value_policy::reference_internal)
      .def("shift", &Image::shift, py::arg("dx"), py::arg("dy"), py::return_value_policy::reference_internal)
      .def("draw", py::overload_cast<int, int>(&Image::draw), py::arg("x"), py::arg("y"),
           py::return_value_policy::reference_internal, "Draws with the top-left corner at canvas point (x, y).")
      .def("draw", py::overload_cast<>(&Image::draw), py::return_value_policy::reference_internal)
      .def("quicken", &Image::quicken, py::return_value_policy::reference_internal)
      .def(
          "load",
          [](Image& i, const std::string& path) -> Image& {
            // Loading replaces the pixels, so it is treated like set and release.
            Views::checkNone(&i, "image");
            return i.load(path);
          },
          py::arg("path"), py::return_value_policy::reference_internal, "Loads a PNG file.")
      .def("save", py::overload_cast<std::string>(&Image::save), py::arg("path"),
           py::return_value_policy::reference_internal, "Saves a BYTE image as a PNG file.")
      .def(
          "fromMatrix",
          [](Image& i, const Matrix& g) {
            // The fromMatrix overloads differ in their number of matrices: one for grey, three for
            // colour, four with a further matrix. They return None in Python, unlike load and set,
            // so they can't be chained.
            Views::checkNone(&i, "image");
            i.from(g);
          },
          py::arg("m"), "Grey picture from one matrix.")
      .def(
          "fromMatrix",
          [](Image& i, const Matrix& r, const Matrix& g, const Matrix& b) {
            Views::checkNone(&i, "image");
            i.from(r, g, b);
          },
          py::arg("r"), py::arg("g"), py::arg("b"))
      .def(
          "fromMatrix",
          [](Image& i, const Matrix& r, const Matrix& g, const Matrix& b, const Matrix& a) {
            Views::checkNone(&i, "image");
            i.from(r, g, b, a);
          },
          py::arg("r"), py::arg("g"), py::arg("b"), py::arg("a"))
      .def_property_readonly_static("maxLoadPixels", [](py::object) { return Image::maxLoadPixels; });
}

}  // namespace OculomataPython
