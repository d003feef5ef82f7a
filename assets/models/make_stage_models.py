"""Writes the stage background models into a folder:

    python3 make_stage_models.py OUT_DIR

stage1_cable1.x to stage1_cable4.x are cables strung round the loop that the camera
track flies (make_camera.py), sagging between the gates; stage1_cable5.x is the structure:
the gates the camera passes through, their pylons and the tower in the middle of the loop.
Without shaders the background is drawn unlit, so the pictures named in the materials give
the colours; the shader lights them with the diffuse colour through the normal pictures."""

import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import make_camera as flight  # noqa: E402
from xfile import Frame, Mesh, box, prism, write_file  # noqa: E402

STEPS = 240          # segments of a cable round the loop
SIDES = 8            # sides of a cable's cross-section
GATE_WIDTH = 2400.0  # inner size of a gate, across the loop
GATE_HEIGHT = 2000.0
BEAM = 160.0         # half thickness of a gate's beams
GLOW = (0.05, 0.06, 0.08)  # the shader's ambient: the unlit sides are not quite black

# Side offset, height offset, radius, sag, picture and diffuse colour of each cable.
CABLES = [
    (-750.0, -560.0, 110.0, 320.0, "stage1_cable.png", (0.20, 0.55, 0.70, 1.0)),
    (780.0, -520.0, 140.0, 380.0, "stage1_cable.png", (0.25, 0.45, 0.75, 1.0)),
    (-620.0, 640.0, 80.0, 260.0, "stage1_cable_warm.png", (0.70, 0.45, 0.20, 1.0)),
    (640.0, 700.0, 95.0, 300.0, "stage1_cable.png", (0.30, 0.70, 0.55, 1.0)),
]


GATES_HALF = flight.GATES / 2.0


def cable_point(theta, side_offset, height, sag):
    """A point of a cable: beside and above the loop's centre line, hanging lowest half
    way between two gates."""
    p, _, side = flight.loop_frame(theta)
    hang = sag * math.sin(GATES_HALF * theta) ** 2
    return (p[0] + side[0] * side_offset, p[1] + height - hang, p[2] + side[2] * side_offset)


def sweep(mesh, points, radius):
    """A closed tube through a closed ring of points."""
    n = len(points)
    rings = []
    for i in range(n):
        before, after = points[i - 1], points[(i + 1) % n]
        t = flight.norm(flight.sub(after, before))
        a = flight.norm(cross(t, (0.0, 1.0, 0.0)))
        b = cross(a, t)
        ring = []
        for k in range(SIDES):
            angle = 2.0 * math.pi * k / SIDES
            c, s = math.cos(angle) * radius, math.sin(angle) * radius
            ring.append(flight.add(points[i], flight.add(flight.scale(a, c), flight.scale(b, s))))
        rings.append(ring)
    for i in range(n):
        r0, r1 = rings[i], rings[(i + 1) % n]
        for k in range(SIDES):
            j = (k + 1) % SIDES
            quad = [r0[k], r0[j], r1[j], r1[k]]
            # Clockwise seen from outside: the face turns away from the cable's axis.
            outward = flight.sub(quad[0], points[i])
            if flight.dot(cross(flight.sub(quad[1], quad[0]), flight.sub(quad[2], quad[0])), outward) < 0.0:
                quad.reverse()
            mesh.add_quad(*quad)


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def cable(index):
    side_offset, height, radius, sag, picture, color = CABLES[index]
    mesh = Mesh("Cable%d" % (index + 1), color=color, texture=picture, specular=(0.6, 0.6, 0.6), power=24.0,
                emissive=GLOW)
    points = [cable_point(2.0 * math.pi * i / STEPS, side_offset, height, sag) for i in range(STEPS)]
    sweep(mesh, points, radius)
    frame = Frame("Cable%dFrame" % (index + 1))
    frame.meshes.append(mesh)
    return frame


def gate_matrix(theta):
    """Places a gate's local frame on the loop: x across the loop, y up, z along it."""
    p, t, side = flight.loop_frame(theta)
    along = flight.norm((t[0], 0.0, t[2]))
    # Keep the frame left-handed (side x up = along), so that no face turns inside out.
    if flight.dot(cross(side, (0.0, 1.0, 0.0)), along) < 0.0:
        along = flight.scale(along, -1.0)
    return (side[0], 0.0, side[2], 0.0, 0.0, 1.0, 0.0, 0.0, along[0], 0.0, along[2], 0.0, p[0], p[1], p[2], 1.0)


def gate(mesh):
    """A square frame round the origin of its local frame, with a pylon down from it."""
    w, h, b = GATE_WIDTH / 2.0 + BEAM, GATE_HEIGHT / 2.0 + BEAM, BEAM
    box(mesh, 0.0, h, 0.0, w + b, b, b * 1.5)      # top beam
    box(mesh, 0.0, -h, 0.0, w + b, b, b * 1.5)     # bottom beam
    box(mesh, -w, 0.0, 0.0, b, h - b, b * 1.5)     # left post
    box(mesh, w, 0.0, 0.0, b, h - b, b * 1.5)      # right post
    box(mesh, 0.0, -h - 2500.0, 0.0, b * 1.2, 2500.0 - b, b * 1.2)  # pylon


def structure():
    root = Frame("Structure")
    for i in range(flight.GATES):
        theta = 2.0 * math.pi * (i + 0.0) / flight.GATES
        frame = Frame("Gate%02d" % i, gate_matrix(theta))
        mesh = Mesh("GateMesh%02d" % i, color=(0.55, 0.60, 0.68, 1.0), texture="stage1_struct1.png",
                    specular=(0.8, 0.8, 0.8), power=40.0, emissive=GLOW)
        gate(mesh)
        frame.meshes.append(mesh)
        root.children.append(frame)
    tower = Mesh("TowerMesh", color=(0.45, 0.50, 0.60, 1.0), texture="stage1_struct1.png",
                 specular=(0.7, 0.7, 0.7), power=30.0, emissive=GLOW)
    hexagon = [(900.0 * math.cos(a), 900.0 * math.sin(a)) for a in
               [2.0 * math.pi * k / 6.0 for k in range(6)]]
    prism(tower, hexagon, -6000.0, 5000.0)
    # Lit bands round the tower, one every 1500 units.
    band = Mesh("TowerBands", color=(0.3, 0.9, 0.8, 1.0), texture="stage1_cable.png", specular=(1.0, 1.0, 1.0),
                power=60.0, emissive=(0.15, 0.60, 0.50))
    ring = [(960.0 * math.cos(a), 960.0 * math.sin(a)) for a in [2.0 * math.pi * k / 6.0 for k in range(6)]]
    for y in range(-4500, 5000, 1500):
        prism(band, ring, y - 60.0, y + 60.0)
    middle = Frame("Tower")
    middle.meshes.extend([tower, band])
    root.children.append(middle)
    return root


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for i in range(len(CABLES)):
        write_file(os.path.join(out, "stage1_cable%d.x" % (i + 1)), [cable(i)])
    write_file(os.path.join(out, "stage1_cable5.x"), [structure()])


if __name__ == "__main__":
    main()
