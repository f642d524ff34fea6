from kit import Canvas, frame
from hero_common import *

HEAD = """
....rRR...
...rRRRR..
..GGGGGG..
.GGGGGGGG.
.GGGGGGGGG
.GGGGYSSSG
.GGGGSSESG
.gGGGSSSSG
..gGGGGGG.
"""
HEAD = lit(HEAD)
HEAD_SHUT = HEAD.replace('SSESG', 'SSsSG')
TORSO = """
..GGGRRRGG..
.GGGRRRRRGG.
.GgRRRRRRRG.
..gRRRRRRR..
...YYYYYY...
...RRYRRR...
...rRRRRr...
"""
TORSO = lit(TORSO)
LEGS = """
....GG.GG...
....GG.GG...
....gG.GG...
....gg.Gg...
...DDD.DDD..
...DDd.DDDD.
"""
LEGS_LUNGE = """
...GG...GG..
...gG...GG..
..gG.....GG.
..gg.....Gg.
.DDD.....DDD
.DDd.....DDDD
"""
LEGS_CROUCH = """
...GGG.GGG..
..gGG...GG..
..gg....Gg..
.DDD....DDD.
.DDd....DDDD
"""
SIT_LEGS = """
.....GGGGGG.
....gGGGGGGG
.........GG.
.........Gg.
........DDDD
"""
BACK_ARM = dressed(BACK_ARM, 'G')
ARM_DOWN = """
GG
GG
RG
SS
"""
ARM_UP = dressed(ARM_UP, 'G')
ARM_FWD = dressed(ARM_FWD, 'G')

def body(c, bob=0, legs=LEGS, head=HEAD, x=0, back_arm=True):
    if back_arm:
        c.stamp(BACK_ARM, X0 + 1 + x, 20 + bob)
    c.stamp(legs, X0 + x, 31 - len(legs.strip().split('\n')) + 1)
    c.stamp(TORSO, X0 + x, 19 + bob)
    c.stamp(head, X0 + 1 + x, 10 + bob)

def sword_ready(c, bob=0, x=0):
    c.stamp(ARM_DOWN, X0 + 9 + x, 20 + bob)
    hx, hy = X0 + 11 + x, 22 + bob
    blade(c, hx + 1, hy - 1, hx + 8, hy - 8)
    put(c, [(hx, hy - 2), (hx + 2, hy)], 'Y')
    put(c, [(hx, hy)], 'D')

def idle():
    def pose(c, bob, shut):
        body(c, bob, head=HEAD_SHUT if shut else HEAD)
        sword_ready(c, bob)
    return breathing(pose)

def attack():
    frames = []
    # wind up: sword raised back over the head
    c = Canvas(W, H)
    body(c, 1)
    c.stamp(ARM_UP, X0 + 8, 17)
    blade(c, X0 + 7, 15, X0 + 1, 6)
    put(c, [(X0 + 8, 16), (X0 + 10, 16)], 'Y')
    frames.append(frame(c, dx=-1))
    # overhead
    c = Canvas(W, H)
    body(c, 0)
    c.stamp(ARM_UP, X0 + 9, 16)
    blade(c, X0 + 11, 14, X0 + 15, 3)
    put(c, [(X0 + 9, 15), (X0 + 12, 15)], 'Y')
    frames.append(frame(c))
    # strike: lunge, blade level forward, slash arc
    c = Canvas(W, H)
    body(c, 1, legs=LEGS_LUNGE, x=1)
    c.stamp(ARM_FWD, X0 + 10, 21)
    blade(c, X0 + 15, 21, X0 + 24, 21)
    put(c, [(X0 + 15, 20), (X0 + 15, 23)], 'Y')
    put(c, [(X0 + 14, 10), (X0 + 17, 11), (X0 + 19, 13), (X0 + 21, 15), (X0 + 22, 17), (X0 + 23, 19)], '1')
    put(c, [(X0 + 15, 10), (X0 + 16, 10), (X0 + 18, 12), (X0 + 20, 14), (X0 + 22, 16)], '4')
    frames.append(frame(c, dx=1))
    # follow through: blade down and forward
    c = Canvas(W, H)
    body(c, 1, legs=LEGS_LUNGE, x=1)
    c.stamp(ARM_DOWN, X0 + 10, 20)
    blade(c, X0 + 13, 24, X0 + 20, 30)
    put(c, [(X0 + 12, 23), (X0 + 13, 25)], 'Y')
    frames.append(frame(c, dx=1))
    return frames, [2, 2, 2, 3], 2

def special():
    frames = []
    # crouch, gathering
    c = Canvas(W, H)
    body(c, 2, legs=LEGS_CROUCH)
    c.stamp(ARM_UP, X0 + 8, 19)
    blade(c, X0 + 7, 17, X0 + 0, 9)
    put(c, [(X0 + 3, 8), (X0 + 0, 12), (X0 + 5, 7)], '6')
    frames.append(frame(c))
    # leap, blade high and shining
    c = Canvas(W, H)
    body(c, 0, legs=LEGS_CROUCH)
    c.stamp(ARM_UP, X0 + 9, 16)
    blade(c, X0 + 11, 14, X0 + 16, 2, lit='K', dark='k')
    put(c, [(X0 + 17, 1), (X0 + 14, 1), (X0 + 18, 4)], '6')
    frames.append(frame(c, dy=-4, rim=('R', '#ffd84d', 0.8)))
    # slam: blade driven down in front, shock on the ground
    c = Canvas(W, H)
    body(c, 2, legs=LEGS_LUNGE, x=1)
    c.stamp(ARM_FWD, X0 + 10, 22)
    blade(c, X0 + 15, 23, X0 + 20, 29, lit='K', dark='k')
    put(c, [(X0 + 17 + i, 31) for i in range(8)], '6')
    put(c, [(X0 + 19 + i, 30) for i in range(0, 6, 2)], '8')
    put(c, [(X0 + 22, 28), (X0 + 24, 27), (X0 + 20, 27)], '6')
    frames.append(frame(c, dx=2, rim=('R', '#ffd84d', 0.9)))
    # shock spreads
    c = Canvas(W, H)
    body(c, 1, legs=LEGS_LUNGE, x=1)
    c.stamp(ARM_FWD, X0 + 10, 22)
    blade(c, X0 + 15, 23, X0 + 20, 29)
    put(c, [(X0 + 21 + i, 31) for i in range(4)], '8')
    put(c, [(X0 + 23, 29), (X0 + 25, 28), (X0 + 24, 30)], '9')
    frames.append(frame(c, dx=2, rim=('R', '#ffd84d', 0.4)))
    # recover
    c = Canvas(W, H)
    body(c, 1)
    sword_ready(c, 1)
    frames.append(frame(c))
    return frames, [3, 2, 3, 3, 3], 2

def rest():
    frames = []
    for bob, shut in [(0, True), (1, True), (0, True), (1, True)]:
        c = Canvas(W, H)
        # sword planted in the ground beside the sitter
        blade(c, X0 + 13, 18, X0 + 13, 30)
        put(c, [(X0 + 12, 20), (X0 + 14, 20), (X0 + 13, 19)], 'Y')
        c.stamp(SIT_LEGS, X0 + 0, 27)
        c.stamp(TORSO, X0, 22 + bob)
        c.stamp(ARM_DOWN, X0 + 9, 23 + bob)
        # asleep: the head nods forward onto the chest
        c.stamp(HEAD_SHUT if shut else HEAD, X0 + 2, 15 + bob)
        frames.append(frame(c))
    return frames, [4, 4, 4, 4]
