from kit import Canvas, frame
from hero_common import *

HAT = """
........CC...
.......CCc...
......CCC....
......CCC....
.....CCCCC...
.....CCCCC...
....CYYYYYC..
.CCCCCCCCCCCc
"""
HAT = lit(HAT)
FACE = """
....USSSSS...
...UUSSESS...
...UuSSSSS...
...uSSSSS....
....uNNN.....
"""
FACE = lit(FACE)
FACE_SHUT = FACE.replace('SSESS', 'SSsSS')
ROBE = """
....NNNNN....
...NNNNNNN...
..NNNNYNNNN..
..NNNNYNNNN..
..NnNNYNNNN..
..nNNNYNNNN..
...NNNYNNNN..
...NNNYNNNN..
..NNNNYNNNNN.
..NNNNYNNNNN.
..nNNNYNNNNN.
.nNNNNYNNNNNN
.nnYYYYYYYYYY
"""
ROBE = lit(ROBE)
SIT = dressed(ROBE_SEAT, 'N')
SIT = lit(SIT)
SLEEVE_DOWN = dressed(ROBE_SLEEVE_DOWN, 'N')
SLEEVE_FWD = dressed(ARM_FWD, 'N')
SLEEVE_UP = dressed(ROBE_SLEEVE_UP, 'N')
BACK_SLEEVE = """
nn
nn
nn
ss
"""

def body(c, bob=0, shut=False, x=0, robe=True):
    c.stamp(BACK_SLEEVE, X0 + 2 + x, 19 + bob)
    if robe:
        c.stamp(ROBE_FEET, X0 + x, 31)
        c.stamp(ROBE, X0 + x, 18 + bob)
    c.stamp(FACE_SHUT if shut else FACE, X0 + x, 13 + bob)
    c.stamp(HAT, X0 + x, 5 + bob)

def orb(c, x, y, bright=True):
    put(c, [(x, y)], 'X' if bright else 'x')
    put(c, [(x - 1, y), (x + 1, y), (x, y - 1), (x, y + 1)], 'x')

def staff(c, x, top, bottom, bright=True):
    line(c, x, top + 2, x, bottom, 'D')
    put(c, [(x - 1, top + 2), (x + 1, top + 2)], 'Y')
    orb(c, x, top, bright)

def idle():
    def pose(c, bob, shut):
        staff(c, X0 + 13, 8 + bob, 31)
        body(c, bob, shut)
        c.stamp(SLEEVE_DOWN, X0 + 10, 19 + bob)
        put(c, [(X0 + 12, 22 + bob)], 'S')
    return breathing(pose)

def attack():
    frames = []
    # draw back: staff raised behind
    c = Canvas(W, H)
    staff(c, X0 + 10, 6, 26)
    body(c, 1)
    c.stamp(SLEEVE_UP, X0 + 9, 16)
    frames.append(frame(c, dx=-1))
    # thrust: staff forward, orb charging
    c = Canvas(W, H)
    body(c, 0)
    line(c, X0 + 8, 24, X0 + 19, 18, 'D')
    orb(c, X0 + 20, 17)
    put(c, [(X0 + 22, 15), (X0 + 22, 19), (X0 + 18, 15)], '5')
    c.stamp(SLEEVE_FWD, X0 + 9, 20)
    frames.append(frame(c, rim=('R', '#29e3ff', 0.5)))
    # release: a bolt streaks forward
    c = Canvas(W, H)
    body(c, 0, x=1)
    line(c, X0 + 9, 24, X0 + 19, 18, 'D')
    orb(c, X0 + 20, 17)
    line(c, X0 + 22, 17, X0 + 34, 17, '4')
    line(c, X0 + 22, 16, X0 + 30, 16, '5')
    line(c, X0 + 22, 18, X0 + 30, 18, '5')
    put(c, [(X0 + 35, 17)], '1')
    c.stamp(SLEEVE_FWD, X0 + 10, 20)
    frames.append(frame(c, dx=1, rim=('R', '#29e3ff', 0.9)))
    # recover
    c = Canvas(W, H)
    staff(c, X0 + 13, 9, 31, bright=False)
    body(c, 1)
    c.stamp(SLEEVE_DOWN, X0 + 10, 20)
    put(c, [(X0 + 29, 15), (X0 + 31, 19), (X0 + 33, 17)], '5')
    frames.append(frame(c, rim=('R', '#29e3ff', 0.3)))
    return frames, [2, 2, 3, 3], 2

def special():
    frames = []
    # raise the staff high
    c = Canvas(W, H)
    staff(c, X0 + 12, 2, 22)
    body(c, 0)
    c.stamp(SLEEVE_UP, X0 + 10, 13)
    frames.append(frame(c))
    # gather: a ring of light around the orb
    c = Canvas(W, H)
    staff(c, X0 + 12, 2, 22)
    body(c, 0)
    c.stamp(SLEEVE_UP, X0 + 10, 13)
    put(c, [(X0 + 12, -1 + 0), (X0 + 9, 2), (X0 + 15, 2), (X0 + 10, 0), (X0 + 14, 0), (X0 + 10, 4), (X0 + 14, 4)], '5')
    frames.append(frame(c, rim=('R', '#29e3ff', 0.6)))
    # burst forward
    c = Canvas(W, H)
    staff(c, X0 + 12, 2, 22)
    body(c, 0)
    c.stamp(SLEEVE_UP, X0 + 10, 13)
    for y, x0, x1, ch in [(4, 25, 35, '4'), (3, 26, 34, '5'), (5, 26, 34, '5'), (2, 28, 32, '5'), (6, 28, 32, '5')]:
        line(c, x0, y, x1, y, ch)
    put(c, [(X0 + 13, 4), (X0 + 14, 4)], '4')
    put(c, [(X0 + 12, 0), (X0 + 12, 1)], '1')
    frames.append(frame(c, rim=('R', '#29e3ff', 1.0)))
    # sparks fade
    c = Canvas(W, H)
    staff(c, X0 + 12, 3, 23, bright=False)
    body(c, 1)
    c.stamp(SLEEVE_UP, X0 + 10, 14)
    put(c, [(27, 3), (31, 6), (34, 4), (24, 7)], '5')
    put(c, [(29, 5), (33, 2)], '4')
    frames.append(frame(c, rim=('R', '#29e3ff', 0.4)))
    # back to rest stance
    c = Canvas(W, H)
    staff(c, X0 + 13, 8, 31, bright=False)
    body(c, 0)
    c.stamp(SLEEVE_DOWN, X0 + 10, 19)
    put(c, [(X0 + 12, 22)], 'S')
    frames.append(frame(c))
    return frames, [3, 3, 3, 3, 3], 2

def rest():
    frames = []
    for bob, bright in [(0, True), (1, False), (0, True), (1, False)]:
        c = Canvas(W, H)
        # the staff leans on the sleeper's shoulder, its orb dimmed
        line(c, X0 + 20, 31, X0 + 15, 16, 'D')
        orb(c, X0 + 15, 14, bright)
        c.stamp(SIT, X0, 29)
        c.stamp('\n'.join(ROBE.strip('\n').split('\n')[:8]), X0, 21 + bob)
        c.stamp(BACK_SLEEVE, X0 + 2, 22 + bob)
        # asleep: the head nods forward and the hat slides over the eyes
        c.stamp(FACE_SHUT, X0 + 1, 18 + bob)
        c.stamp(HAT, X0 + 1, 11 + bob)
        c.stamp(SLEEVE_DOWN, X0 + 10, 22 + bob)
        put(c, [(X0 + 12, 25 + bob), (X0 + 13, 25 + bob)], 'S')
        frames.append(frame(c))
    return frames, [4, 4, 4, 4]
