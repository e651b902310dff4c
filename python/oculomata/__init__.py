"""Oculomata: full-screen visual stimuli with frame-accurate timing, from Python.

The names are the C++ API's: ``Canvas``, ``Display``, ``Color``, ``Rectangle``,
``Keyboard``, ``Input``, ``Image``, ``Matrix``, ``Variable`` (the console's
``Independent``), ``DataFile`` ... Framework errors raise ``oculomata.Error``.
"""
import atexit as _atexit
import signal as _signal
import sys as _sys

from ._oculomata import *  # noqa: F401,F403
from ._oculomata import (Error, SessionEnd, TextEntryAbandoned, Waveform, _runEndingWork, _initialize,
                         _readCommandLine, _settleRows, _takeCommandLine, buildCommit, version)
from . import _oculomata

__version__ = version()

# What reading the command line asks for (CommandLine::Reading::Action).
_RUN, _HELP, _VERSION, _BAD_USAGE, _BAD_VALUE, _BAD_OPTION = range(6)


def _arguments(argv):
    args = [str(a) for a in (_sys.argv if argv is None else argv)]
    if not args or args[0] in ("", "-c", "-m"):
        args = ["python"] + args[1:]
    return args


def _closeOnError(previous):
    def hook(kind, value, traceback):
        # A SessionEnd is a quiet end (a SystemExit, which Python ends with status 0 before any
        # hook; this is for a hook called by hand). An error that ends the program ends it as
        # the C++ entry's error ending does: the loops it left write nothing, the data files
        # and logs close as "error", then the device state, then the message (the traceback).
        if issubclass(kind, SessionEnd):
            return
        _settleRows(False)
        _runEndingWork("error")
        previous(kind, value, traceback)
    hook._oculomata = True
    return hook


def initialize(argv=None):
    """Does what the C++ entry does before the user's code: reads --participant, --session,
    --help, --version and the declared options and participant fields (Option and
    ParticipantField, made before this call) from argv (sys.argv when None) with
    OCULOMATA_PARTICIPANT and OCULOMATA_SESSION, then seeds the random generators, starts
    the input listener and makes the user area the working folder. --help (which lists the
    options) and --version print and end the program; a bad argument or a bad value of an
    option ends it with status 2, a bad participant, session or declaration with 1. Later
    calls do nothing.

    Ctrl-C (SIGINT) is given back its default disposition, so that the framework's own
    signal ending (the canvas torn down, the process dying of the signal) takes it over
    while a canvas is open, instead of Python's KeyboardInterrupt."""
    if _oculomata.isInitialized():
        return
    args = _arguments(argv)
    action, text = _readCommandLine(args)
    if action in (_HELP, _VERSION):
        _sys.stdout.write(text)
        _sys.stdout.flush()
        raise SystemExit(0)
    if action in (_BAD_USAGE, _BAD_VALUE, _BAD_OPTION):
        _sys.stderr.write(text + "\n")
        raise SystemExit(1 if action == _BAD_VALUE else 2)
    _takeCommandLine(args)
    if _signal.getsignal(_signal.SIGINT) is _signal.default_int_handler:
        _signal.signal(_signal.SIGINT, _signal.SIG_DFL)
    if not getattr(_sys.excepthook, "_oculomata", False):
        _sys.excepthook = _closeOnError(_sys.excepthook)
    _initialize()
    # Loops left by a break and not yet settled when the program ends write their rows.
    _atexit.register(_settleRows, True)


class Procedure:
    """Runs a user procedure and decides whether the variable console is drawn meanwhile."""

    DEMO = 0   # the variable console is drawn on every frame
    PLAIN = 1  # the console's switch is left alone

    def __init__(self):
        self._design = Procedure.PLAIN
        self._procedure = None

    def setDesign(self, design):
        """Chooses the design: Procedure.DEMO or Procedure.PLAIN."""
        self._design = design

    def setProcedure(self, procedure):
        """The procedure: a callable taking nothing, or a canvas (run(canvas))."""
        self._procedure = procedure

    def run(self, *canvas):
        """Runs the procedure (handing it the canvas, if one is given)."""
        if self._design == Procedure.DEMO:
            Console.switchdrawing(True)  # noqa: F405
        if self._procedure is not None:
            self._procedure(*canvas)


def readPixels(canvas, rect=None):
    """The canvas's pixels in rect (the whole canvas when None) as an H x W x 3 uint8 array,
    top line first: a copy read back from the screen."""
    if rect is None:
        rect = canvas.getArea()
    image = Image(int(rect.getWidth()), int(rect.getHeight()), Image.RGB, Image.BYTE)  # noqa: F405
    canvas.to(image, rect)
    return image.array().copy()
