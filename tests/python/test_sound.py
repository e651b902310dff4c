"""Sound from Python on a private JACK server (jackd's dummy driver, as tests/sound starts
it): a NumPy click plays and reports its onset, sounds made from waves and files, and the
errors of bad samples."""
import os
import signal
import subprocess
import time
import wave

import numpy as np
import pytest

if not hasattr(pytest.importorskip("oculomata._oculomata"), "Sound"):
    pytest.skip("a build without sound has no Sound", allow_module_level=True)

RATE = 48000


@pytest.fixture(scope="module")
def jack(oc):
    """A jackd of this test's own, the default server while the module's tests run."""
    name = "oculomata-python-%d" % os.getpid()
    server = subprocess.Popen(["jackd", "--no-realtime", "-n", name, "-d", "dummy", "-r", str(RATE), "-p", "256"],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                              preexec_fn=lambda: __import__("ctypes").CDLL(None).prctl(1, signal.SIGTERM))
    os.environ["JACK_DEFAULT_SERVER"] = name
    try:
        end = time.monotonic() + 10
        while True:
            try:
                oc.Audio.open()
                break
            except oc.Error:
                if time.monotonic() > end or server.poll() is not None:
                    raise
                time.sleep(0.05)
        yield oc.Audio
    finally:
        oc.Audio.close()
        server.terminate()  # SIGTERM: the server leaves JACK's registry of servers
        try:
            server.wait(timeout=2)
        except subprocess.TimeoutExpired:
            server.kill()
            server.wait()
        del os.environ["JACK_DEFAULT_SERVER"]



def wait_started(sound, seconds=5):
    end = time.monotonic() + seconds
    while not sound.hasStarted() and time.monotonic() < end:
        time.sleep(0.005)
    assert sound.hasStarted()


def click(channels=2):
    samples = np.zeros((RATE // 10, channels), np.float32)
    samples[:48] = 0.5  # a 1 ms click, then silence
    return samples


def test_numpy_click_plays_and_reports_its_onset(oc, jack):
    assert (jack.isOpen(), jack.rate(), jack.channels()) == (True, RATE, 2)
    s = oc.Sound(click(), RATE)
    assert (s.frames(), s.channels(), s.duration(), s.name()) == (RATE // 10, 2, 0.1, "samples")
    before = oc.Clock()
    s.play()
    wait_started(s)
    onset = s.onset()
    assert before < onset < before + oc.Clock(int(1e9))
    record = jack.log()[-1]
    assert (record.how, record.onset, record.sound) == ("play", onset, "samples")
    asked = oc.Clock() + oc.Clock(int(150e6))
    s.playAt(asked)
    wait_started(s)
    record = jack.log()[-1]
    assert (record.how, record.requested, record.onset) == ("at", asked, s.onset())
    late = s.onset().ticks - asked.ticks
    assert -0.5e9 / RATE <= late < 1e9  # the sample the time falls in, or late after a gap; never early


def test_volume_loops_and_stop(oc, jack):
    s = oc.Sound(click(1)[:, 0].copy(), RATE)  # a 1-D array is one channel
    assert s.channels() == 1
    s.setVolume(0.25)
    s.setLoops(-1)
    assert (s.volume(), s.loops()) == (0.25, -1)
    s.play()
    wait_started(s)
    time.sleep(0.25)  # longer than the sound: it loops
    assert s.isPlaying()
    s.stop()
    assert not s.isPlaying()


def test_sounds_from_a_wave_and_a_file(oc, jack, tmp_path):
    tone = oc.Sound(oc.Waveform.SIN(1 / 440, 0.5), 0.05, 2)
    assert (tone.frames(), tone.channels(), tone.name()) == (RATE // 20, 2, "wave")
    path = str(tmp_path / "beep.wav")
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(24000)  # resampled to the output's rate
        w.writeframes((np.sin(np.arange(2400) / 10) * 10000).astype("<i2").tobytes())
    from_file = oc.Sound(path)
    assert (from_file.frames(), from_file.channels(), from_file.name()) == (4800, 1, "beep.wav")
    with pytest.raises(oc.Error, match="SOUND ERROR"):
        oc.Sound(str(tmp_path / "none.wav"))


@pytest.mark.parametrize("samples, rate, error", [
    (np.zeros((2, 2, 2), np.float32), RATE, ValueError),
    (np.array([0.0, np.nan], np.float32), RATE, "SOUND ERROR"),
    (np.zeros((0, 2), np.float32), RATE, "SOUND ERROR"),
    (np.zeros((10, 40), np.float32), RATE, "SOUND ERROR"),
    (np.zeros(10, np.float32), 0, "SOUND ERROR"),
])
def test_bad_samples(oc, jack, samples, rate, error):
    with pytest.raises(oc.Error if isinstance(error, str) else error) as e:
        oc.Sound(samples, rate)
    if isinstance(error, str):
        assert e.value.title == error
