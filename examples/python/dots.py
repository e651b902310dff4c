"""A random-dot kinematogram: white dots in a circular aperture on a black screen.

The Python form of examples/dots.cpp, on DotField. A share of the dots, the coherence,
moves together in one direction; each frame a new set of dots carries the signal
(DotField.DIFFERENT) and the others are replotted at random (DotField.POSITION). A dot
lives 20 frames, and one whose step would leave the aperture is reborn inside it. The
coherence and the direction are console variables (arrow keys), handed to the field every
frame: a setter only changes what it names. Escape ends.
"""
import oculomata as oc

oc.initialize()
coherence = oc.Variable(50.0, "Coherence (%)", oc.Range(0.0, 100.0), 25.0, 5.0)
direction = oc.Variable(0.0, "Direction (deg)", oc.Range(0.0, 359.0), 90.0, 15.0)
oc.Console.switchdrawing(True)

with oc.Canvas(1024, 768, 32, 60.0) as win:
    win.setPhysicalSettings(40.0, 30.0, 57.0, win.getWidth(), win.getHeight())  # cm
    speed = 4.8 * win.horizontalArcdegToPixel(1.0) / win.getRefreshRate()  # 4.8 deg/s, per frame
    field = oc.DotField(count=1000, diameter=4, fieldSize=win.horizontalArcdegToPixel(10.0),  # 5 deg radius
                        speed=speed, signal=oc.DotField.DIFFERENT, noise=oc.DotField.POSITION, lifetime=20)
    while not oc.Input.get(oc.Keyboard.ESCAPE, oc.Keyboard.PUSHED):
        field.setCoherence(coherence.value / 100).setDirection(direction.value).step()
        win.clear(oc.Color.black)
        field.draw(win)
        win.flip()
