"""The player's models: make_ship_models.py NAME OUT.x writes one of

  leona  the ship, nose towards -z (up the screen), with the animation set "normal1"
         in which the engine flames pulse
  ken01  the sword's blade, along -z from the ship, as the sword's trace expects it
  item   the spinning gem that destroyed enemies drop

Sizes are in model units; the game draws the ship and the blade at scale 0.2 and the
item at 0.1 (one world unit is about three pixels)."""

import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xfile  # noqa: E402


def dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def outward_triangle(mesh, a, b, c, centre, uvs=((0, 0), (1, 0), (0, 1))):
    """A triangle of a convex solid, turned so that it faces away from its centre."""
    n = xfile.normal(a, b, c)
    mid = ((a[0] + b[0] + c[0]) / 3.0, (a[1] + b[1] + c[1]) / 3.0, (a[2] + b[2] + c[2]) / 3.0)
    if dot(n, xfile.sub(mid, centre)) < 0:
        b, c = c, b
        uvs = (uvs[0], uvs[2], uvs[1])
    mesh.add_triangle(a, b, c, *uvs)


def extrude(mesh, outline, y0, y1, u_scale=1.0 / 40.0):
    """A convex outline in the x-z plane (x, z pairs) raised from y0 to y1; texture
    coordinates follow x and z so that one picture spans the whole shape."""
    n = len(outline)
    cx = sum(p[0] for p in outline) / n
    cz = sum(p[1] for p in outline) / n
    centre = (cx, (y0 + y1) / 2.0, cz)

    def uv(p):
        return (0.5 + p[0] * u_scale, 0.5 + p[1] * u_scale)

    top = [(p[0], y1, p[1]) for p in outline]
    bottom = [(p[0], y0, p[1]) for p in outline]
    for i in range(1, n - 1):
        outward_triangle(mesh, top[0], top[i], top[i + 1], centre,
                         (uv(outline[0]), uv(outline[i]), uv(outline[i + 1])))
        outward_triangle(mesh, bottom[0], bottom[i], bottom[i + 1], centre,
                         (uv(outline[0]), uv(outline[i]), uv(outline[i + 1])))
    for i in range(n):
        j = (i + 1) % n
        outward_triangle(mesh, top[i], top[j], bottom[j], centre, ((0, 0), (1, 0), (1, 1)))
        outward_triangle(mesh, top[i], bottom[j], bottom[i], centre, ((0, 0), (1, 1), (0, 1)))


def mirrored(outline):
    """The outline mirrored across x = 0, in the same turning order."""
    return [(-p[0], p[1]) for p in reversed(outline)]


def scale_z(s, z0):
    """Scaling along z about the plane z = z0."""
    return (1, 0, 0, 0, 0, 1, 0, 0, 0, 0, s, 0, 0, 0, z0 * (1 - s), 1)


def leona(path):
    hull = xfile.Mesh("Hull", color=(0.85, 0.88, 0.95, 1.0), texture="leona.png",
                      emissive=(0.25, 0.25, 0.3))
    extrude(hull, [(0, -24), (4, -12), (6, 6), (5, 16), (-5, 16), (-6, 6), (-4, -12)], -3, 3)
    wings = xfile.Mesh("Wings", color=(0.55, 0.65, 0.9, 1.0), texture="leona.png",
                       emissive=(0.15, 0.2, 0.35))
    right = [(5, -4), (20, 8), (20, 13), (5, 11)]
    extrude(wings, right, -1.5, 1.5)
    extrude(wings, mirrored(right), -1.5, 1.5)
    tail = [(3, 8), (9, 18), (9, 21), (3, 17)]
    extrude(wings, tail, -1, 1)
    extrude(wings, mirrored(tail), -1, 1)
    canopy = xfile.Mesh("Canopy", color=(0.2, 0.45, 1.0, 1.0), texture="leona.png",
                        specular=(0.9, 0.9, 1.0), power=40.0, emissive=(0.1, 0.2, 0.5))
    extrude(canopy, [(0, -14), (2.5, -8), (2.5, -1), (-2.5, -1), (-2.5, -8)], 3, 5)
    flames = xfile.Mesh("Flames", color=(1.0, 0.6, 0.2, 1.0), texture="leona.png",
                        emissive=(1.0, 0.55, 0.15))
    extrude(flames, [(1.5, 16), (4, 16), (3.2, 23), (2.3, 23)], -1.5, 1.5)
    extrude(flames, mirrored([(1.5, 16), (4, 16), (3.2, 23), (2.3, 23)]), -1.5, 1.5)

    body = xfile.Frame("Body")
    body.meshes = [hull, wings, canopy]
    engine = xfile.Frame("Engine")
    engine.meshes = [flames]
    root = xfile.Frame("Leona")
    root.children = [body, engine]
    # The flames grow out of the engines and back once a second (4800 ticks).
    keys = [(0, scale_z(1.0, 16)), (1200, scale_z(1.5, 16)), (2400, scale_z(0.8, 16)),
            (3600, scale_z(1.3, 16)), (4800, scale_z(1.0, 16))]
    xfile.write_file(path, [root], [("normal1", [("Engine", keys)])])


def ken01(path):
    blade = xfile.Mesh("Blade", color=(0.7, 0.9, 1.0, 1.0), texture="ken01.png",
                       specular=(1.0, 1.0, 1.0), power=60.0, emissive=(0.4, 0.6, 0.8))
    # The trace runs from 30 to 195 units along -z at the game's scale.
    extrude(blade, [(0, -200), (4, -185), (4, -34), (-4, -34), (-4, -185)], -1, 1, 1.0 / 400.0)
    hilt = xfile.Mesh("Hilt", color=(0.5, 0.5, 0.6, 1.0), texture="ken01.png")
    xfile.box(hilt, 0, 0, -30, 12, 2.5, 3)
    xfile.box(hilt, 0, 0, -20, 2.5, 2.5, 8)
    frame = xfile.Frame("Ken")  # not "Sword": a keyword of the X format
    frame.meshes = [blade, hilt]
    xfile.write_file(path, [frame])


def item(path):
    gem = xfile.Mesh("Gem", color=(1.0, 1.0, 1.0, 1.0), texture="item.png",
                     specular=(1.0, 1.0, 1.0), power=30.0, emissive=(0.35, 0.35, 0.35))
    r, h = 14.0, 20.0
    ring = [(r * math.cos(math.radians(a)), 0.0, r * math.sin(math.radians(a))) for a in range(0, 360, 60)]
    top, bottom = (0.0, h, 0.0), (0.0, -h, 0.0)
    for i in range(6):
        a, b = ring[i], ring[(i + 1) % 6]
        outward_triangle(gem, top, a, b, (0, 0, 0), ((0.5, 0), (0, 1), (1, 1)))
        outward_triangle(gem, bottom, a, b, (0, 0, 0), ((0.5, 1), (0, 0), (1, 0)))
    frame = xfile.Frame("Item")
    frame.meshes = [gem]
    xfile.write_file(path, [frame])


MODELS = {"leona": leona, "ken01": ken01, "item": item}

if __name__ == "__main__":
    if len(sys.argv) != 3 or sys.argv[1] not in MODELS:
        sys.exit("usage: make_ship_models.py {%s} OUT.x" % ",".join(sorted(MODELS)))
    MODELS[sys.argv[1]](sys.argv[2])
