"""Writes the enemy models of the stage: make_enemy_models.py OUTDIR [ENEMY_LIST].

It writes every model that the enemy list (data/enemy01.txt; count, model, shader, texture
a line) names, each by the maker below marked with that file's name, and refuses a list
that names a model no maker writes.

Every model is seen from above (the camera looks down the y axis; the bottom of the screen
is +z) and has an animation set named "default" that turns one of its frames. Sizes are in
model units; the placement table scales them down to the play field."""

import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xfile  # noqa: E402

TICKS = 4800  # the loader's ticks a second when a file names none
GLOW = 0.35   # share of its colour a model shows unlit: the lights turn with the flight


MAKERS = {}


def model(file_name):
    """Marks the maker of one model file."""
    def mark(make):
        MAKERS[file_name] = make
        return make
    return mark


def plated(name, color, texture, glow=GLOW):
    """A mesh that is never quite black, whichever way the stage lights fall."""
    return xfile.Mesh(name, color, texture, emissive=tuple(c * glow for c in color[:3]))


def turning_keys(seconds, axis="y", x=0.0, y=0.0, z=0.0):
    """Matrix keys that turn a frame once about an axis in the given time."""
    keys = []
    for step in range(5):
        angle = 90.0 * step
        if axis == "y":
            m = xfile.rotation_y(angle, x, y, z)
        else:
            m = xfile.rotation_z(angle, x, y, z)
        keys.append((int(TICKS * seconds * step / 4), m))
    return keys


def polygon(radius, sides, start=90.0):
    """Corners counter-clockwise seen from above, in the x-z plane."""
    points = []
    for i in range(sides):
        a = math.radians(start + 360.0 * i / sides)
        points.append((radius * math.cos(a), radius * math.sin(a)))
    return points


def ring(mesh, radius, width, height, sides):
    """A flat ring of boxes around the y axis."""
    for i in range(sides):
        a = 2 * math.pi * i / sides
        xfile.box(mesh, radius * math.cos(a), 0.0, radius * math.sin(a), width, height, width)


@model("enemy_dart.x")
def dart():
    # An arrowhead that points down the screen, its fin turning.
    body = plated("dart_body", (0.85, 0.3, 0.25, 1.0), "enemy_dart.png")
    xfile.prism(body, [(0.0, 24.0), (-16.0, -14.0), (0.0, -6.0), (16.0, -14.0)], -5.0, 5.0)
    fin = plated("dart_fin", (1.0, 0.85, 0.4, 1.0), "enemy_dart.png")
    xfile.box(fin, 0.0, 6.0, 0.0, 2.0, 2.0, 12.0)
    root = xfile.Frame("dart")
    root.meshes.append(body)
    spin = xfile.Frame("dart_spin")
    spin.meshes.append(fin)
    root.children.append(spin)
    return [root], [("default", [("dart_spin", turning_keys(1.0))])]


@model("enemy_sweep.x")
def sweep():
    # A crescent of two wings around a hub that spins.
    wing = plated("sweep_wing", (0.35, 0.8, 0.45, 1.0), "enemy_sweep.png")
    xfile.prism(wing, [(0.0, 8.0), (-22.0, -10.0), (-14.0, -14.0), (0.0, -4.0)], -4.0, 4.0)
    xfile.prism(wing, [(0.0, 8.0), (0.0, -4.0), (14.0, -14.0), (22.0, -10.0)], -4.0, 4.0)
    hub = plated("sweep_hub", (0.9, 0.95, 1.0, 1.0), "enemy_sweep.png")
    xfile.prism(hub, polygon(8.0, 6), -6.0, 6.0)
    root = xfile.Frame("sweep")
    root.meshes.append(wing)
    spin = xfile.Frame("sweep_spin")
    spin.meshes.append(hub)
    root.children.append(spin)
    return [root], [("default", [("sweep_spin", turning_keys(0.5))])]


@model("enemy_turret.x")
def turret():
    # An octagonal base with a turning ring of four studs.
    base = plated("turret_base", (0.45, 0.5, 0.7, 1.0), "enemy_turret.png")
    xfile.prism(base, polygon(26.0, 8, 22.5), -8.0, 8.0)
    studs = plated("turret_studs", (1.0, 0.75, 0.3, 1.0), "enemy_turret.png")
    ring(studs, 18.0, 4.0, 4.0, 4)
    root = xfile.Frame("turret")
    root.meshes.append(base)
    top = xfile.Frame("turret_top", xfile.translation(0.0, 10.0, 0.0))
    top.meshes.append(studs)
    root.children.append(top)
    return [root], [("default", [("turret_top", turning_keys(2.0, "y", 0.0, 10.0, 0.0))])]


@model("enemy_pod.x")
def pod():
    # A small gem that orbits its parent.
    gem = plated("pod_gem", (0.6, 0.9, 1.0, 1.0), "enemy_pod.png")
    xfile.prism(gem, polygon(14.0, 4, 0.0), -6.0, 6.0)
    root = xfile.Frame("pod")
    spin = xfile.Frame("pod_spin")
    spin.meshes.append(gem)
    root.children.append(spin)
    return [root], [("default", [("pod_spin", turning_keys(0.75))])]


@model("enemy_mid.x")
def mid():
    # A broad hull with two engine tubes and a turning dish.
    hull = plated("mid_hull", (0.7, 0.7, 0.78, 1.0), "enemy_mid.png")
    xfile.prism(hull, [(0.0, 46.0), (-40.0, 10.0), (-44.0, -30.0), (0.0, -20.0), (44.0, -30.0), (40.0, 10.0)],
                -10.0, 10.0)
    engines = plated("mid_engines", (0.4, 0.45, 0.6, 1.0), "enemy_mid.png")
    for x in (-28.0, 28.0):
        xfile.box(engines, x, 0.0, -16.0, 7.0, 7.0, 20.0)
    dish = plated("mid_dish", (1.0, 0.55, 0.3, 1.0), "enemy_mid.png")
    xfile.prism(dish, polygon(14.0, 3), -3.0, 3.0)
    root = xfile.Frame("mid")
    root.meshes.extend([hull, engines])
    top = xfile.Frame("mid_dish_frame", xfile.translation(0.0, 13.0, 4.0))
    top.meshes.append(dish)
    root.children.append(top)
    return [root], [("default", [("mid_dish_frame", turning_keys(1.5, "y", 0.0, 13.0, 4.0))])]


@model("enemy_boss.x")
def boss():
    # A star-shaped core inside a wide ring that turns slowly.
    core = plated("boss_core", (0.85, 0.25, 0.3, 1.0), "enemy_boss.png", glow=0.6)
    star = []
    for i in range(12):
        r = 60.0 if i % 2 == 0 else 34.0
        a = math.radians(90.0 - 30.0 * i)
        star.append((r * math.cos(a), r * math.sin(a)))
    # The star is not convex: build it as triangles around the centre.
    for i in range(12):
        j = (i + 1) % 12
        a, b = star[i], star[j]
        xfile.prism(core, [(0.0, 0.0), (b[0], b[1]), (a[0], a[1])], -12.0, 12.0)
    shell = plated("boss_ring", (0.75, 0.75, 0.85, 1.0), "enemy_boss.png")
    ring(shell, 84.0, 8.0, 6.0, 16)
    root = xfile.Frame("boss")
    root.meshes.append(core)
    outer = xfile.Frame("boss_ring_frame")
    outer.meshes.append(shell)
    root.children.append(outer)
    return [root], [("default", [("boss_ring_frame", turning_keys(6.0))])]


def clean(v):
    """Rounds away float noise (cosines of right angles): the writer keeps whole numbers
    as decimals, so no tiny or negative zero is written."""
    return round(v, 5) + 0.0


def cleaned(values):
    return tuple(clean(v) for v in values)


def clean_frame(frame):
    frame.matrix = cleaned(frame.matrix)
    for mesh in frame.meshes:
        mesh.positions = [cleaned(p) for p in mesh.positions]
        mesh.normals = [cleaned(n) for n in mesh.normals]
        mesh.uvs = [cleaned(uv) for uv in mesh.uvs]
    for child in frame.children:
        clean_frame(child)


def listed_models(path):
    """The model files the enemy list names, each once, in the list's order."""
    names = []
    with open(path, encoding="ascii") as f:
        for line in f:
            fields = line.strip().split(",")
            if len(fields) >= 2 and fields[1] not in names:
                names.append(fields[1])
    return names


def main():
    out = sys.argv[1]
    here = os.path.dirname(os.path.abspath(__file__))
    enemy_list = sys.argv[2] if len(sys.argv) > 2 else os.path.join(here, "..", "data", "enemy01.txt")
    names = listed_models(enemy_list)
    missing = [name for name in names if name not in MAKERS]
    if missing:
        sys.exit("%s names %s, which no maker in make_enemy_models.py writes" % (enemy_list, ", ".join(missing)))
    os.makedirs(out, exist_ok=True)
    for name in names:
        frames, sets = MAKERS[name]()
        for frame in frames:
            clean_frame(frame)
        sets = [(set_name, [(target, [(tick, cleaned(m)) for tick, m in keys]) for target, keys in animations])
                for set_name, animations in sets]
        xfile.write_file(os.path.join(out, name), frames, sets)


if __name__ == "__main__":
    main()
