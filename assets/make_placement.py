"""Writes the stage's placement timeline, one enemy a line:

    python3 make_placement.py OUT.TXT [FRAMES]

FRAMES is the length of the camera track; the boss's fight and the stage clear after it
must be over before the track ends. The enemy types are the lines of the enemy list
(data/enemy01.txt, from 0), whose counts are the places each type has on the field.

Fields: condition group, frame, enemy type, script module, hit radius, life, position x, y,
z, scale x, y, z, rotation x, y, z, group. A record with a condition group spawns at its
frame only when every member of that group has been destroyed on the field by then (one
that left the screen is never counted off), so such a wave follows only a wave the player
finished. The dart reads its heading from rotation y.

On the field screen x runs along world -x (x 120 is just off the left edge, -120 off the
right) and screen y along world z (-110 is just above the top)."""

import os
import sys

# type (line of the enemy list), module, hit radius, life, scale, frames it lives when
# nobody shoots it
DART = (0, "enemy_dart", 12, 400, 0.2, 180)
SWEEP = (1, "enemy_sweep", 12, 500, 0.2, 330)
TURRET = (2, "enemy_turret", 18, 3000, 0.25, 780)
MID = (3, "enemy_mid", 36, 100000, 0.3, 1900)
BOSS = (4, "enemy_boss", 48, 160000, 0.4, 5000)
CLEAR_FRAMES = 600      # from the boss's end to the next screen (script_stage01)

ENEMY_LIST = os.path.join(os.path.dirname(os.path.abspath(__file__)), "data", "enemy01.txt")

TOP = -110.0
SIDE = 120.0

MID_FRAME = 3300        # 0:55
BOSS_FRAME = 7000       # 1:57


class Record:
    def __init__(self, kind, frame, x, z, group, cond=-1, heading=0.0):
        self.kind, self.frame, self.x, self.z = kind, frame, x, z
        self.group, self.cond, self.heading = group, cond, heading

    def line(self):
        t, module, radius, life, s, _ = self.kind
        fields = [self.cond, self.frame, t, module, radius, life, number(self.x), 0, number(self.z),
                  s, s, s, 0, number(self.heading), 0, self.group]
        return ",".join(str(f) for f in fields)


def number(v):
    return int(v) if float(v).is_integer() else v


def row(kind, first, step, xs, group, z=TOP, cond=-1, headings=None):
    """One enemy every step frames, at the given x positions in turn."""
    out = []
    for i, x in enumerate(xs):
        heading = headings[i % len(headings)] if headings else 0.0
        out.append(Record(kind, first + step * i, x, z, group, cond, heading))
    return out


def sides(kind, first, step, count, group, start_right=True):
    """Sweeps coming in from the two sides in turn."""
    xs = [(-SIDE if (i % 2 == 0) == start_right else SIDE) for i in range(count)]
    return row(kind, first, step, xs, group, z=-80.0)


def stage():
    r = []
    # Opening waves: darts in V formations, then sweeps from either side, then turrets.
    r += row(DART, 150, 20, [60, 30, 0, -30, -60], 0)
    r += row(DART, 300, 20, [-60, -30, 0, 30, 60], 1)
    r += row(TURRET, 470, 0, [0], -1, cond=0)                     # waits for wave 0
    r += row(SWEEP, 570, 20, [SIDE] * 5, 2, z=-80.0)
    r += row(DART, 780, 20, [50, -50, 25, -25, 0, 40, -40], 3)
    r += row(SWEEP, 960, 20, [-SIDE] * 5, 4, z=-80.0)
    r += row(TURRET, 1140, 60, [45, -45], 5)
    r += row(DART, 1300, 20, [70, -70, 70, -70, 70, -70, 70, -70], 6, headings=[22.0, -22.0])
    r += row(TURRET, 1470, 0, [0], -1, cond=4)                    # waits for wave 4
    r += sides(SWEEP, 1560, 30, 6, 7)
    r += row(DART, 1850, 20, [0, 30, -30, 60, -60], 8)
    r += row(TURRET, 2000, 60, [-55, 55, 0], 9)
    r += row(DART, 2240, 24, [-20, 20, -45, 45, -70, 70], 10, headings=[-12.0, 12.0])
    r += row(SWEEP, 2480, 20, [SIDE] * 4, 11, z=-80.0)
    r += row(SWEEP, 2640, 20, [-SIDE] * 4, 12, z=-80.0)
    r += row(TURRET, 2760, 0, [0], -1, cond=9)                    # waits for the three turrets
    r += row(DART, 2900, 18, [-60, -30, 0, 30, 60], 13, headings=[0.0])

    # The mid-sized enemy, and two turrets if it was destroyed within about fifteen
    # seconds. The waves after it start while it may still be in its second phase.
    r += row(MID, MID_FRAME, 0, [0], 14, z=-120.0)
    r += row(TURRET, 4200, 60, [40, -40], 15, cond=14)

    # Second half: denser waves over the turrets.
    r += row(DART, 4440, 20, [60, 30, 0, -30, -60], 16)
    r += sides(SWEEP, 4700, 30, 6, 17, start_right=False)
    r += row(DART, 5000, 22, [70, -70, 70, -70, 70, -70, 70, -70], 18, headings=[22.0, -22.0])
    r += row(TURRET, 5300, 50, [-50, 50], 19)
    r += row(DART, 5420, 20, [60, -60, 40, -40, 20, -20, 0], 20)
    r += sides(SWEEP, 5650, 25, 6, 21)
    r += row(TURRET, 5960, 50, [-30, 30], 22)
    r += row(DART, 6060, 22, [75, -75, 75, -75, 75, -75, 75, -75], 23, headings=[28.0, -28.0])
    r += row(SWEEP, 6360, 20, [SIDE] * 4, 24, z=-80.0)
    r += row(SWEEP, 6500, 20, [-SIDE] * 4, 25, z=-80.0)
    r += row(TURRET, 6640, 0, [0], -1, cond=22)                   # waits for the turret pair
    r += row(DART, 6720, 20, [30, -30, 0, 55, -55], 26)

    r += row(BOSS, BOSS_FRAME, 0, [0], 27, z=-130.0)
    return r


def places(path):
    """Pool places per type: the count that starts each line of the enemy list."""
    with open(path, encoding="ascii") as f:
        return {t: int(line.split(",")[0]) for t, line in enumerate(f) if line.strip()}


def check(records, track, places_of):
    frames = [rec.frame for rec in records]
    last = max(rec.frame + rec.kind[5] for rec in records if rec.kind is BOSS)
    assert last + CLEAR_FRAMES < track, "the stage clear comes after the camera track ends"
    assert len(frames) == len(set(frames)), "two records in one frame"
    assert min(frames) > 0, "a record at frame 0 never spawns"
    first_of = {}
    for rec in sorted(records, key=lambda x: x.frame):
        assert -1 <= rec.group < 64 and -1 <= rec.cond < 64, rec.frame
        if rec.cond >= 0:
            assert rec.cond in first_of, "frame %d waits for group %d, which never spawned" % (rec.frame, rec.cond)
            assert rec.frame - first_of[rec.cond] > 120, "frame %d leaves no time to destroy group %d" % (
                rec.frame, rec.cond)
        if rec.group >= 0:
            first_of.setdefault(rec.group, rec.frame)
    # Even when nobody shoots, a type never needs more places than the pool has.
    for t in sorted({rec.kind[0] for rec in records}):
        assert t in places_of, "type %d is not a line of the enemy list" % t
        places = places_of[t]
        spans = [(rec.frame, rec.frame + rec.kind[5]) for rec in records if rec.kind[0] == t]
        for start, _ in spans:
            alive = sum(1 for a, b in spans if a <= start < b)
            assert alive <= places, "frame %d: %d enemies of type %d alive, %d places" % (start, alive, t, places)


def main():
    records = sorted(stage(), key=lambda x: x.frame)
    check(records, int(sys.argv[2]) if len(sys.argv) > 2 else 14400, places(ENEMY_LIST))
    with open(sys.argv[1], "w", newline="\n") as f:
        f.write("".join(rec.line() + "\n" for rec in records))


if __name__ == "__main__":
    main()
