from kit import Canvas, frame
from hero_common import *

HAT = """
.......RR....
......RR.....
...TTTTTR....
..TTTTTTTT...
.TTTTTTTTTTt.
"""
HAT = lit(HAT)
HEAD = """
...UUSSSS....
..UUUSSESS...
..UUuSSSSS...
..UU.SSSS....
...u.OSS.....
"""
HEAD = lit(HEAD)
HEAD_SHUT = HEAD.replace('SSESS', 'SSsSS')
TORSO = """
...OOOOOOO...
..OOOOYOOOO..
..OoOOYOOOO..
..oOOOYOOO...
...YYYYYYY...
...OOOOOOO...
...oOOOOOo...
"""
TORSO = lit(TORSO)
LEGS = """
....OO.OO....
....Oo.OO....
...DDD.DDD...
...DDd.DDDD..
"""
LEGS_STEP = """
...OO...OO...
...oO...OO...
..DDD...DDD..
..DDd...DDDD.
"""
SIT_LEGS = dressed(SIT_LEGS, 'O')
BACK_ARM = dressed(BACK_ARM, 'O')
LUTE = """
......YD
.....YD.
DDDDDD..
DDDDDD..
DdDDD...
.dd.....
"""
ARM_STRUM = """
OOS
OOS
"""
ARM_STRUM2 = """
OO.
OOS
..S
"""

def body(c, bob=0, legs=LEGS, shut=False, x=0, y=0):
    c.stamp(BACK_ARM, X0 + 2 + x, 20 + bob + y)
    c.stamp(legs, X0 + x, 28 + y)
    c.stamp(TORSO, X0 + x, 20 + bob + y)
    c.stamp(HEAD_SHUT if shut else HEAD, X0 + x, 15 + bob + y)
    c.stamp(HAT, X0 + x, 10 + bob + y)

def lute(c, x, y, strum=0):
    c.stamp(LUTE, x, y)
    c.stamp(ARM_STRUM if strum == 0 else ARM_STRUM2, x + 2, y + 1)

# A note is drawn solid, so it carries an outline on a bright sky, and only its
# head glows: the stem and flag are plain paint. Each glowing key of the old
# notes picks a head and a stem of its own hue.
NOTE_INKS = {'7': ('Q', 'V'), '0': ('q', 'N'), '2': ('P', 'R')}

def notes(c, pts, ch='7'):
    head, stem = NOTE_INKS[ch]
    for x, y in pts:
        put(c, [(x, y - 1), (x, y - 2), (x, y - 3), (x + 1, y - 3), (x + 2, y - 2)], stem)
        put(c, [(x - 1, y), (x, y)], head)

def idle():
    def pose(c, bob, shut):
        body(c, bob, shut=shut)
        lute(c, X0 + 7, 21 + bob)
    return breathing(pose)

def attack():
    frames = []
    c = Canvas(W, H)
    body(c, 0)
    lute(c, X0 + 7, 20, 1)
    frames.append(frame(c, dx=-1))
    c = Canvas(W, H)
    body(c, 1)
    lute(c, X0 + 7, 21)
    notes(c, [(X0 + 16, 19)])
    frames.append(frame(c))
    # the chord hits: notes fly at the foe
    c = Canvas(W, H)
    body(c, 1, legs=LEGS_STEP, x=1)
    lute(c, X0 + 8, 21, 1)
    notes(c, [(X0 + 18, 18), (X0 + 22, 22), (X0 + 21, 15)])
    put(c, [(X0 + 24, 19), (X0 + 19, 24)], '0')
    frames.append(frame(c, dx=1, rim=('R', '#a98cff', 0.6)))
    c = Canvas(W, H)
    body(c, 0)
    lute(c, X0 + 7, 21)
    notes(c, [(X0 + 24, 14)], '0')
    frames.append(frame(c))
    return frames, [2, 2, 3, 3], 2

def special():
    frames = []
    # lute raised high
    c = Canvas(W, H)
    body(c, 0, y=0)
    lute(c, X0 + 7, 16, 1)
    frames.append(frame(c))
    # a leap and a rising tune
    c = Canvas(W, H)
    body(c, 0, legs=LEGS_STEP)
    lute(c, X0 + 7, 17)
    notes(c, [(X0 + 17, 12), (X0 + 3, 8)])
    frames.append(frame(c, dy=-2))
    # the great chord: a ring of notes and sparks
    c = Canvas(W, H)
    body(c, 1, legs=LEGS_STEP, x=1)
    lute(c, X0 + 8, 21, 1)
    notes(c, [(X0 + 19, 16), (X0 + 23, 21), (X0 + 21, 10), (X0 + 2, 8), (X0 + 11, 4)])
    notes(c, [(X0 + 25, 13), (X0 + 16, 6)], '2')
    put(c, [(X0 + 26, 24), (X0 + 14, 9)], '1')
    frames.append(frame(c, dx=1, rim=('R', '#ffc2d6', 0.9)))
    # notes drift away
    c = Canvas(W, H)
    body(c, 0)
    lute(c, X0 + 7, 21)
    notes(c, [(X0 + 24, 9), (X0 + 4, 4)], '0')
    notes(c, [(X0 + 20, 4)], '7')
    frames.append(frame(c, rim=('R', '#ffc2d6', 0.3)))
    return frames, [3, 3, 4, 4], 2

def rest():
    frames = []
    for bob, strum in [(0, 0), (1, 0), (0, 1), (1, 1)]:
        c = Canvas(W, H)
        c.stamp(SIT_LEGS, X0, 28)
        c.stamp(BACK_ARM, X0 + 2, 23 + bob)
        c.stamp(TORSO, X0, 23 + bob)
        # asleep over the lute: the head nods forward, the hat tips with it
        c.stamp(HEAD_SHUT, X0 + 1, 20 + bob)
        c.stamp(HAT, X0 + 1, 15 + bob)
        lute(c, X0 + 7, 24 + bob, strum)
        if strum:
            notes(c, [(X0 + 17, 18 + bob)], '0')
        frames.append(frame(c))
    return frames, [4, 4, 4, 4]
