from kit import Canvas, frame
from hero_common import *

HOOD = """
....WWWWW....
...WWWWWWW...
..WWWWWWWWW..
..WWWYYYYYW..
..WWWSSSSSS..
..WwWSSSESS..
..wWWSSSSSW..
...wWWSSSW...
....WYYYW....
"""
HOOD = lit(HOOD)
HOOD_SHUT = HOOD.replace('SSSESS', 'SSSsSS')
# Two gold stoles hang from the shoulders and a brown cord belts the robe:
# a figure in vestments, where one stripe down and one across read as a cross
# on a slab.
ROBE = """
...WWWWWWW...
..WWYWWWYWW..
..WWYWWWYWW..
..WwYWWWYWW..
..wWYWWWYWW..
...WYWWWYWW..
...DDDDDDD...
...WYWWWYWW..
..WWYWWWYWW..
..wWWWWWWWWW.
.wwWWWWWWWWW.
.YYYYYYYYYYY.
"""
ROBE = lit(ROBE)
SIT = dressed(ROBE_SEAT, 'W')
SIT = lit(SIT)
BACK_SLEEVE = dressed(BACK_ARM, 'W')
SLEEVE_DOWN = dressed(ROBE_SLEEVE_DOWN, 'W')
SLEEVE_FWD = dressed(ARM_FWD, 'W')
SLEEVE_UP = dressed(ROBE_SLEEVE_UP, 'W')

def body(c, bob=0, shut=False, x=0):
    c.stamp(BACK_SLEEVE, X0 + 2 + x, 19 + bob)
    c.stamp(ROBE_FEET, X0 + x, 31)
    c.stamp(ROBE, X0 + x, 19 + bob)
    c.stamp(HOOD_SHUT if shut else HOOD, X0 + x, 10 + bob)

def mace(c, hx, hy, tx, ty, holy=False, butt=6):
    """A sun staff held at (hx, hy) with its sun at (tx, ty); the shaft runs on past the hand."""
    dx, dy = hx - tx, hy - ty
    n = max(abs(dx), abs(dy)) or 1
    ex, ey = hx + round(dx * butt / n), hy + round(dy * butt / n)
    line(c, tx, ty, ex, min(ey, 31), 'D')
    put(c, [(tx - 1, ty - 1), (tx, ty - 2), (tx + 1, ty - 1), (tx - 2, ty), (tx + 2, ty),
            (tx - 1, ty + 1), (tx, ty + 2), (tx + 1, ty + 1)], 'Y')
    put(c, [(tx, ty - 1), (tx - 1, ty), (tx + 1, ty), (tx, ty + 1)], 'Y')
    put(c, [(tx, ty)], 'K' if holy else 'k')
    if holy:
        put(c, [(tx, ty - 4), (tx + 3, ty - 3), (tx - 3, ty - 3), (tx + 4, ty), (tx - 4, ty)], '6')

def idle():
    def pose(c, bob, shut):
        body(c, bob, shut)
        c.stamp(SLEEVE_DOWN, X0 + 10, 20 + bob)
        mace(c, X0 + 13, 23 + bob, X0 + 13, 11 + bob, butt=8)
    return breathing(pose)

def attack():
    frames = []
    # raise the mace behind the head; this frame is also the status icon
    c = Canvas(W, H)
    body(c, 0)
    c.stamp(SLEEVE_UP, X0 + 10, 16)
    mace(c, X0 + 11, 16, X0 + 15, 11)
    put(c, [(X0 + 17, 9), (X0 + 13, 8)], '6')
    frames.append(frame(c))
    # overhead
    c = Canvas(W, H)
    body(c, 0)
    c.stamp(SLEEVE_UP, X0 + 10, 15)
    mace(c, X0 + 11, 15, X0 + 13, 8, holy=True)
    frames.append(frame(c, dx=-1, rim=('R', '#ffd84d', 0.4)))
    # strike forward with a flash of light
    c = Canvas(W, H)
    body(c, 1, x=1)
    c.stamp(SLEEVE_FWD, X0 + 10, 21)
    mace(c, X0 + 15, 22, X0 + 21, 24, holy=True)
    put(c, [(X0 + 23, 22), (X0 + 24, 25), (X0 + 22, 27), (X0 + 25, 23)], '6')
    put(c, [(X0 + 23, 24), (X0 + 24, 24)], '8')
    frames.append(frame(c, dx=1, rim=('R', '#ffd84d', 0.8)))
    # recover
    c = Canvas(W, H)
    body(c, 1)
    c.stamp(SLEEVE_DOWN, X0 + 10, 21)
    mace(c, X0 + 13, 24, X0 + 13, 12, butt=7)
    frames.append(frame(c))
    return frames, [2, 2, 3, 3], 2

def halo(c, cx, cy, r, ch):
    for dx in range(-r, r + 1):
        put(c, [(cx + dx, cy - 1 if abs(dx) < r else cy), (cx + dx, cy + 1 if abs(dx) < r else cy)], ch)

def special():
    frames = []
    # hands raised in prayer
    c = Canvas(W, H)
    body(c, 0)
    c.stamp(SLEEVE_UP, X0 + 10, 15)
    c.stamp(SLEEVE_UP, X0 + 2, 15)
    mace(c, X0 + 13, 17, X0 + 13, 6, butt=10)
    put(c, [(X0 + 6, 6), (X0 + 9, 5)], '6')
    frames.append(frame(c))
    # a ring of light gathers above
    c = Canvas(W, H)
    body(c, -1)
    c.stamp(SLEEVE_UP, X0 + 10, 14)
    c.stamp(SLEEVE_UP, X0 + 2, 14)
    halo(c, X0 + 6, 5, 4, '6')
    put(c, [(X0 + 6, 5)], '8')
    mace(c, X0 + 14, 19, X0 + 14, 8, butt=12)
    frames.append(frame(c, dy=-1, rim=('L', '#ffd84d', 0.5)))
    # the blessing falls: light pours down
    c = Canvas(W, H)
    body(c, -1)
    c.stamp(SLEEVE_UP, X0 + 10, 14)
    c.stamp(SLEEVE_UP, X0 + 2, 14)
    halo(c, X0 + 6, 5, 5, '8')
    mace(c, X0 + 14, 19, X0 + 14, 8, holy=True, butt=12)
    for x in (X0 - 1, X0 + 13):
        for y in range(8, 31, 2):
            put(c, [(x, y)], '6')
    put(c, [(X0 - 2, 14), (X0 + 14, 20), (X0 + 15, 12), (X0 - 2, 24)], '8')
    frames.append(frame(c, dy=-1, rim=('L', '#ffd84d', 1.0)))
    # motes drift up
    c = Canvas(W, H)
    body(c, 0)
    c.stamp(SLEEVE_DOWN, X0 + 10, 20)
    mace(c, X0 + 13, 23, X0 + 13, 11, butt=8)
    put(c, [(X0 - 1, 10), (X0 + 14, 7), (X0 + 2, 4), (X0 + 10, 2), (X0 + 15, 15)], '6')
    frames.append(frame(c, rim=('L', '#ffd84d', 0.4)))
    return frames, [3, 3, 4, 4], 2

def rest():
    frames = []
    for bob in [0, 1, 0, 1]:
        c = Canvas(W, H)
        mace(c, X0 + 14, 24, X0 + 14, 12, butt=7)
        c.stamp(SIT, X0, 29)
        c.stamp('\n'.join(ROBE.strip('\n').split('\n')[:7]), X0, 22 + bob)
        c.stamp(BACK_SLEEVE, X0 + 2, 22 + bob)
        c.stamp(SLEEVE_DOWN, X0 + 9, 23 + bob)
        # asleep: the hood nods forward onto the chest
        c.stamp(HOOD_SHUT, X0 + 1, 15 + bob)
        put(c, [(X0 + 11, 26 + bob)], 'S')
        frames.append(frame(c))
    return frames, [4, 4, 4, 4]
