"""Image and Matrix to and from NumPy: round trips, and views that share the storage."""
import numpy as np
import pytest


@pytest.mark.parametrize("shape, dtype", [
    ((5, 7), np.uint8), ((5, 7, 1), np.uint8), ((5, 7, 3), np.uint8), ((5, 7, 4), np.uint8),
    ((3, 2, 3), np.float32), ((3, 2, 4), np.float32), ((4, 3), np.float32),
])
def test_image_round_trip(oc, shape, dtype):
    rng = np.random.default_rng(1)
    a = (rng.integers(0, 256, shape).astype(dtype) if dtype == np.uint8
         else rng.random(shape).astype(dtype))
    image = oc.Image(a)
    assert (image.getWidth(), image.getHeight()) == (shape[1], shape[0])
    back = image.array()
    assert back.dtype == dtype and back.shape == (shape[0], shape[1], shape[2] if len(shape) == 3 else 1)
    assert np.array_equal(back.reshape(a.shape), a)


def test_image_view_shares_the_buffer(oc):
    image = oc.Image(4, 3, oc.Image.RGB, oc.Image.BYTE)
    view = image.array()
    view[0, 1] = (255, 0, 0)       # top line, second column
    assert tuple(image.getPix(1, 0))[:3] == (1, 0, 0)
    image.pix(2, 2, oc.Color(0, 1, 0))
    assert tuple(view[2, 2]) == (0, 255, 0)
    assert np.shares_memory(view, image.array())


def test_image_storage_is_kept_while_viewed(oc):
    image = oc.Image(4, 3)
    view = image.array()
    with pytest.raises(oc.Error) as info:
        image.release()
    assert info.value.title == "API Error"
    del view
    image.release()
    assert not image.hasBitmap()


def test_image_from_canvas_pixels(oc, canvas):
    canvas.clear(oc.Color.black)
    picture = np.zeros((10, 20, 3), np.uint8)
    picture[:, :10] = (0, 0, 255)
    oc.Image(picture).draw(100, 100)
    canvas.flip(1)
    px = oc.readPixels(canvas, oc.Rectangle(100, 100, 119, 109))
    assert np.array_equal(px, picture)


def test_matrix_round_trip_and_view(oc):
    a = np.arange(12.0).reshape(3, 4)
    m = oc.Matrix(a)
    assert (m.getRows(), m.getCols(), m(1, 1), m(3, 4)) == (3, 4, 0.0, 11.0)
    view = m.array()
    assert np.array_equal(view, a)
    view[1, 2] = -1
    assert m(2, 3) == -1
    m.setElement(3, 1, 7)
    assert view[2, 0] == 7
    with pytest.raises(oc.Error):
        m.transpose()
    del view
    assert m.transpose().getRows() == 4


def test_matrix_arithmetic_and_mesh(oc):
    a, b = oc.Matrix(np.ones((2, 2))), oc.Matrix(np.eye(2) * 2)
    assert np.array_equal(np.asarray(a + b), np.ones((2, 2)) + np.eye(2) * 2)
    assert np.array_equal(np.asarray(a * b), np.ones((2, 2)) @ (np.eye(2) * 2))
    assert np.array_equal(np.asarray(a * 3.0 - 1.0), np.full((2, 2), 2.0))
    mesh = oc.Matrix.mesh(oc.Waveform.CONSTANT(0.5), 2, oc.Waveform.LINEAR(1.0), 3)
    assert np.array_equal(np.asarray(mesh), [[1.5, 2.5, 3.5]] * 2)
    with pytest.raises(IndexError):
        a(3, 1)
