// Matrices to and from NumPy. array() is a view of the elements (row by row, so a plain
// C-ordered array); the arithmetic operators evaluate at once into a new matrix, since a
// lazy expression must not outlive the statement that builds it.
#include <cstring>

#include "bindings.h"

namespace OculomataPython {

using namespace Oculomata;

namespace {

// Takes the Python object and not a Matrix&, because the array must hold a reference to its owner.
// While the array lives, the matrix cannot be collected and Views counts one more view on its
// address.
py::array viewOf(py::object self) {
  Matrix& m = self.cast<Matrix&>();
  // With no elements there is no storage to point into, so the result is an array with memory of
  // its own. It keeps the shape, so 0 x 3 stays 0 x 3, and it is not counted as a view, so it
  // never blocks destroy() or a reshaping call.
  if (m.getRows() == 0 || m.getCols() == 0 || !m.has_instance())
    return py::array_t<double>(std::vector<py::ssize_t>{m.getRows(), m.getCols()});
  // first receives the address of the top-left element, and stride the distance from one row to
  // the next, counted in doubles.
  double *base = nullptr, *first = nullptr;
  int stride = 0;
  m.get_element_ptr(base, first, stride);
  // NumPy counts strides in bytes. With a stride of 4 and 8-byte doubles, rows lie 32 bytes apart
  // and neighbours in a row 8.
  const py::ssize_t d = sizeof(double);
  // Passing a base object makes pybind11 wrap the memory at first instead of copying it, so writes
  // through the array change the matrix. The base is the capsule whose release lowers the view
  // count.
  return py::array_t<double>({static_cast<py::ssize_t>(m.getRows()), static_cast<py::ssize_t>(m.getCols())},
                             {stride * d, d}, first, Views::base(self, &m));
}

// forcecast converts other element types, integers for example, to double before the call. The
// memory layout of the array does not matter, since the elements are read by index; a transposed
// or sliced array is copied correctly.
std::unique_ptr<Matrix> fromArray(const py::array_t<double, py::array::forcecast>& a) {
  // Comes before shape(1) is read, so a list of numbers or a 3-dimensional array gives a
  // ValueError that states the rule.
  if (a.ndim() != 2) throw py::value_error("a matrix array is 2-dimensional");
  const int rows = static_cast<int>(a.shape(0)), cols = static_cast<int>(a.shape(1));
  auto m = std::make_unique<Matrix>();
  // An array with either side zero becomes the default empty matrix, so a 0 x 3 array gives 0 x 0
  // and its column count is not kept.
  if (rows == 0 || cols == 0) return m;
  m->set_roughly(rows, cols);
  // unchecked skips the bounds test on each access. That is allowed here because the dimension was
  // tested above and the loops stay within the array's own shape.
  auto r = a.unchecked<2>();
  double *base = nullptr, *first = nullptr;
  int stride = 0;
  m->get_element_ptr(base, first, stride);
  // The row offset is computed from stride and not from cols, as the two may differ. With a stride
  // of 5, element (2, 1) counted from 0 goes to first[11]. The cast widens i before the
  // multiplication. The loops write every element, so nothing depends on what the allocation left
  // there.
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < cols; ++j) first[static_cast<long>(i) * stride + j] = r(i, j);
  return m;
}

// Indices run from 1 up to and including the size. For a 2 x 3 matrix (2, 3) passes, while (0, 1)
// and (3, 1) raise IndexError with the position and the size in its text.
void checkIndex(const Matrix& m, int i, int j) {
  if (i < 1 || i > m.getRows() || j < 1 || j > m.getCols())
    throw py::index_error("element (" + std::to_string(i) + ", " + std::to_string(j) + ") is outside a " +
                          std::to_string(m.getRows()) + " x " + std::to_string(m.getCols()) + " matrix");
}

}  // namespace

// Calls that may replace or rearrange the storage first ask Views::checkNone, because an array
// made earlier keeps its old address, shape and stride. Calls that only change values skip the
// check, and existing views show the new values. Methods returning Matrix& use reference_internal,
// so Python gets a reference to the matrix and calls can be chained.
void bindMatrix(py::module_& m) {
  py::class_<Matrix>(m, "Matrix",
                     "Two-dimensional matrices of doubles, addressed from 1 (m(1, 1) is the top-left element), "
                     "stored row by row. array() is a NumPy view of the elements.")
      .def(py::init<>(), "Empty: no rows, no columns.")
      .def(py::init<int, int>(), py::arg("rows"), py::arg("cols"), "rows x cols zeros.")
      .def(py::init(&fromArray), py::arg("array"), "A copy of a 2-dimensional array.")
      .def_static("fromArray", &fromArray, py::arg("array"), "A copy of a 2-dimensional array.")
      .def("array", &viewOf, "The elements as a rows x cols NumPy array sharing the matrix's storage.")
      .def("__array__", [](py::object self, py::args) { return viewOf(self); })
      .def("getRows", &Matrix::getRows)
      .def("getCols", &Matrix::getCols)
      .def("__call__",
           [](const Matrix& mat, int i, int j) {
             // Python's indices are tested before they reach the element access, so a wrong one
             // ends as an IndexError.
             checkIndex(mat, i, j);
             return mat(i, j);
           },
           py::arg("i"), py::arg("j"), "Element (i, j), 1-based.")
      .def("setElement",
           [](Matrix& mat, int i, int j, double v) {
             checkIndex(mat, i, j);
             mat(i, j) = v;
           },
           py::arg("i"), py::arg("j"), py::arg("v"), "Sets element (i, j), 1-based.")
      .def("fill", [](Matrix& mat, double v) -> Matrix& { return mat = v; }, py::arg("v"),
           py::return_value_policy::reference_internal, "Every element = v.")
      .def("set", py::overload_cast<int, int>(&Matrix::set), py::arg("rows"), py::arg("cols"), py::return_value_policy::reference_internal,
           "Allocates rows x cols zeros if there are no elements yet.")
      .def("destroy",
           [](Matrix& mat) {
             // A view would be left pointing at freed memory. After a = m.array(), m.destroy()
             // raises until a and the arrays sliced from it are gone.
             Views::checkNone(&mat, "matrix");
             mat.destroy();
           },
           "Frees the elements; the matrix is then 0 x 0.")
      .def("slide", &Matrix::slide, py::arg("dr"), py::arg("dc"), py::return_value_policy::reference_internal,
           "Circular shift by dr rows and dc columns.")
      .def("transpose",
           [](Matrix& mat) -> Matrix& {
             // Swapping rows and columns changes the shape, and a view of a 2 x 3 matrix would go
             // on addressing it as 2 x 3.
             Views::checkNone(&mat, "matrix");
             return mat.transpose();
           },
           py::return_value_policy::reference_internal)
      .def("rot90",
           [](Matrix& mat, int n) -> Matrix& {
             // Tested for every n, including turns that would leave the shape as it is.
             Views::checkNone(&mat, "matrix");
             return mat.rot90(n);
           },
           py::arg("n"), py::return_value_policy::reference_internal, "n quarter turns, counter-clockwise for positive n.")
      .def("reshape",
           [](Matrix& mat, int r, int c) -> Matrix& {
             // A view's row length is fixed when it is made, so it could not follow the new shape.
             Views::checkNone(&mat, "matrix");
             return mat.reshape(r, c);
           },
           py::arg("rows"), py::arg("cols"), py::return_value_policy::reference_internal)
      .def("catRow",
           [](Matrix& mat, Matrix& other) -> Matrix& {
             // Growing the matrix needs room for more rows, so its storage may move. Only the
             // matrix that grows is checked; views of the one appended do not matter here.
             Views::checkNone(&mat, "matrix");
             return mat.catRow(other);
           },
           py::arg("m"), py::return_value_policy::reference_internal, "Appends m's rows below this matrix's rows.")
      .def("max", &Matrix::max)
      .def("min", &Matrix::min)
      .def("each",
           [](Matrix& mat, const py::function& f) -> Matrix& {
             // Casting by reference finds the Python object that already wraps mat, so the view
             // keeps it alive. The view also counts while f runs: if f calls destroy() or
             // transpose() on this matrix, that call raises instead of pulling the storage from
             // under the loop.
             py::array a = viewOf(py::cast(mat, py::return_value_policy::reference));
             auto v = a.mutable_unchecked<double, 2>();
             // Goes row by row and stores each result at once, so an f that reads the matrix sees
             // the elements already replaced. If f raises, or returns something that is not a
             // number, the loop stops there and the earlier elements keep their new values.
             for (py::ssize_t i = 0; i < v.shape(0); ++i)
               for (py::ssize_t j = 0; j < v.shape(1); ++j) v(i, j) = f(v(i, j)).cast<double>();
             return mat;
           },
           py::arg("f"), py::return_value_policy::reference_internal, "Replaces each element e by f(e).")
      .def("__add__", [](const Matrix& a, const Matrix& b) { return Matrix(a + b); })
      .def("__sub__", [](const Matrix& a, const Matrix& b) { return Matrix(a - b); })
      .def("__mul__", [](const Matrix& a, const Matrix& b) { return Matrix(a * b); }, "The matrix product.")
      .def("__matmul__", [](const Matrix& a, const Matrix& b) { return Matrix(a * b); })
      .def("__add__", [](const Matrix& a, double s) { return Matrix(a + s); })
      .def("__sub__", [](const Matrix& a, double s) { return Matrix(a - s); })
      .def("__mul__", [](const Matrix& a, double s) { return Matrix(a * s); })
      .def("__rmul__", [](const Matrix& a, double s) { return Matrix(a * s); })
      .def("__truediv__", [](const Matrix& a, double s) { return Matrix(a / s); })
      .def("__repr__", [](const Matrix& a) {
        return "Matrix(" + std::to_string(a.getRows()) + " x " + std::to_string(a.getCols()) + ")";
      })
      .def_static("mesh", py::overload_cast<const Wave&, Range, const Wave&, Range>(&Matrix::mesh),
                  py::arg("rowWave"), py::arg("rows"), py::arg("colWave"), py::arg("cols"),
                  "Grid of sums: element = rowWave(i) + colWave(j) for the whole numbers i in rows and j in cols.")
      .def_static("mesh", py::overload_cast<const Wave&, int, const Wave&, int>(&Matrix::mesh), py::arg("rowWave"),
                  py::arg("rowCount"), py::arg("colWave"), py::arg("colCount"))
      .def_static("mesh", py::overload_cast<Range, Range>(&Matrix::mesh), py::arg("rows"), py::arg("cols"));
}

}  // namespace OculomataPython
