"""Animation plans shared by the bosses: each boss draws a pose from a few
parameters, and the plans here turn poses into the frames of every animation."""

from artkit import write_art
from paint import MATERIALS, Canvas, frame

W, H = 46, 34          # every boss shares this canvas
ANCHOR = (23, 34)      # the middle of the bottom edge stands on the ground


def collapse(canvas, amount, spread=0):
    """The pose sunk toward the ground: rows squeezed to (1 - amount) of their
    height from the bottom up, widened by spread columns on each side, the top
    half in shadow."""
    out = Canvas(canvas.w, canvas.h)
    keep = max(1.0 - amount, 0.08)
    top = next((y for y in range(canvas.h) if any(c != '.' for c in canvas.g[y])), canvas.h - 1)
    body = canvas.h - top
    new_body = max(int(round(body * keep)), 2)
    for ny in range(new_body):
        sy = canvas.h - 1 - int(ny / keep)
        sy = max(sy, top)
        y = canvas.h - 1 - ny
        row = canvas.g[sy]
        cx = canvas.w // 2
        for x in range(canvas.w):
            if spread:
                sx = cx + int(round((x - cx) * (1.0 - spread * (ny + 1) / (new_body * 10.0))))
            else:
                sx = x
            if 0 <= sx < canvas.w and row[sx] != '.':
                ch = row[sx]
                out.g[y][x] = ch
    return out


def flipped(canvas):
    """The pose turned on its back: upside down, resting on the ground."""
    out = Canvas(canvas.w, canvas.h)
    ys = [y for y in range(canvas.h) if any(ch != '.' for ch in canvas.g[y])]
    top, bottom = ys[0], ys[-1]
    for y in range(top, bottom + 1):
        out.g[canvas.h - 1 - (y - top)] = [ch.upper() if ch.lower() != ch and ch.upper() in MATERIALS else ch
                                            for ch in canvas.g[y]]
    # light it again from the upper left: the lower rows and the right end in shadow
    height = bottom - top + 1
    xs = [x for y in range(out.h) for x in range(out.w) if out.g[y][x] != '.']
    right = max(xs) - (max(xs) - min(xs)) // 5
    out.shade(lambda x, y: y >= out.h - max(height // 4, 2) or x >= right)
    return out


def darken(canvas, fraction_from_top):
    """Shadows the upper part of a heap so it reads as fallen and still."""
    c = canvas.copy()
    ys = [y for y in range(c.h) if any(ch != '.' for ch in c.g[y])]
    if not ys:
        return c
    top, bottom = ys[0], ys[-1]
    cut = top + (bottom - top) * fraction_from_top
    c.shade(lambda x, y: y <= cut or (x + y) % 3 == 0)
    return c


def standard_set(folder, sprite, plans):
    """Writes every animation of a boss. plans maps an animation name to
    (list of (canvas, frame options), durations, hitAt)."""
    for animation, (poses, durations, hit_at) in plans.items():
        frames = [frame(canvas, **options) for canvas, options in poses]
        write_art(folder, f'{sprite}.{animation}', (W, H), ANCHOR, frames, durations, hit_at)
