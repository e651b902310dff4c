"""A drifting sinusoidal grating in a circular window on a mean-grey screen.

The Python form of examples/grating.cpp: the grating is a NumPy array turned into an
image and quickened; it drifts by being drawn a few pixels further on each frame, under a
mask image, mean grey with a transparent disc. Spatial frequency, drift speed and
contrast are console variables (arrow keys). Escape ends.
"""
import numpy as np

import oculomata as oc

oc.initialize()
frequency = oc.Variable(1.0, "Spatial freq (c/deg)", oc.Range(0.25, 4.0), 1.0, 0.25)
speed = oc.Variable(2.0, "Drift (cycles/s)", oc.Range(-8.0, 8.0), 1.0, 0.5)
contrast = oc.Variable(0.5, "Contrast", oc.Range(0.0, 1.0), 0.1, 0.05)
oc.Console.switchdrawing(True)

grey = 128 / 255.0  # a level the 8-bit display shows exactly
with oc.Canvas(1024, 768, 32, 60.0) as win:
    win.setPhysicalSettings(40.0, 30.0, 57.0, win.getWidth(), win.getHeight())  # cm
    win.setClearColor(oc.Color(grey))
    R = win.horizontalArcdegToPixel(2 * 4.0) // 2  # a window of 4 degrees radius
    D = 2 * R + 1
    left, top = int(win.getHcenter()) - R, int(win.getVcenter()) - R

    y, x = np.mgrid[-R:R + 1, -R:R + 1]
    mask = np.empty((D, D, 4), np.float32)
    mask[..., :3] = grey
    mask[..., 3] = x * x + y * y > R * R
    mask = oc.Image(mask)

    built, phase = None, 0.0
    while not oc.Input.get(oc.Keyboard.ESCAPE, oc.Keyboard.PUSHED):
        if built != (frequency.value, contrast.value):
            wavelength = win.horizontalArcdegToPixel(1.0 / frequency.value)
            row = grey + 0.5 * contrast.value * np.sin(2 * np.pi * np.arange(D + wavelength) / wavelength)
            grating = oc.Image(np.tile(row.astype(np.float32), (D, 1)))
            try:
                grating.quicken()
            except oc.Error:
                pass  # no video memory left: drawn from main memory
            built = (frequency.value, contrast.value)

        phase = (phase + speed.value / win.getRefreshRate()) % 1.0
        shift = int(phase * wavelength) % wavelength
        win.clear()
        grating.draw(left - wavelength + shift, top)
        win.rect(oc.Rectangle(left - wavelength, top, left - 1, top + D - 1), oc.Color(grey))
        win.rect(oc.Rectangle(left + D, top, left + D + wavelength - 1, top + D - 1), oc.Color(grey))
        mask.draw(left, top)
        win.flip()
