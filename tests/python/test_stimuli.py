"""DotField and Grating from Python: drawn pixels read back against Canvas.dots and the
grating's formula, the field's seed against the C++ field's, and the settings' checks."""
import os
import subprocess

import numpy as np
import pytest


def frame(oc, canvas):
    canvas.flip(1)
    return oc.readPixels(canvas)


@pytest.mark.parametrize("settings, centre", [
    (dict(count=300, diameter=5), (512.0, 384.0)),  # centre (0, 0): the canvas's centre
    (dict(count=200, diameter=3.5, shape="SQUARE_DOT", aperture="SQUARE", centre=(300.5, 200.0),
          color=(1, 0.5, 0)), (300.5, 200.0)),
    (dict(count=150, fieldSize=120, noise="WALK", signal="DIFFERENT", lifetime=3), (512.0, 384.0)),
])
def test_dot_field_draws_what_dots_of_its_positions_draw(oc, canvas, settings, centre):
    s = dict(settings, seed=11)
    for name, scope in (("shape", oc.Canvas), ("aperture", oc.DotField), ("noise", oc.DotField),
                        ("signal", oc.DotField)):
        if name in s:
            s[name] = getattr(scope, s[name])
    field = oc.DotField(**s)
    for _ in range(5):
        field.step()
    canvas.clear(oc.Color.black)
    field.draw(canvas)
    drawn = frame(oc, canvas)
    canvas.clear(oc.Color.black)
    field.draw()  # on the default canvas
    assert np.array_equal(frame(oc, canvas), drawn)
    canvas.clear(oc.Color.black)
    canvas.dots(field.positions() + centre, field.diameter, field.color, field.shape)
    assert np.array_equal(frame(oc, canvas), drawn)
    assert drawn.any()


def test_positions_and_signal_dots_are_arrays_of_copies(oc):
    field = oc.DotField(count=10, coherence=0.3, seed=5)
    xy, signal = field.positions(), field.signalDots()
    assert xy.shape == (10, 2) and xy.dtype == np.float64
    assert signal.dtype == np.bool_ and signal.sum() == 3
    assert (np.hypot(xy[:, 0], xy[:, 1]) <= 100).all()  # inside the default aperture
    field.step()
    assert not np.array_equal(field.positions(), xy)  # the copy stays as it was


def helper(*args):
    out = subprocess.run([os.environ["OCULOMATA_DOT_FIELD_POSITIONS"]] + [str(a) for a in args],
                         check=True, capture_output=True, text=True).stdout.split()
    rows = np.array(out, float).reshape(-1, 3)
    return rows[:, :2], rows[:, 2] == 1


@pytest.mark.parametrize("seed, count, steps, coherence, lifetime, noise, signal, aperture", [
    (1, 50, 0, 0.5, -1, 0, 0, 0),
    (7, 80, 20, 0.25, 4, 1, 1, 0),
    (123456789, 40, 30, 0.9, 2, 2, 0, 1),
])
def test_same_seed_same_positions_as_the_cpp_field(oc, seed, count, steps, coherence, lifetime, noise, signal,
                                                     aperture):
    def build():
        return oc.DotField(seed=seed, count=count, coherence=coherence, lifetime=lifetime,
                           noise=oc.DotField.Noise(noise), signal=oc.DotField.Signal(signal),
                           aperture=oc.DotField.Aperture(aperture))
    a, b = build(), build()
    for _ in range(steps):
        a.step()
        b.step()
    xy, signal_dots = helper(seed, count, steps, coherence, lifetime, noise, signal, aperture)
    assert np.array_equal(a.positions(), xy) and np.array_equal(a.signalDots(), signal_dots)
    assert np.array_equal(a.positions(), b.positions()) and a.seed() == seed


def test_seeds(oc):
    drawn = oc.DotField(count=20)  # seed 0: one drawn from the framework's generator
    assert drawn.seed() != 0
    assert np.array_equal(oc.DotField(count=20, seed=drawn.seed()).positions(), drawn.positions())
    assert not np.array_equal(oc.DotField(count=20, seed=drawn.seed() + 1).positions(), drawn.positions())
    again = oc.DotField(count=20, seed=3)
    start = again.positions()
    again.step()
    assert np.array_equal(again.setSeed(3).positions(), start)  # a new seed starts afresh


def test_setters_chain_and_refuse_bad_values(oc):
    field = oc.DotField(count=10, seed=2)
    assert field.setCoherence(1.0).setDirection(90).setSpeed(3) is field
    field.step()
    assert (field.coherence, field.direction, field.speed) == (1.0, 90, 3)
    assert field.signalDots().all()
    before = field.positions()
    with pytest.raises(oc.Error) as info:
        field.setCoherence(1.5)
    assert info.value.title == "ARGUMENT ERROR" and info.value.kind == "DotField"
    assert field.coherence == 1.0 and np.array_equal(field.positions(), before)
    with pytest.raises(TypeError):
        field.setAperture(1)  # an enum, not a number


@pytest.mark.parametrize("kind, settings", [
    ("DotField", dict(count=-1)), ("DotField", dict(diameter=0)), ("DotField", dict(speed=float("nan"))),
    ("DotField", dict(lifetime=0)), ("DotField", dict(centre=(float("inf"), 0))),
    ("Grating", dict(size=0)), ("Grating", dict(contrast=1.5)), ("Grating", dict(frequency=-0.1)),
    ("Grating", dict(sigma=float("inf"))),
])
def test_bad_settings_raise_argument_error(oc, kind, settings):
    with pytest.raises(oc.Error) as info:
        getattr(oc, kind)(**settings)
    assert info.value.title == "ARGUMENT ERROR"


def formula(size, frequency, orientation, phase, contrast, mean, mask, sigma, profile, cx, cy, background):
    """The grating header's formula over the pixels of the canvas, as 0..255 levels."""
    j, i = np.mgrid[0:768, 0:1024].astype(float)
    dx, dy = i - cx, j - cy
    theta = np.radians(orientation)
    u = dx * np.cos(theta) - dy * np.sin(theta)
    s = np.sin(2 * np.pi * (frequency * u + phase))
    if profile == "SQUARE":
        s = np.sign(s)
    r2 = dx * dx + dy * dy
    m = {"NONE": np.ones_like(r2), "CIRCLE": (r2 <= (size / 2) ** 2).astype(float),
         "GAUSS": np.exp(-r2 / (2 * sigma * sigma))}[mask]
    covered = (i >= cx - size / 2) & (i < cx + size / 2) & (j >= cy - size / 2) & (j < cy + size / 2)
    level = np.clip(mean * (1 + contrast * s), 0, 1)
    out = np.where(covered, m * level + (1 - m) * background, background)
    return np.round(out * 255)


@pytest.mark.parametrize("settings, centre", [
    (dict(size=64, frequency=0.05), (512, 384)),
    (dict(size=80, frequency=0.1, orientation=30, phase=0.25, contrast=0.6, mask="CIRCLE"), (400, 300)),
    (dict(size=96, frequency=0.03, orientation=-45, contrast=0.8, mask="GAUSS", sigma=12), (600.5, 400.5)),
    # No pixel within single precision's reach of a zero crossing, where either sign is right.
    (dict(size=50, frequency=0.0711, phase=0.1, mask="NONE", profile="SQUARE", contrast=0.5), (100, 100)),
])
def test_grating_pixels_follow_the_formula(oc, canvas, settings, centre):
    grey = 128 / 255.0  # a background level the 8-bit frame holds exactly
    full = dict(dict(orientation=0, phase=0, contrast=1, mask="NONE", sigma=32, profile="SINE"), **settings)
    g = oc.Grating(**dict(full, mean=oc.Color(grey), mask=getattr(oc.Grating, full["mask"]),
                          profile=getattr(oc.Grating, full["profile"])))
    canvas.clear(oc.Color(grey))
    assert g.setPhase(full["phase"]) is g
    g.draw(canvas, centre)
    px = frame(oc, canvas).astype(int)
    want = formula(mean=grey, background=grey, cx=centre[0], cy=centre[1], **full)
    for channel in range(3):
        assert np.abs(px[:, :, channel] - want).max() <= 1
    assert px.max() - px.min() > 50  # the patch is there
    canvas.clear(oc.Color(grey))
    g.draw(centre)  # on the default canvas
    assert np.array_equal(frame(oc, canvas), px)
