"""Writes the background camera track: one key per frame of the whole stage.

    python3 make_camera.py OUT.TXT [FRAMES]

The camera flies laps of a wide loop around a central tower, through the gates of the
structure and along the cables that make_stage_models.py strings on the same loop. It
banks into the turns, weaves between the cables over a period longer than a lap, and looks
slightly into the loop and down. Each line: field of view in degrees; eye x, y, z; up x,
y, z; look-at offset x, y, z from the eye."""

import math
import sys

FRAMES = 14400          # 4 minutes at 60 frames a second
LAP = 3600              # frames per lap of the loop
RADIUS = 9000.0         # mean radius of the loop
GATES = 12              # gates of the structure, evenly round the loop
LOOK = 1000.0           # length of the look-at offset
WEAVE_SIDE = 300.0      # how far the camera weaves to either side of the centre line
WEAVE_LIFT = 150.0      # and up and down


def loop_point(theta):
    """The centre line of the cable run at an angle round the loop (left-handed, y up)."""
    r = RADIUS + 1500.0 * math.sin(2.0 * theta)
    y = 800.0 * math.sin(2.0 * theta) + 300.0 * math.sin(3.0 * theta + 1.0)
    return (r * math.cos(theta), y, r * math.sin(theta))


def loop_frame(theta):
    """The centre line point, its unit tangent and the unit horizontal side vector (outward)."""
    d = 1e-4
    p = loop_point(theta)
    a, b = loop_point(theta - d), loop_point(theta + d)
    t = norm(sub(b, a))
    side = norm((t[2], 0.0, -t[0]))
    if dot(side, (p[0], 0.0, p[2])) < 0.0:
        side = scale(side, -1.0)
    return p, t, side


def theta_at(frame):
    return 2.0 * math.pi * frame / LAP


def eye_at(frame):
    """The camera weaves beside the centre line, inside the gates (half 1200 wide, 1000 high).
    The weave stays small enough that no cable comes nearer than about 300 units: closer,
    one fills half the play field as it passes."""
    p, _, side = loop_frame(theta_at(frame))
    lateral = WEAVE_SIDE * math.sin(2.0 * math.pi * frame / (LAP * 1.37))
    lift = WEAVE_LIFT * math.sin(2.0 * math.pi * frame / (LAP * 0.61) + 0.5)
    return (p[0] + side[0] * lateral, p[1] + lift, p[2] + side[2] * lateral)


def key(frame):
    e = eye_at(frame)
    before, after = eye_at(frame - 30), eye_at(frame + 30)
    forward = norm(sub(after, before))
    # Toward the centre of the turn: the horizontal part of the change of direction.
    f0 = norm(sub(e, before))
    f1 = norm(sub(after, e))
    turn = sub(f1, f0)
    turn = (turn[0], 0.0, turn[2])
    inward = (-e[0], 0.0, -e[2])
    look = norm(add(add(forward, scale(norm(inward), 0.12)), (0.0, -0.08, 0.0)))
    # Bank into the turn, up to about 15 degrees, kept square to the view.
    bank = scale(turn, 4.0)
    if length(bank) > 0.27:
        bank = scale(norm(bank), 0.27)
    up = add((0.0, 1.0, 0.0), bank)
    up = norm(sub(up, scale(look, dot(up, look))))
    fov = 55.0 + 5.0 * math.sin(2.0 * math.pi * frame / 2400.0)
    return fov, e, up, scale(look, LOOK)


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def add(a, b):
    return (a[0] + b[0], a[1] + b[1], a[2] + b[2])


def scale(a, s):
    return (a[0] * s, a[1] * s, a[2] * s)


def dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def length(a):
    return math.sqrt(dot(a, a))


def norm(a):
    n = length(a)
    return (a[0] / n, a[1] / n, a[2] / n)


def check(frame, fov, up, offset):
    """No key that gives no view: a field of view in range, a look direction, an up vector
    of unit length not along it."""
    assert 10.0 < fov < 120.0, frame
    assert length(offset) > 1.0, frame
    assert abs(length(up) - 1.0) < 1e-3, frame
    assert abs(dot(up, norm(offset))) < 0.5, frame


def main():
    out = sys.argv[1]
    frames = int(sys.argv[2]) if len(sys.argv) > 2 else FRAMES
    if frames < 4:
        raise SystemExit("make_camera.py: the track needs at least 4 keys")
    lines = []
    for frame in range(frames):
        fov, e, up, offset = key(frame)
        check(frame, fov, up, offset)
        values = (fov,) + e + up + offset
        lines.append(",".join("%.3f" % v for v in values))
    with open(out, "w", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
