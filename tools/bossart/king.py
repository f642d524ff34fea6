"""Old Mossback, the beetle king: a brown shell grown over with moss and small
toadstools, a dark head under a gold crown, bone mandibles. Its eye is a white
ball (e) with a dark pupil (E), the only E and e cells of the sprite."""

from paint import Canvas
from common import W, H, flipped

REMAP = {'T': 'RB'}
RAGE_REMAP = {'T': 'RB', 'D': 'RC', 'B': 'ZH'}


def noise(x, y):
    return ((x * 73856093) ^ (y * 19349663)) % 7


def mandibles(c, hx, hy, pose):
    if pose == 'open':
        c.line(hx - 5, hy + 1, hx - 9, hy - 3, 'W', 2)
        c.line(hx - 9, hy - 3, hx - 11, hy - 1, 'W')
        c.line(hx - 5, hy + 4, hx - 9, hy + 8, 'W', 2)
        c.line(hx - 9, hy + 8, hx - 11, hy + 6, 'W')
    elif pose == 'shut':
        c.line(hx - 5, hy + 1, hx - 10, hy + 3, 'W', 2)
        c.line(hx - 5, hy + 4, hx - 10, hy + 2, 'W', 2)
    else:
        c.line(hx - 5, hy + 1, hx - 9, hy, 'W', 2)
        c.line(hx - 9, hy, hx - 11, hy + 2, 'W')
        c.line(hx - 5, hy + 4, hx - 9, hy + 5, 'W', 2)
        c.line(hx - 9, hy + 5, hx - 11, hy + 3, 'W')
    c.shade(lambda x, y: y > hy + 3 and c.get(x, y) == 'W')


def legs(c, phase, lift):
    for i, x in enumerate((16, 26, 36)):
        k = (i + phase) % 2
        knee = (x - 2 + k, 28 - lift)
        c.line(x, 26 - lift, knee[0], knee[1], 'B', 2)
        c.line(knee[0], knee[1], knee[0] - 2 - k, 33, 'B', 2)
        c.set(knee[0] - 3 - k, 33, 'B')
    c.shade(lambda x, y: y >= 30 and c.get(x, y) == 'B')


def draw(breath=0, phase=0, jaw='rest', head=0, eye='open', shell=0, wings=0, rage=False, flip=False):
    c = Canvas(W, H)
    legs(c, phase, 0)
    cx, cy = 28, 19 + breath - shell
    if wings:
        # membrane wings buzzing out of the lifted shell
        w = Canvas(W, H)
        spread = 4 if wings == 1 else 2
        w.ring(cx + 6, cy - 8 - spread, 12, 5 + spread, '~')
        w.ring(cx + 9, cy - 6 - spread, 9, 3 + spread, ':')
        w.line(cx - 4, cy - 7, cx + 17, cy - 9 - spread, ':')
        c.over(w)
    # underside and shell
    c.ellipse(cx - 1, cy + 7, 14, 4, 'B')
    c.shade(lambda x, y: c.get(x, y) == 'B' and y >= cy + 5)
    c.ellipse(cx, cy, 15, 10.5, 'D')
    c.shade(lambda x, y: c.get(x, y) == 'D' and (y > cy + 5 or (x - cx) > 10 or
                                                    abs((y - cy) - 0.35 * (x - cx) - 4) < 0.7))
    # moss on the crown of the shell, ragged at its lower edge
    for y in range(cy - 12, cy + 1):
        for x in range(cx - 16, cx + 16):
            if c.get(x, y) in 'Dd':
                edge = cy - 5 + (noise(x, 0) % 3) - (2 if x > cx + 6 else 0)
                if y < edge:
                    c.set(x, y, 'j' if noise(x, y) == 0 or y >= edge - 1 else 'J')
                elif y == edge and noise(x, 1) < 2:
                    c.set(x, y, 'j')
    for (x, y) in [(cx - 8, cy - 6), (cx - 2, cy - 8), (cx + 5, cy - 7), (cx + 9, cy - 4)]:
        c.set(x, y, 'T')
        c.set(x + 1, y, 'T')
    # toadstools on the moss
    for (x, y) in [(cx + 2, cy - 11), (cx - 5, cy - 10)]:
        c.stamp(".RR.\nRWRR\n.W..", x, y - 1)
    c.stamp(".R\nRR\nW.", cx + 8, cy - 10)
    # head, crown, eye
    hx, hy = 10, 20 + breath - head
    c.ellipse(hx, hy, 7.5, 6.2, 'B')
    c.shade(lambda x, y: c.get(x, y) == 'B' and y > hy + 2 and x > hx - 4)
    mandibles(c, hx, hy, jaw)
    c.stamp("Y..Y..Y\nYY.Y.YY\nYRYYYRY\nyyyyyyy", hx - 4, hy - 8)
    if eye == 'shut':
        c.stamp("bbbb\nEEEE", hx - 4, hy - 2)
    else:
        c.stamp(".ee.\nEEee\n.Ee.", hx - 4, hy - 3)
    # antenna
    c.line(hx + 2, hy - 5, hx + 6, hy - 10, 'B')
    c.line(hx + 6, hy - 10, hx + 9, hy - 10, 'B')
    return flipped(c) if flip else c


def dead(stage):
    c = draw(flip=True, jaw='open', eye='shut')
    c.shade(lambda x, y: (x + y) % 2 == 0 and (x > 26 or y > 29 or stage == 2))
    if stage == 1:
        for (x, y) in [(10, 14), (22, 12), (34, 13), (28, 9)]:
            c.set(x, y, '~')
    return c
