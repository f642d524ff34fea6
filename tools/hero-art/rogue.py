from kit import Canvas, frame
from hero_common import *

HOOD = """
.....VVVV....
...VVVVVVV...
..VVVVVVVVV..
..VVVVVSSSV..
..VVVVSSESS..
..VVVVSSSSS..
..VVVBBBBV...
...VVVVVV....
"""
HOOD = lit(HOOD)
HOOD_SHUT = HOOD.replace('SSESS', 'SSsSS')
TORSO = """
..VVBBBBBV...
.VVVBBBBBBV..
.VVVBBBBBBV..
.VV.BYYYYB...
.VV.BBBBBB...
.VVVBBBBBb...
"""
TORSO = lit(TORSO)
# the cloak falls behind the legs to the knees
LEGS = """
..VVBB.BB....
...VBB.BB....
....Bb.BB....
...DDD.DDD...
...DDd.DDDD..
"""
LEGS_LUNGE = """
...BB...BB...
..bB.....BB..
..bb.....Bb..
.DDD.....DDD.
.DDd.....DDDD
"""
SIT_LEGS = dressed(SIT_LEGS, 'B')
BACK_ARM = dressed(BACK_ARM, 'V')
ARM_DOWN = dressed(ARM_DOWN, 'B')
ARM_FWD = dressed(ARM_FWD, 'B')
ARM_UP = dressed(ARM_UP, 'B')

def body(c, bob=0, legs=LEGS, shut=False, x=0):
    c.stamp(BACK_ARM, X0 + 2 + x, 20 + bob)
    c.stamp(legs, X0 + x, 27)
    c.stamp(TORSO, X0 + x, 21 + bob)
    c.stamp(HOOD_SHUT if shut else HOOD, X0 + x, 13 + bob)

def dagger(c, hx, hy, tx, ty, lit='A', dark='a'):
    blade(c, hx, hy, tx, ty, lit, dark)
    put(c, [(hx, hy)], 'Y')

def idle():
    def pose(c, bob, shut):
        body(c, bob, shut=shut)
        c.stamp(ARM_DOWN, X0 + 9, 22 + bob)
        dagger(c, X0 + 11, 24 + bob, X0 + 14, 21 + bob)
        put(c, [(X0 + 2, 24 + bob), (X0 + 1, 25 + bob)], 'a')
    return breathing(pose)

def attack():
    frames = []
    # coil back
    c = Canvas(W, H)
    body(c, 1, x=-1)
    c.stamp(ARM_DOWN, X0 + 8, 22)
    dagger(c, X0 + 8, 25, X0 + 4, 27)
    frames.append(frame(c, dx=-1))
    # dart in
    c = Canvas(W, H)
    body(c, 1, legs=LEGS_LUNGE, x=1)
    c.stamp(ARM_FWD, X0 + 10, 23)
    dagger(c, X0 + 15, 23, X0 + 19, 22)
    frames.append(frame(c, dx=3))
    # stab and slash
    c = Canvas(W, H)
    body(c, 1, legs=LEGS_LUNGE, x=1)
    c.stamp(ARM_FWD, X0 + 10, 23)
    dagger(c, X0 + 15, 23, X0 + 20, 23)
    line(c, X0 + 18, 17, X0 + 23, 26, '1')
    line(c, X0 + 19, 17, X0 + 24, 26, '2')
    frames.append(frame(c, dx=4))
    # hop back
    c = Canvas(W, H)
    body(c, 0)
    c.stamp(ARM_DOWN, X0 + 9, 22)
    dagger(c, X0 + 11, 24, X0 + 14, 21)
    frames.append(frame(c, dx=1, dy=-1))
    return frames, [2, 1, 3, 3], 2

def special():
    frames = []
    # crouch, blades dripping venom
    c = Canvas(W, H)
    body(c, 2, legs=LEGS_LUNGE)
    c.stamp(ARM_DOWN, X0 + 9, 24)
    dagger(c, X0 + 11, 26, X0 + 15, 23, 'J', 'j')
    put(c, [(X0 + 16, 25), (X0 + 15, 27)], 'i')
    frames.append(frame(c))
    # vanish into a dash: after-images trail behind
    c = Canvas(W, H)
    body(c, 1, legs=LEGS_LUNGE, x=2)
    c.stamp(ARM_FWD, X0 + 11, 24)
    dagger(c, X0 + 16, 24, X0 + 20, 24, 'J', 'j')
    for y in (16, 19, 22, 25, 28):
        line(c, X0 - 6, y, X0 + 1, y, '~')
    frames.append(frame(c, dx=6))
    # cross slash, venom splashes
    c = Canvas(W, H)
    body(c, 1, legs=LEGS_LUNGE, x=2)
    c.stamp(ARM_FWD, X0 + 11, 24)
    dagger(c, X0 + 16, 24, X0 + 20, 24, 'J', 'j')
    line(c, X0 + 18, 15, X0 + 24, 29, 'I')
    line(c, X0 + 24, 15, X0 + 18, 29, 'I')
    put(c, [(X0 + 25, 20), (X0 + 17, 21), (X0 + 23, 30), (X0 + 26, 26)], 'i')
    frames.append(frame(c, dx=8, rim=('R', '#7fe8a8', 0.7)))
    # spin back out
    c = Canvas(W, H)
    body(c, 0, x=0)
    c.stamp(ARM_UP, X0 + 9, 19)
    dagger(c, X0 + 9, 19, X0 + 12, 16)
    line(c, X0 + 15, 23, X0 + 20, 23, '~')
    frames.append(frame(c, dx=3, dy=-2))
    # land
    c = Canvas(W, H)
    body(c, 1)
    c.stamp(ARM_DOWN, X0 + 9, 23)
    dagger(c, X0 + 11, 25, X0 + 14, 22)
    frames.append(frame(c))
    return frames, [3, 1, 3, 2, 3], 2

def rest():
    frames = []
    for bob in [0, 1, 0, 1]:
        c = Canvas(W, H)
        c.stamp(SIT_LEGS, X0, 28)
        c.stamp(TORSO, X0, 23 + bob)
        c.stamp(BACK_ARM, X0 + 2, 24 + bob)
        c.stamp(ARM_DOWN, X0 + 9, 24 + bob)
        # asleep: the hood nods forward onto the chest
        c.stamp(HOOD_SHUT, X0 + 1, 17 + bob)
        dagger(c, X0 + 13, 30, X0 + 17, 30)
        frames.append(frame(c))
    return frames, [4, 4, 4, 4]
