"""Writer of small text X files: frames, meshes with normals, texture coordinates and one
material each, and animation sets of matrix keys. The model generators build their
shapes from the primitives here."""

import math

IDENTITY = (1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1)


def num(v):
    """A float as the X reader takes it: always with a decimal point, no "-0"."""
    text = ("%.6f" % v).rstrip("0")
    if text.endswith("."):
        text += "0"
    return "0.0" if text in ("0.0", "-0.0") else text


class Mesh:
    """Triangles with per-corner normals and texture coordinates; one material."""

    def __init__(self, name, color=(1.0, 1.0, 1.0, 1.0), texture=None, specular=(0.3, 0.3, 0.3),
                 power=20.0, emissive=(0.0, 0.0, 0.0)):
        self.name = name
        self.color = color
        self.texture = texture
        self.specular = specular
        self.power = power
        self.emissive = emissive
        self.positions = []
        self.normals = []
        self.uvs = []
        self.faces = []

    def add_vertex(self, p, n, uv):
        self.positions.append(p)
        self.normals.append(n)
        self.uvs.append(uv)
        return len(self.positions) - 1

    def add_triangle(self, a, b, c, uva=(0, 0), uvb=(1, 0), uvc=(0, 1)):
        """A flat triangle, its corners clockwise seen from outside (left-handed)."""
        n = normal(a, b, c)
        i = self.add_vertex(a, n, uva)
        j = self.add_vertex(b, n, uvb)
        k = self.add_vertex(c, n, uvc)
        self.faces.append((i, j, k))

    def add_quad(self, a, b, c, d):
        """A flat quad a-b-c-d, clockwise seen from outside."""
        self.add_triangle(a, b, c, (0, 0), (1, 0), (1, 1))
        self.add_triangle(a, c, d, (0, 0), (1, 1), (0, 1))

    def write(self, out, indent):
        pad = " " * indent
        out.append("%sMesh %s {" % (pad, self.name))
        out.append("%s %d;" % (pad, len(self.positions)))
        out.append(",\n".join("%s %s;%s;%s;" % (pad, num(p[0]), num(p[1]), num(p[2])) for p in self.positions) + ";")
        out.append("%s %d;" % (pad, len(self.faces)))
        out.append(",\n".join("%s 3;%d,%d,%d;" % (pad, f[0], f[1], f[2]) for f in self.faces) + ";")
        out.append("%s MeshNormals {" % pad)
        out.append("%s  %d;" % (pad, len(self.normals)))
        out.append(",\n".join("%s  %s;%s;%s;" % (pad, num(n[0]), num(n[1]), num(n[2])) for n in self.normals) + ";")
        out.append("%s  %d;" % (pad, len(self.faces)))
        out.append(",\n".join("%s  3;%d,%d,%d;" % (pad, f[0], f[1], f[2]) for f in self.faces) + ";")
        out.append("%s }" % pad)
        out.append("%s MeshTextureCoords {" % pad)
        out.append("%s  %d;" % (pad, len(self.uvs)))
        out.append(",\n".join("%s  %s;%s;" % (pad, num(u[0]), num(u[1])) for u in self.uvs) + ";")
        out.append("%s }" % pad)
        out.append("%s MeshMaterialList {" % pad)
        out.append("%s  1;" % pad)
        out.append("%s  %d;" % (pad, len(self.faces)))
        out.append(",\n".join("%s  0" % pad for _ in self.faces) + ";")
        r, g, b, a = self.color
        out.append("%s  Material {" % pad)
        out.append("%s   %s;%s;%s;%s;;" % (pad, num(r), num(g), num(b), num(a)))
        out.append("%s   %s;" % (pad, num(self.power)))
        out.append("%s   %s;%s;%s;;" % (pad, num(self.specular[0]), num(self.specular[1]), num(self.specular[2])))
        out.append("%s   %s;%s;%s;;" % (pad, num(self.emissive[0]), num(self.emissive[1]), num(self.emissive[2])))
        if self.texture:
            out.append('%s   TextureFilename { "%s"; }' % (pad, self.texture))
        out.append("%s  }" % pad)
        out.append("%s }" % pad)
        out.append("%s}" % pad)


class Frame:
    """A node of the hierarchy: a matrix, meshes and child frames."""

    def __init__(self, name, matrix=IDENTITY):
        self.name = name
        self.matrix = matrix
        self.meshes = []
        self.children = []

    def write(self, out, indent=0):
        pad = " " * indent
        out.append("%sFrame %s {" % (pad, self.name))
        out.append("%s FrameTransformMatrix {" % pad)
        m = [num(v) for v in self.matrix]
        out.append("%s  %s,%s,%s,%s," % (pad, m[0], m[1], m[2], m[3]))
        out.append("%s  %s,%s,%s,%s," % (pad, m[4], m[5], m[6], m[7]))
        out.append("%s  %s,%s,%s,%s," % (pad, m[8], m[9], m[10], m[11]))
        out.append("%s  %s,%s,%s,%s;;" % (pad, m[12], m[13], m[14], m[15]))
        out.append("%s }" % pad)
        for mesh in self.meshes:
            mesh.write(out, indent + 1)
        for child in self.children:
            child.write(out, indent + 1)
        out.append("%s}" % pad)


def write_file(path, frames, animation_sets=()):
    """animation_sets: (name, [(frame name, [(tick, 16-float matrix), ...]), ...])."""
    out = ["xof 0303txt 0032", ""]
    for f in frames:
        f.write(out)
        out.append("")
    for name, animations in animation_sets:
        out.append("AnimationSet %s {" % name)
        for frame_name, keys in animations:
            out.append(" Animation {")
            out.append("  { %s }" % frame_name)
            out.append("  AnimationKey {")
            out.append("   4;")
            out.append("   %d;" % len(keys))
            lines = ["   %d;16;%s;;" % (tick, ",".join(num(v) for v in m)) for tick, m in keys]
            out.append(",\n".join(lines) + ";")
            out.append("  }")
            out.append(" }")
        out.append("}")
        out.append("")
    with open(path, "w", newline="\n") as f:
        f.write("\n".join(out))


# Geometry helpers. Left-handed: x right, y up, z forward.

def sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def normal(a, b, c):
    n = cross(sub(b, a), sub(c, a))
    length = math.sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]) or 1.0
    return (n[0] / length, n[1] / length, n[2] / length)


def box(mesh, cx, cy, cz, sx, sy, sz):
    """An axis-aligned box centred at (cx, cy, cz) with half sizes sx, sy, sz."""
    x0, x1, y0, y1, z0, z1 = cx - sx, cx + sx, cy - sy, cy + sy, cz - sz, cz + sz
    mesh.add_quad((x0, y1, z0), (x1, y1, z0), (x1, y0, z0), (x0, y0, z0))  # front (-z)
    mesh.add_quad((x1, y1, z1), (x0, y1, z1), (x0, y0, z1), (x1, y0, z1))  # back (+z)
    mesh.add_quad((x0, y1, z1), (x1, y1, z1), (x1, y1, z0), (x0, y1, z0))  # top
    mesh.add_quad((x0, y0, z0), (x1, y0, z0), (x1, y0, z1), (x0, y0, z1))  # bottom
    mesh.add_quad((x0, y1, z1), (x0, y1, z0), (x0, y0, z0), (x0, y0, z1))  # left
    mesh.add_quad((x1, y1, z0), (x1, y1, z1), (x1, y0, z1), (x1, y0, z0))  # right


def prism(mesh, points, y0, y1):
    """A vertical prism over a convex polygon in the x-z plane, points counter-clockwise
    seen from above."""
    n = len(points)
    top = [(p[0], y1, p[1]) for p in points]
    bottom = [(p[0], y0, p[1]) for p in points]
    for i in range(1, n - 1):
        mesh.add_triangle(top[0], top[i + 1], top[i])
        mesh.add_triangle(bottom[0], bottom[i], bottom[i + 1])
    for i in range(n):
        j = (i + 1) % n
        mesh.add_quad(top[i], top[j], bottom[j], bottom[i])


def tube(mesh, radius, length, sides, axis="z", r_end=None):
    """A closed tube (or cone frustum when r_end differs) along an axis, centred."""
    r_end = radius if r_end is None else r_end

    def at(r, a, t):
        u, v = r * math.cos(a), r * math.sin(a)
        if axis == "z":
            return (u, v, t)
        if axis == "x":
            return (t, u, v)
        return (u, t, v)

    h = length / 2.0
    for i in range(sides):
        a0 = 2 * math.pi * i / sides
        a1 = 2 * math.pi * (i + 1) / sides
        p0, p1 = at(radius, a0, -h), at(radius, a1, -h)
        q0, q1 = at(r_end, a0, h), at(r_end, a1, h)
        mesh.add_quad(p1, p0, q0, q1)
        mesh.add_triangle(at(0, 0, -h), p0, p1)
        mesh.add_triangle(at(0, 0, h), q1, q0)


def translation(x, y, z):
    return (1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1)


def rotation_y(degrees, x=0.0, y=0.0, z=0.0):
    a = math.radians(degrees)
    c, s = math.cos(a), math.sin(a)
    return (c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, x, y, z, 1)


def rotation_z(degrees, x=0.0, y=0.0, z=0.0):
    a = math.radians(degrees)
    c, s = math.cos(a), math.sin(a)
    return (c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, x, y, z, 1)
