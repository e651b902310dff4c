"""Luminance from Python: a calibration's JSON round trip, its fit and inverse, and a
calibrated rectangle read back from the screen at the level the calibration gives."""
import subprocess

import pytest

def gamma_model(oc):
    M = oc.Calibration.Model
    return oc.Calibration.model([M(0.3, 5.0, 2.2), M(0.3, 9.0, 2.4), M(0.3, 2.5, 1.9)])


def test_calibration_round_trip(oc, tmp_path):
    levels = [0, 0.2, 0.5, 0.8, 1]
    measured = oc.Calibration.measured(levels, [[0.3, 1.0, 6, 18, 30], [0.3, 3, 20, 60, 90], [0.3, 0.6, 2, 6, 9]])
    for c in (gamma_model(oc), measured):
        c.display, c.meter = "lab-3", "ColorCAL"
        path = str(tmp_path / "cal.json")
        c.save(path)
        back = oc.Calibration.load(path)
        assert back.toJson() == c.toJson() and back.display == "lab-3"
        for ch in (oc.Calibration.RED, oc.Calibration.GREEN, oc.Calibration.BLUE):
            for level in (0.0, 0.3, 0.77, 1.0):
                assert back.luminance(level, ch) == c.luminance(level, ch)
                assert back.inverse(c.luminance(level, ch), ch) == pytest.approx(level, abs=1e-12)
    assert measured.kind(oc.Calibration.RED) == oc.Calibration.MEASURED
    assert measured.breakpoints(oc.Calibration.GREEN) == [0.3, 3, 20, 60, 90]


def test_fit_recovers_the_model(oc):
    levels = [i / 10 for i in range(11)]
    fitted = oc.Calibration.fit(levels, [0.5 + (80 * v) ** 2.3 for v in levels])
    assert (fitted.a, fitted.k, fitted.gamma) == pytest.approx((0.5, 80, 2.3), rel=1e-6)


@pytest.mark.parametrize("make", [
    lambda oc: oc.Calibration.measured([0, 0.5], [[0, 1], [0, 1], [0, 1]]),  # levels must end at 1
    lambda oc: oc.Calibration.measured([0, 1], [[0, 1], [1, 0], [0, 1]]),  # luminance must rise
    lambda oc: oc.Calibration.parse("{}", "test.json"),
])
def test_bad_calibrations(oc, make):
    with pytest.raises(oc.Error, match="CALIBRATION ERROR"):
        make(oc)


def screen(oc, tmp_path):
    shot = str(tmp_path / "shot.png")
    subprocess.run(["import", "-window", "root", shot], check=True)
    return oc.Image().load(shot).array()


def test_calibrated_rect_shows_at_the_calibrated_level(oc, canvas, tmp_path):
    c = gamma_model(oc)
    canvas.setCalibration(c)
    assert canvas.calibration().toJson() == c.toJson() and canvas.output() == oc.Canvas.EIGHT_BIT
    try:
        for f in (0.5, 0.25):
            canvas.clear(oc.Color.black)
            canvas.rect(oc.Rectangle(100, 100, 199, 149), oc.Color(f, f, f))
            canvas.flip()
            pixel = screen(oc, tmp_path)[120, 150, :3].tolist()
            channels = (oc.Calibration.RED, oc.Calibration.GREEN, oc.Calibration.BLUE)
            assert pixel == [int(c.fraction(f, ch) * 255 + 0.5) for ch in channels]
    finally:
        canvas.clearCalibration()
    assert canvas.calibration() is None
    canvas.clear(oc.Color.black)
    canvas.rect(oc.Rectangle(100, 100, 199, 149), oc.Color(0.5, 0.5, 0.5))
    canvas.flip()
    assert abs(int(screen(oc, tmp_path)[120, 150, 0]) - 128) <= 1


def test_gamma_table_round_trip(oc, canvas):
    n = canvas.gammaTableSize()
    if n == 0:
        pytest.skip("this display has no gamma table")
    ramp = [(i / (n - 1)) ** 0.5 for i in range(n)]
    canvas.loadGammaTable(ramp, ramp, ramp)
    r, g, b = canvas.readGammaTable()
    assert r == pytest.approx(ramp, abs=1 / 65535) and g == r and b == r
    canvas.identityGammaTable()
    assert canvas.readGammaTable()[0] == pytest.approx([i / (n - 1) for i in range(n)], abs=1 / 65535)
    with pytest.raises(oc.Error, match="ARGUMENT ERROR"):
        canvas.loadGammaTable([0.5], [0.5], [0.5])
