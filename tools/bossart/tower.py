"""The walking tower: a ruined keep on stone legs, window eyes, a portcullis mouth
and boulder fists. Stone is G and U laid on the GM ramp."""

from paint import Canvas
from common import W, H, collapse, darken

REMAP = {'G': 'GM', 'U': 'GM'}
RAGE_REMAP = {'G': 'GM', 'U': 'RC'}

CRACKS = [
    [(14, 10), (16, 13), (15, 16), (17, 19)],
    [(29, 9), (28, 12), (30, 15), (29, 18), (31, 21)],
    [(21, 9), (22, 10)],
    [(26, 15), (27, 17), (26, 18)],
]


def brick(x, y):
    band = (y - 9) // 4
    if (y - 9) % 4 == 3:
        return True
    return (x + (0 if band % 2 == 0 else 3)) % 6 == 0


def hanging_arm(c, x, y, out):
    """Upper arm from the shoulder at (x, y) down, the forearm and fist bent
    outward (out -1 to the left, +1 to the right)."""
    c.rect(x, y, x + 4, y + 3, 'U')
    c.rect(x + 2 * out, y + 3, x + 4 + 2 * out, y + 7, 'U')
    c.ellipse(x + 2 + 3 * out, y + 9, 3.6, 3.0, 'U')


def arm(c, side, pose, lift):
    """side -1 is the front (left) arm, +1 the back arm."""
    if side < 0:
        if pose == 'raise':
            c.rect(8, 9 + lift, 12, 14 + lift, 'U')
            c.ellipse(7, 6 + lift, 3.6, 3.2, 'U')
        elif pose == 'slam':
            c.line(11, 15, 5, 26, 'U', width=4)
            c.ellipse(4.5, 29.5, 4.2, 3.4, 'U')
        elif pose == 'brace':
            c.rect(8, 14, 12, 18, 'U')
            c.rect(5, 18, 9, 24, 'U')
            c.ellipse(6, 26, 3.6, 3.2, 'U')
        else:
            hanging_arm(c, 8, 14 + lift, -1)
    else:
        hanging_arm(c, 33, 13 if pose == 'raise' else 14 + lift, 1)


def draw(breath=0, step=0, front='idle', back='idle', eyes='open', door='shut',
         cracked=False, rage=False, lean=0, dust=0):
    c = Canvas(W, H)
    top = 3 + breath
    # legs and feet, one lifted a pixel on a step
    lf = -1 if step == 1 else 0
    rf = -1 if step == 2 else 0
    c.rect(15, 27 + lf, 19, 31 + lf, 'U')
    c.rect(13, 31 + lf, 20, 33 + lf, 'U')
    c.rect(26, 27 + rf, 30, 31 + rf, 'U')
    c.rect(25, 31 + rf, 32, 33 + rf, 'U')
    c.shade(lambda x, y: x >= 19 and x <= 20 or x >= 30 or y == 33, 'U')
    arm(c, +1, back, breath)
    # the keep
    body = Canvas(W, H)
    body.rect(13, top + 6, 32, 27, 'G')
    body.rect(12, 26, 33, 27, 'G')
    body.rect(11, top + 3, 33, top + 5, 'G')
    for mx in (11, 16, 21, 26, 31):
        body.rect(mx, top, mx + 2, top + 2, 'G')
    body.shade(lambda x, y: y >= top + 6 and y <= 25 and brick(x + lean, y))
    body.shade(lambda x, y: y == top + 5 or x >= 30 or (y >= 26 and x >= 28) or
               (y < top + 3 and x == 31 + 2))
    # moss and ivy
    for (x, y) in [(11, top), (12, top), (17, top), (26, top), (27, top), (28, top),
                   (11, top + 3), (12, top + 3), (13, top + 3), (14, top + 4),
                   (13, 12), (13, 13), (14, 14), (13, 15), (13, 16), (14, 17), (14, 18),
                   (13, 19), (13, 20), (15, 18), (16, 19), (13, 24), (14, 25), (13, 26)]:
        body.set(x, y, 'J' if (x + y) % 3 else 'j')
    # window eyes
    wy = top + 8
    for ex in (16, 23):
        if eyes == 'squint':
            body.stamp("EEE\nKKK\nkkk\nEEE", ex, wy)
        elif eyes == 'rage':
            body.stamp(".h.\nFFF\nFFh\nhhh", ex, wy)
        else:
            body.stamp(".K.\nKKK\nKKk\nkkk", ex, wy)
    # portcullis mouth
    dy0 = 19
    if door == 'open':
        body.stamp("..EEE..\n.EEEEE.\nEaEaEaE\nEEEEEEE\nEEEEEEE\nEEEEEEE\nEEEEEEE\nEEEEEEE", 19, dy0)
    elif door == 'fire':
        body.stamp("..EEE..\n.EhfhE.\nEaFaFaE\nhfFFFfh\nfFFFFFf\nFFFFFFF\nfFFFFFf\nhfFfFfh", 19, dy0)
    else:
        body.stamp("..EEE..\n.EaEaE.\nEaEaEaE\naaaaaaa\nEaEaEaE\nEaEaEaE\nEaEaEaE\naEaEaEa", 19, dy0)
    if cracked:
        for path in CRACKS:
            for (x0, y0), (x1, y1) in zip(path, path[1:]):
                body.line(x0, y0 + breath, x1, y1 + breath, 'E')
        for (x, y) in [(16, 14), (30, 16), (29, 12), (22, 10), (27, 17)]:
            body.set(x, y + breath, '9')
        body.rect(31, top + 6, 32, top + 8, '.')
        body.set(30, top + 6, '.')
    c.over(body.shifted(lean, 0))
    arm(c, -1, front, breath)
    c.shade(lambda x, y: y >= 20 and c.get(x, y) == 'U' and c.get(x, y - 3) != 'U')
    for i in range(dust):
        for (x, y) in [(9, 31), (5, 30), (2, 32), (12, 30), (7, 28)][: dust * 2]:
            c.set(x - i, y, ':' if (x + i) % 2 else '~')
    return c


def rubble(stage):
    c = Canvas(W, H)
    if stage == 0:
        base = draw(front='brace', eyes='squint', cracked=True)
        return collapse(base, 0.3, spread=1)
    # the heap: blocks of the keep, the portcullis half buried, a window still lit
    c.ellipse(23, 33, 17, 6.5, 'G')
    c.ellipse(14, 30, 6, 3.5, 'U')
    c.ellipse(33, 31, 6, 3, 'U')
    c.rect(18, 25, 22, 28, 'G')
    c.rect(25, 26, 30, 28, 'G')
    c.rect(11, 28, 13, 29, 'G')
    c.shade(lambda x, y: (x + 2 * y) % 7 == 0 or x > 32 or y == 33)
    c.stamp("EaEaE\naaaaa\nEaEaE", 20, 29)
    for (x, y) in [(12, 26), (13, 27), (31, 27), (32, 26), (16, 27)]:
        c.set(x, y, 'J')
    if stage == 1:
        c.stamp(".K.\nKKk", 25, 27)
        for (x, y) in [(8, 24), (36, 23), (20, 21), (28, 22), (15, 23)]:
            c.set(x, y, '~')
    else:
        c.stamp("...\nEEE", 25, 27)
    return c
