# Helpers for composing art files from stamped parts.
import os

import artkit
from artkit import Canvas

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'resources', 'Art')


def frame(canvas, mode='shade', dx=0, dy=0, rim=None, remap=None):
    """rim is (side, colour, alpha)."""
    rows = canvas.rows() if isinstance(canvas, Canvas) else canvas
    rim = rim and '{} {} {:g}'.format(*rim)
    return artkit.Frame(rows, mode, dx, dy, rim, remap or {})


def write(name, size, anchor, frames, durations, hitAt=None, alpha=1, comment=None):
    return artkit.write_art(OUT, name, size, anchor, frames, durations, hitAt, alpha, comment)
