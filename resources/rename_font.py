#!/usr/bin/python3
"""Copies a TrueType font under a new family name, so that the program can create it by
the face name it asks for."""
import sys

from fontTools.ttLib import TTFont

# The face name the program creates its text font with (kept as escapes: the build may
# run in any locale).
CINE_FACE = "\u3057\u306d\u304d\u3083\u3077\u3057\u3087\u3093"


def main():
    source, target = sys.argv[1], sys.argv[2]
    family = CINE_FACE if sys.argv[3] == "cine" else sys.argv[3]
    font = TTFont(source)
    names = font["name"]
    # Only the Windows names, so that no old family name is left to match.
    names.names = [r for r in names.names if r.platformID == 3 and r.nameID not in (16, 17, 21, 22)]
    for platform, encoding, language in ((3, 1, 0x409), (3, 1, 0x411)):
        names.setName(family, 1, platform, encoding, language)
        names.setName("Regular", 2, platform, encoding, language)
        names.setName(family, 4, platform, encoding, language)
        names.setName("VRKTFace-Regular", 6, platform, encoding, language)
    font.save(target)


if __name__ == "__main__":
    main()
