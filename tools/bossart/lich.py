"""The Lich Queen: a crowned skull in a tall collar, pale grave robes (L on LC)
that fray into mist above the ground, a bone staff with a green soul orb.
Her eyes burn green ($ and &), the only such cells of the sprite."""

from paint import Canvas
from common import W, H

REMAP = {'L': 'LC'}
RAGE_REMAP = {'L': 'GH', 'Z': 'ZH'}


def orb(c, x, y, size):
    if size == 0:
        c.stamp(".I.\nIIi\n.i.", x - 1, y - 1)
    elif size == 1:
        c.stamp(".II.\nIIIi\nIIii\n.ii.", x - 2, y - 2)
    else:
        c.stamp("..1..\n.III.\n1IIIi1\n.Iii.\n..1..", x - 2, y - 2)


def draw(bob=0, phase=0, staff='rest', hand='rest', eyes='open', glow=0, rage=False):
    c = Canvas(W, H)
    y0 = bob
    # a dark cape flaring out behind her, ragged at its edge
    c.polygon([(24, 10 + y0), (31, 10 + y0), (43, 27 + y0), (41, 30 + y0), (30, 30 + y0)], 'B')
    for y in range(18, 31):
        if (y + phase) % 3 == 0:
            c.set(44 - (30 - y) * 12 // 20, y + y0, 'B')
    c.shade(lambda x, y: c.get(x, y) == 'B' and (x + 2 * y + phase) % 5 == 0)
    # robe: a long bell from the shoulders, frayed at the hem
    c.polygon([(18, 13 + y0), (30, 13 + y0), (37, 29 + y0), (12, 29 + y0)], 'L')
    for x in range(12, 38):
        tip = 29 + y0 + ((x * 3 + phase) % 4 > 1) + ((x + phase) % 5 == 0)
        for y in range(29 + y0, tip + 1):
            c.set(x, y, 'L')
    # folds
    for fx in (21, 26, 31):
        c.line(fx, 17 + y0, fx + (fx - 24) // 3, 29 + y0, 'l')
    c.shade(lambda x, y: c.get(x, y) == 'L' and x >= 32 - (y - 13) // 4)
    # front panel and belt
    c.polygon([(22, 15 + y0), (26, 15 + y0), (28, 29 + y0), (20, 29 + y0)], 'Z')
    c.shade(lambda x, y: c.get(x, y) == 'Z' and x >= 26)
    c.rect(19, 19 + y0, 30, 19 + y0, 'Y')
    c.set(24, 19 + y0, 'R')
    # mist below the hem
    for (x, y) in [(14, 31), (20, 32), (27, 31), (33, 32), (17, 33), (30, 33), (24, 33)]:
        c.set(x + (phase % 2), y + y0 if y + y0 < H else H - 1, '~' if (x + phase) % 2 else ':')
    # collar rising behind the head
    c.polygon([(14, 3 + y0), (19, 11 + y0), (29, 11 + y0), (34, 3 + y0), (31, 14 + y0), (17, 14 + y0)], 'Z')
    c.shade(lambda x, y: c.get(x, y) == 'Z' and x > 27)
    # shoulders
    c.ellipse(18, 14 + y0, 3, 2, 'L')
    c.ellipse(30, 14 + y0, 3, 2, 'L')
    # skull
    sx, sy = 22, 7 + y0
    c.ellipse(sx, sy, 4.5, 4.5, 'W')
    c.rect(sx - 3, sy + 3, sx + 2, sy + 5, 'W')
    c.shade(lambda x, y: c.get(x, y) == 'W' and (x > sx + 2 or y >= sy + 5))
    c.stamp("W.W.W\nwEwEw", sx - 3, sy + 4)
    c.set(sx - 1, sy + 2, 'E')
    if eyes == 'squint':
        c.stamp("EE.EE\n&&.&&", sx - 3, sy)
    elif eyes == 'rage':
        c.stamp("1$.1$\n$&.$&", sx - 3, sy - 1)
    else:
        c.stamp("E$.E$\nE&.E&", sx - 4, sy)
    # crown
    c.stamp("Y.Y.Y.Y\nYYYRYYY\nyyyyyyy", sx - 3, sy - 6)
    # staff in the front hand
    if staff == 'raise':
        top = (9, 1 + y0)
        c.line(11, 24 + y0, 9, 3 + y0, 'D')
        handp = (10, 13 + y0)
    elif staff == 'thrust':
        top = (3, 8 + y0)
        c.line(14, 26 + y0, 4, 10 + y0, 'D')
        handp = (9, 18 + y0)
    else:
        top = (11, 5 + y0)
        c.line(11, 31, 11, 7 + y0, 'D')
        handp = (11, 18 + y0)
    c.stamp("Y.Y\nY.Y\n.Y.", top[0] - 1, top[1] - 1)
    orb(c, top[0], top[1] - 1, glow)
    # sleeve and hand holding the staff
    c.line(18, 15 + y0, handp[0] + 2, handp[1], 'L', 3)
    c.stamp("WW\nWW", handp[0], handp[1] - 1)
    # casting hand
    if hand == 'claw':
        c.line(29, 15 + y0, 36, 12 + y0, 'L', 3)
        c.stamp("W.W\nWWW\n.W.", 37, 10 + y0)
        c.stamp("I.i\n.I.", 38, 7 + y0)
    else:
        c.line(30, 15 + y0, 34, 21 + y0, 'L', 3)
        c.stamp("WW\nW.", 34, 22 + y0)
    if glow == 2 or rage:
        for (x, y) in [(6, 9), (15, 2), (4, 15), (36, 6), (40, 14)]:
            c.set(x, y + y0, 'i' if (x + phase) % 2 else 'I')
    return c


def fallen(stage):
    c = Canvas(W, H)
    c.ellipse(24, 32, 13, 3, 'L')
    c.ellipse(27, 30, 7, 2.5, 'Z')
    c.shade(lambda x, y: c.get(x, y) in 'LZ' and ((x + y) % 3 == 0 or y == 33))
    c.line(6, 33, 19, 30, 'D')
    c.ellipse(17, 28, 3.5, 3.2, 'W')
    c.stamp("EwE", 15, 28)
    c.stamp("Y.Y.Y\nYYRYY", 29, 27)
    if stage == 0:
        c.stamp(".I.\nIIi", 4, 31)
        for (x, y) in [(12, 22), (20, 19), (28, 21), (33, 17), (24, 14)]:
            c.set(x, y, '~' if x % 2 else ':')
    else:
        c.stamp(".i.\niii", 4, 31)
    return c
