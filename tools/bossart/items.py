"""The item icons: one still 16 by 16 frame per item type. Weapons lie on the
diagonal from the lower left (grip) to the upper right (point); gear and
trinkets stand upright. The sword keeps its shadowed blade edge in 'a' only,
since the status icon cuts the sword out without its 'a' pixels."""

import math

from artkit import write_art
from paint import Canvas, frame

SIZE = 16
ANCHOR = (8, 16)


def diagonal(c, part, start=(1.5, 14.5), end=(14.5, 1.5)):
    """Paints part(u, v) -> char over the canvas, u along the axis from start
    to end (in pixels) and v across it, positive toward the lower right."""
    dx, dy = end[0] - start[0], end[1] - start[1]
    length = math.hypot(dx, dy)
    ux, uy = dx / length, dy / length
    vx, vy = -uy, ux  # (1, 1)/sqrt2 for the usual axis: lower right
    if vx + vy < 0:
        vx, vy = -vx, -vy
    for y in range(SIZE):
        for x in range(SIZE):
            px, py = x + 0.5 - start[0], y + 0.5 - start[1]
            u = px * ux + py * uy
            v = px * vx + py * vy
            ch = part(u, v)
            if ch:
                c.set(x, y, ch)


def bladed(start, end, pommel, grip, grip_end, guard_end, guard_half, point, taper, edge):
    """A weapon with a blade along the axis from start to end: the pommel, the
    grip in the material grip up to grip_end, the cross-guard up to guard_end,
    then the blade narrowing by taper toward its point at point; the part
    below edge across it is shadowed."""
    c = Canvas(SIZE, SIZE)

    def part(u, v):
        if u < -0.2:
            return None
        if u < 1.3 and abs(v) < pommel:
            return 'Y'
        if u < grip_end and abs(v) < 0.75:
            return grip if v < 0.1 else grip.lower()
        if u < guard_end and abs(v) < guard_half:
            return 'Y' if v < 0.6 else 'y'
        half = min(1.5, (point - u) * taper)
        if u >= guard_end and abs(v) < half:
            return 'a' if v > edge else 'A'
        return None
    diagonal(c, part, start, end)
    return c


def sword():
    return bladed((0.6, 15.4), (15.4, 0.6), pommel=1.3, grip='D', grip_end=3.7, guard_end=5.0, guard_half=3.4,
                  point=20.4, taper=0.55, edge=0.55)


def dagger():
    return bladed((3.0, 13.0), (14.0, 2.0), pommel=1.2, grip='R', grip_end=4.0, guard_end=5.2, guard_half=2.6,
                  point=14.0, taper=0.45, edge=0.5)


def axe():
    c = Canvas(SIZE, SIZE)

    def part(u, v):
        if u < -0.2 or u > 18.4:
            return None
        if -6.2 < v < -0.6 and abs(u - 14.4) < 1.4 + (-v - 0.6) * 0.45:
            if v < -5.0:
                return 'A'
            return 'G' if v < -2.0 else 'g'
        if 0.6 < v < 2.6 and abs(u - 14.4) < 1.3 - (v - 0.6) * 0.4:
            return 'g'
        if abs(v) < 0.8:
            if u > 16.6:
                return 'G'
            return 'D' if v < 0.1 else 'd'
        return None
    diagonal(c, part)
    return c


def hammer():
    c = Canvas(SIZE, SIZE)

    def part(u, v):
        if u < -0.2 or u > 17.6:
            return None
        if 12.4 < u < 17.6 and abs(v) < 4.4:
            if abs(v) > 3.4:
                return 'A' if v < 0 else 'g'
            if u > 16.5:
                return 'g'
            return 'G' if v < 1.0 else 'g'
        if abs(v) < 0.85:
            if 1.0 < u < 4.0:
                return 'R' if v < 0.1 else 'r'
            return 'D' if v < 0.1 else 'd'
        return None
    diagonal(c, part)
    return c


def staff():
    c = Canvas(SIZE, SIZE)

    def part(u, v):
        if u < -0.2:
            return None
        d = math.hypot(u - 17.2, v)
        if d < 2.4:
            return 'Q' if (u - 17.2) + v < 0.6 else 'q'
        if abs(v) < 3.2 and 14.0 < u < 15.6 and abs(v) > 1.2:
            return 'Y' if v < 0 else 'y'
        if 14.0 < u < 15.0 and abs(v) <= 1.2:
            return 'Y'
        if abs(v) < 0.75 and u < 14.2:
            return 'D' if v < 0.1 else 'd'
        return None
    diagonal(c, part, (1.0, 15.0), (14.0, 2.0))
    return c


def bow():
    c = Canvas(SIZE, SIZE)
    for y in range(1, 15):
        t = (y - 7.5) / 6.5
        x = 3.2 + 6.0 * t * t
        c.set(x, y, 'D')
        c.set(x + 1, y, 'd' if abs(t) < 0.7 else 'D')
    c.rect(3, 6, 4, 9, 'R')
    c.set(4, 9, 'r')
    c.line(9, 1, 9, 14, 'W')
    # an arrow across
    c.line(1, 12, 13, 3, 'D')
    c.stamp("AA\n.A", 13, 2)
    c.stamp("R\nRR", 1, 12)
    return c


def armor():
    c = Canvas(SIZE, SIZE)
    c.polygon([(3, 3), (13, 3), (14, 10), (12, 15), (4, 15), (2, 10)], 'G')
    c.ellipse(8, 2.2, 3, 2.4, '.')
    c.ellipse(3.5, 4.5, 3, 2.2, 'A')
    c.ellipse(12.5, 4.5, 3, 2.2, 'A')
    c.line(8, 6, 8, 13, 'A')
    c.rect(4, 11, 11, 11, 'D')
    c.set(7, 11, 'Y')
    c.set(8, 11, 'Y')
    c.shade(lambda x, y: x >= 10 or y >= 13)
    return c


def robe():
    c = Canvas(SIZE, SIZE)
    c.polygon([(5, 2), (11, 2), (14, 15), (2, 15)], 'V')
    c.polygon([(5, 3), (1, 10), (3, 11), (6, 6)], 'V')
    c.polygon([(11, 3), (15, 10), (13, 11), (10, 6)], 'V')
    c.ellipse(8, 1.8, 2.2, 1.8, '.')
    c.line(8, 4, 8, 14, 'Y')
    c.rect(5, 8, 11, 8, 'Y')
    c.set(5, 9, 'Y')
    c.set(5, 10, 'y')
    c.rect(2, 15, 14, 15, 'Y')
    c.shade(lambda x, y: x >= 10 and y > 3 or y >= 13)
    return c


def leather():
    c = Canvas(SIZE, SIZE)
    c.polygon([(4, 2), (12, 2), (13, 6), (13, 14), (3, 14), (3, 6)], 'D')
    c.ellipse(8, 2, 2.4, 2.6, '.')
    c.ellipse(2.6, 6.5, 1.4, 2.5, '.')
    c.ellipse(13.4, 6.5, 1.4, 2.5, '.')
    for y in (5, 7, 9):
        c.stamp("W.W", 7, y)
        c.stamp(".W.", 7, y + 1)
    c.rect(3, 11, 13, 12, 'U')
    c.rect(7, 11, 9, 12, 'Y')
    c.set(8, 11, 'D')
    c.shade(lambda x, y: x >= 11 or y >= 13)
    return c


def chain():
    c = Canvas(SIZE, SIZE)
    c.polygon([(4, 2), (12, 2), (15, 6), (13, 8), (12, 7), (12, 15), (4, 15), (4, 7), (3, 8), (1, 6)], 'G')
    c.ellipse(8, 1.8, 2.4, 2.2, '.')
    for y in range(16):
        for x in range(16):
            if c.get(x, y) == 'G' and (x + y) % 2 == 1:
                c.set(x, y, 'g')
    c.rect(4, 14, 12, 14, 'A')
    c.shade(lambda x, y: x >= 11 and y > 8, 'A')
    c.stamp("AA", 7, 3)
    return c


def cloak():
    c = Canvas(SIZE, SIZE)
    c.polygon([(6, 1), (10, 1), (12, 4), (15, 15), (1, 15), (4, 4)], 'R')
    c.polygon([(6, 2), (10, 2), (11, 5), (8, 7), (5, 5)], 'r')
    c.ellipse(8, 4, 2, 2, 'E')
    for fx in (5, 8, 11):
        c.line(fx, 8, fx + (fx - 8) // 2, 15, 'r')
    c.stamp("Y.Y\n.Y.", 7, 6)
    c.shade(lambda x, y: x >= 12)
    return c


def hoodie():
    c = Canvas(SIZE, SIZE)
    c.polygon([(4, 4), (12, 4), (15, 10), (13, 11), (12, 9), (12, 15), (4, 15), (4, 9), (3, 11), (1, 10)], 'N')
    c.ellipse(8, 3.5, 4, 3.5, 'N')
    c.ellipse(8, 3.8, 2.2, 2.2, 'E')
    c.set(7, 7, 'W')
    c.set(9, 7, 'W')
    c.set(7, 8, 'W')
    c.set(9, 9, 'W')
    c.rect(5, 11, 11, 12, 'n')
    c.rect(4, 14, 12, 15, 'C')
    c.set(1, 10, 'C')
    c.set(15, 10, 'C')
    c.shade(lambda x, y: x >= 11 and y > 3)
    return c


def amulet():
    c = Canvas(SIZE, SIZE)
    for i in range(7):
        c.set(2 + i * 0.85, 1 + i * 1.2, 'Y' if i % 2 == 0 else 'y')
        c.set(13 - i * 0.85, 1 + i * 1.2, 'Y' if i % 2 == 0 else 'y')
    c.ellipse(7.5, 11, 3.6, 3.8, 'Y')
    c.ellipse(7.5, 11, 2.2, 2.4, 'C')
    c.set(6, 10, 'X')
    c.shade(lambda x, y: x >= 9 and y >= 12)
    return c


def ring():
    c = Canvas(SIZE, SIZE)
    c.ellipse(7.5, 10, 6.2, 4.8, 'Y')
    c.ellipse(7.5, 10.5, 4.0, 2.6, '.')
    c.ellipse(7.5, 4.2, 2.6, 2.6, 'R')
    c.stamp("YY.YY", 5, 6)
    c.set(6, 3, 'O')
    c.shade(lambda x, y: y >= 12 or x >= 12)
    return c


def talisman():
    c = Canvas(SIZE, SIZE)
    c.line(4, 0, 7, 4, 'D')
    c.line(11, 0, 8, 4, 'D')
    c.polygon([(7.5, 3), (13, 7), (12, 14), (7.5, 16), (3, 14), (2, 7)], 'W')
    c.stamp(".i.\niIi\n.I.\niIi", 6, 7)
    c.shade(lambda x, y: x >= 10 or y >= 14, 'W')
    return c


def key():
    c = Canvas(SIZE, SIZE)
    c.ellipse(4, 4, 3.6, 3.6, 'Y')
    c.ellipse(4, 4, 1.5, 1.5, '.')
    c.line(6, 6, 14, 14, 'Y', 2)
    c.stamp("Y.\nYY", 9, 11)
    c.stamp("Y.\nYY", 11, 13)
    c.shade(lambda x, y: x - y > 0 and x > 6 or y >= 7 and x < 6)
    return c


def medallion():
    c = Canvas(SIZE, SIZE)
    c.polygon([(3, 0), (7, 0), (8, 5), (6, 7)], 'N')
    c.polygon([(12, 0), (8, 0), (7, 5), (9, 7)], 'R')
    c.ellipse(7.5, 10.5, 5, 5, 'Y')
    c.ellipse(7.5, 10.5, 3.4, 3.4, 'D')
    c.stamp("..A..\n.AAA.\nAAAAA\n.A.A.", 5, 8)
    c.shade(lambda x, y: (x - 7.5) + (y - 10.5) > 3.5)
    return c


def duck():
    c = Canvas(SIZE, SIZE)
    c.ellipse(8.5, 11, 6.5, 4.2, 'Y')
    c.ellipse(5, 5.5, 3.6, 3.6, 'Y')
    c.polygon([(11, 8), (15, 7), (13, 11)], 'Y')
    c.stamp("LLL\n.LL", 0, 6)
    c.set(4, 4, 'E')
    c.set(3, 4, 'e')
    c.line(7, 11, 11, 12, 'y')
    c.shade(lambda x, y: y >= 14 or (x >= 12 and y >= 11))
    return c


ITEMS = {
    'sword': sword, 'hammer': hammer, 'axe': axe, 'dagger': dagger, 'staff': staff, 'bow': bow,
    'armor': armor, 'robe': robe, 'leather': leather, 'chain': chain, 'cloak': cloak, 'hoodie': hoodie,
    'amulet': amulet, 'ring': ring, 'talisman': talisman, 'key': key, 'medallion': medallion, 'duck': duck,
}


def write_all(folder):
    for name, draw in ITEMS.items():
        write_art(folder, f'{name}.idle', (SIZE, SIZE), ANCHOR, [frame(draw())], [12])
