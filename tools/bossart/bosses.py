"""Animation plans of the six bosses: which pose each frame shows, for how
many steps of 1/12 s, in which bake mode and with which offset."""

import bug
import king
import lich
import octopus
import tower
import troll
from common import collapse, darken, flipped, standard_set


RAGE_RIM = 'L #ff3b75 0.8'


def opts(remap, **more):
    return dict(more, remap=remap)


def hit_plan(m, flinch, after):
    """The common flinch: a white flash of the pose, knocked back two pixels."""
    R = m.REMAP
    return ([(m.draw(), opts(R, mode='white')), (m.draw(**flinch), opts(R, dx=2)),
             (m.draw(**after), opts(R, dx=1))], [1, 2, 2], None)


def tower_plans():
    m, R, RR = tower, tower.REMAP, tower.RAGE_REMAP
    idle = [dict(breath=0, step=0), dict(breath=0, step=1), dict(breath=1, step=0), dict(breath=0, step=2)]
    rage = [dict(p, eyes='rage', door='fire') for p in idle]
    return {
        'idle': ([(m.draw(**p), opts(R)) for p in idle], [4, 3, 4, 3], None),
        'cracked': ([(m.draw(cracked=True, **p), opts(R)) for p in idle], [4, 3, 4, 3], None),
        'rage': ([(m.draw(**p), opts(RR, dx=dx, rim=RAGE_RIM)) for p, dx in zip(rage, (-1, 0, 1, 0))], [2, 2, 2, 2], None),
        'attack': ([(m.draw(front='raise', lean=1), opts(R, dx=1)),
                    (m.draw(front='slam', door='open', lean=-1, dust=2), opts(R, dx=-3)),
                    (m.draw(front='slam', door='open', lean=-1, dust=1), opts(R, dx=-2)),
                    (m.draw(), opts(R))], [4, 2, 3, 3], 1),
        'cue': ([(m.draw(eyes='squint', front='brace'), opts(R, dx=1)),
                 (m.draw(eyes='squint', front='brace', cracked=True, dust=2), opts(R, dx=-1)),
                 (m.draw(front='brace', cracked=True, dust=1), opts(R, dx=1)),
                 (m.draw(cracked=True), opts(R))], [2, 2, 2, 3], 1),
        'hit': hit_plan(m, dict(eyes='squint', front='brace'), dict(eyes='squint')),
        'death': ([(m.draw(eyes='squint', cracked=True), opts(R, mode='white')),
                   (m.draw(eyes='squint', front='brace', cracked=True, dust=2), opts(R, dx=1)),
                   (m.rubble(0), opts(R, dx=1)),
                   (m.rubble(1), opts(R)),
                   (m.rubble(2), opts(R))], [2, 3, 3, 4, 6], None),
    }


def king_plans():
    m, R, RR = king, king.REMAP, king.RAGE_REMAP
    idle = [dict(breath=0, phase=0), dict(breath=0, phase=1, jaw='open'), dict(breath=1, phase=1),
            dict(breath=0, phase=0, jaw='shut')]
    return {
        'idle': ([(m.draw(**p), opts(R)) for p in idle], [5, 3, 5, 3], None),
        'rage': ([(m.draw(**dict(p, jaw=j)), opts(RR, dx=dx, rim=RAGE_RIM))
                  for p, j, dx in zip(idle, ('open', 'shut', 'open', 'shut'), (-1, 0, 1, 0))], [2, 2, 2, 2], None),
        'attack': ([(m.draw(jaw='open', head=3), opts(R, dx=2)),
                    (m.draw(jaw='shut', head=-1, phase=1), opts(R, dx=-4)),
                    (m.draw(jaw='shut', phase=1), opts(R, dx=-2)),
                    (m.draw(), opts(R))], [4, 2, 3, 3], 1),
        'cue': ([(m.draw(shell=2, jaw='open'), opts(R)),
                 (m.draw(shell=3, wings=1, jaw='open', head=2), opts(R)),
                 (m.draw(shell=3, wings=2, jaw='open', head=2), opts(R)),
                 (m.draw(shell=1, wings=1), opts(R))], [3, 2, 2, 3], 2),
        'hit': hit_plan(m, dict(eye='shut', jaw='open'), dict(eye='shut')),
        'death': ([(m.draw(eye='shut', jaw='open'), opts(R, mode='white')),
                   (collapse(m.draw(eye='shut', jaw='open'), 0.2), opts(R, dx=1)),
                   (m.dead(1), opts(R)),
                   (m.dead(2), opts(R))], [2, 3, 4, 6], None),
    }


def troll_plans():
    m, R, RR, SR = troll, troll.REMAP, troll.RAGE_REMAP, troll.SICK_REMAP
    idle = [dict(breath=0), dict(breath=0, step=1), dict(breath=1), dict(breath=1, step=1)]
    return {
        'idle': ([(m.draw(**p), opts(R)) for p in idle], [5, 3, 5, 3], None),
        'rage': ([(m.draw(**dict(p, eyes='rage', jaw=1)), opts(RR, dx=dx, rim=RAGE_RIM))
                  for p, dx in zip(idle, (-1, 0, 1, 0))], [2, 2, 2, 2], None),
        'attack': ([(m.draw(arm='raise', lean=1, jaw=1), opts(R, dx=2)),
                    (m.draw(arm='slam', lean=-2, jaw=1), opts(R, dx=-3)),
                    (m.draw(arm='slam', lean=-1), opts(R, dx=-2)),
                    (m.draw(), opts(R))], [4, 2, 3, 3], 1),
        'cue': ([(m.draw(sparkle=1), opts(R, rim='L #3ad67e 0.5')),
                 (m.draw(sparkle=2, breath=1), opts(R, rim='L #3ad67e 1')),
                 (m.draw(sparkle=1), opts(R, rim='L #3ad67e 0.5')),
                 (m.draw(), opts(R))], [2, 3, 3, 2], 1),
        'poisoned': ([(m.draw(eyes='squint', bubbles=1), opts(SR, dx=1)),
                      (m.draw(eyes='squint', bubbles=2, breath=1, jaw=1), opts(SR, dx=-1)),
                      (m.draw(eyes='squint', bubbles=3), opts(SR, dx=1)),
                      (m.draw(), opts(R))], [2, 3, 3, 2], None),
        'hit': hit_plan(m, dict(eyes='squint', jaw=1), dict(eyes='squint')),
        'death': ([(m.draw(eyes='squint', jaw=1), opts(R, mode='white')),
                   (m.draw(eyes='squint', jaw=1, breath=1, arm='slam'), opts(R, dx=1)),
                   (collapse(m.draw(eyes='squint', jaw=1, arm='slam'), 0.35, spread=1), opts(R, dx=1)),
                   (collapse(m.draw(eyes='squint', jaw=1, arm='slam'), 0.6, spread=2), opts(R)),
                   (darken(collapse(m.draw(eyes='squint', jaw=1, arm='slam'), 0.68, spread=2), 0.5), opts(R))],
                  [2, 3, 3, 3, 6], None),
    }


def octopus_plans():
    m, R, RR = octopus, octopus.REMAP, octopus.RAGE_REMAP
    idle = [dict(breath=0, phase=0), dict(breath=0, phase=1), dict(breath=1, phase=2), dict(breath=1, phase=3)]
    return {
        'idle': ([(m.draw(**p), opts(R)) for p in idle], [4, 4, 4, 4], None),
        'rage': ([(m.draw(**dict(p, raise_='back' if i % 2 else 'up')), opts(RR, dx=dx, rim=RAGE_RIM))
                  for i, (p, dx) in enumerate(zip(idle, (-1, 0, 1, 0)))], [2, 2, 2, 2], None),
        'attack': ([(m.draw(raise_='back'), opts(R, dx=1)),
                    (m.draw(raise_='slam', phase=1), opts(R, dx=-3)),
                    (m.draw(raise_='slam', phase=2), opts(R, dx=-2)),
                    (m.draw(raise_='low'), opts(R))], [4, 2, 3, 3], 1),
        'cue': ([(m.draw(puff=1, eyes='squint'), opts(R)),
                 (m.draw(ink=1, phase=1), opts(R, dx=1)),
                 (m.draw(ink=2, phase=2), opts(R, dx=1)),
                 (m.draw(phase=3), opts(R))], [3, 2, 3, 3], 1),
        'hit': hit_plan(m, dict(eyes='squint', raise_='low'), dict(eyes='squint')),
        'death': ([(m.draw(eyes='squint', raise_='low'), opts(R, mode='white')),
                   (m.draw(eyes='squint', raise_='low', droop=2), opts(R)),
                   (m.puddle(0), opts(R)),
                   (m.puddle(1), opts(R))], [2, 3, 4, 6], None),
    }


def lich_plans():
    m, R, RR = lich, lich.REMAP, lich.RAGE_REMAP
    idle = [dict(bob=0, phase=0), dict(bob=-1, phase=1), dict(bob=-1, phase=2), dict(bob=0, phase=3)]
    return {
        'idle': ([(m.draw(**p), opts(R)) for p in idle], [4, 4, 4, 4], None),
        'rage': ([(m.draw(**dict(p, eyes='rage', glow=2, hand='claw' if i % 2 else 'rest', rage=True)),
                   opts(RR, dx=dx, rim=RAGE_RIM)) for i, (p, dx) in enumerate(zip(idle, (-1, 0, 1, 0)))], [2, 2, 2, 2], None),
        'attack': ([(m.draw(hand='claw', bob=-1), opts(R, dx=1)),
                    (m.draw(staff='thrust', glow=1, phase=1), opts(R, dx=-3)),
                    (m.draw(staff='thrust', phase=2), opts(R, dx=-2)),
                    (m.draw(phase=3), opts(R))], [4, 2, 3, 3], 1),
        'cue': ([(m.draw(staff='raise', glow=0), opts(R)),
                 (m.draw(staff='raise', glow=1, bob=-1, phase=1), opts(R, rim='L #3ad67e 0.6')),
                 (m.draw(staff='raise', glow=2, bob=-1, phase=2), opts(R, rim='L #3ad67e 1')),
                 (m.draw(staff='thrust', glow=1, phase=3), opts(R, dx=-1))], [3, 3, 2, 3], 2),
        'hit': hit_plan(m, dict(eyes='squint', bob=-1), dict(eyes='squint')),
        'death': ([(m.draw(eyes='squint'), opts(R, mode='white')),
                   (collapse(m.draw(eyes='squint', phase=1), 0.25), opts(R)),
                   (collapse(m.draw(eyes='squint', phase=2), 0.55, spread=2), opts(R)),
                   (m.fallen(0), opts(R)),
                   (m.fallen(1), opts(R))], [2, 3, 3, 4, 6], None),
    }


def bug_plans():
    m, R, RR = bug, bug.REMAP, bug.RAGE_REMAP
    idle = [dict(breath=0), dict(breath=0, step=1), dict(breath=1), dict(breath=1, step=1)]
    return {
        'idle': ([(m.draw(**p), opts(R)) for p in idle], [4, 3, 4, 3], None),
        'rage': ([(m.draw(**dict(p, wings=1 + i % 2)), opts(RR, dx=dx, rim=RAGE_RIM))
                  for i, (p, dx) in enumerate(zip(idle, (-1, 0, 1, 0)))], [2, 2, 2, 2], None),
        'attack': ([(m.draw(scythe='raise', lean=1), opts(R, dx=1)),
                    (m.draw(scythe='strike', lean=-2), opts(R, dx=-3)),
                    (m.draw(scythe='strike', lean=-1), opts(R, dx=-2)),
                    (m.draw(), opts(R))], [3, 2, 3, 3], 1),
        'cue': ([(m.draw(wings=1), opts(R)),
                 (m.draw(wings=2, scythe='raise'), opts(R)),
                 (m.draw(wings=1, scythe='raise'), opts(R)),
                 (m.draw(), opts(R))], [2, 2, 2, 3], 1),
        'death': ([(m.draw(eyes='squint'), opts(R, mode='white')),
                   (collapse(m.draw(eyes='squint', scythe='strike'), 0.3), opts(R, dx=1)),
                   (flipped(collapse(m.draw(eyes='squint', scythe='strike'), 0.3)), opts(R)),
                   (darken(flipped(collapse(m.draw(eyes='squint', step=1), 0.45)), 0.7), opts(R))],
                  [2, 3, 3, 6], None),
    }


def write_all(folder):
    for sprite, plans in [('tower', tower_plans()), ('king', king_plans()), ('troll', troll_plans()),
                          ('octopus', octopus_plans()), ('lich', lich_plans()), ('boss', bug_plans())]:
        standard_set(folder, sprite, plans)
