"""Values, the clock, waves and the errors the framework raises, as Python sees them."""
import math

import pytest


def test_color_point_rectangle(oc):
    assert tuple(oc.Color(1, 0.5, 0)) == (1, 0.5, 0, 1)
    assert tuple(oc.Color(2.0)) == (1, 1, 1, 1)  # clamped
    assert oc.Color.black == oc.Color(0, 0, 0, 1)
    p = oc.Point(3, 4).shift(1, 1)
    assert (p.x, p.y) == (4, 5)
    r = oc.Rectangle(10, 20).centering(100, 100)
    assert (r.getWidth(), r.getHeight(), r.getCenter().x) == (10, 20, 100)
    assert (r.left, r.right) == (95.5, 104.5)


def test_range_bounds(oc):
    r = oc.Range(2, 60)
    assert (r.includes(2), r.includes(60), r.includes(61), 30 in r) == (True, True, False, True)
    o = oc.Range(0, 1, lowerOpen=True)
    assert (o.includes(0), o.intFloor(), o.intCeil()) == (False, 1, 1)
    assert oc.Range(None, 5).lower is None


def test_clock(oc):
    a = oc.Clock()
    b = oc.Clock(a.ticks + 2_500_000)
    assert (b - a).toMilliseconds() == 2.5
    assert (b - a).atMsec() == 2
    assert a < b


def test_waves_and_angles(oc):
    w = oc.Waveform.SIN(360, 2.0, 90)
    assert w(0) == pytest.approx(2.0)
    assert oc.Waveform.PULSE(4, 1, 0, 180)(1) == 1
    assert oc.Angle(180).atRadian() == pytest.approx(math.pi)


@pytest.mark.parametrize("make, title, kind", [
    (lambda oc: oc.Rectangle(5, 5, 1, 1), "SIZE ERROR", "Rectangle"),
    (lambda oc: oc.Waveform.SIN(0, 1), "", ""),                    # thrown as bare text
    (lambda oc: oc.Staircase(steps=[]), None, None),
    (lambda oc: oc.Quest(), None, None),                           # guess left unset
    (lambda oc: oc.DataFile("bad name!", ["a"]), "DATA FILE ERROR", None),
    (lambda oc: oc.TrialSequence(0, 1, oc.TrialSequence.RANDOM, 1), None, None),
    (lambda oc: oc.Font("/nonexistent.ttf", 20), "FONT ERROR", None),
])
def test_errors_raise_oculomata_error(oc, make, title, kind):
    with pytest.raises(oc.Error) as info:
        make(oc)
    e = info.value
    assert isinstance(e, RuntimeError)
    assert isinstance(e.title, str) and isinstance(e.message, str) and isinstance(e.kind, str)
    if title is not None:
        assert e.title == title
    if kind is not None:
        assert e.kind == kind
    if e.title:
        assert str(e).startswith("Oculomata::%s [%s] " % (e.kind, e.title))


def test_version_and_command_line(oc):
    assert oc.__version__.count(".") == 2
    assert oc.participant() == "anonymous" and oc.session() == 1
