#!/usr/bin/python3
"""Generates the font that PDF reports embed, from Debian's Liberation Sans Regular.

Writes pdf/font/EmbeddedFont.cpp (the font program, zlib-compressed, with its 256-entry width
and code tables) and pdf/font/OFL.txt (the licence that ships with it). Run it from anywhere with
Debian's python3-fonttools and fonts-liberation2 installed (bash scripts/deps); the build itself
needs neither. The output is reproducible: running it again gives the same files.

The font keeps only the glyphs of the 256 one-byte codes, without hinting, and has a single
character map: Macintosh platform, encoding 0, format 6, codes 0..255. There is deliberately no
Unicode (3,1) map: readers must use the one-byte codes. The licence reserves the names
"Liberation" and "Arimo", so the font is renamed; its copyright notice is kept.
"""

import io
import os
import re
import zlib

from fontTools import subset
from fontTools.ttLib import TTFont
from fontTools.ttLib.tables._c_m_a_p import CmapSubtable

SOURCE_FONT = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf"
SOURCE_LICENCE = "/usr/share/doc/fonts-liberation2/copyright"
FAMILY = "KV Morvane Sans"
POSTSCRIPT_NAME = "KVMorvaneSans"

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT_DIR = os.path.join(ROOT, "pdf", "font")


def code_table():
    """The character each one-byte code shows: Windows-1251, except the codes below."""
    table = [ord(bytes([code]).decode("cp1251", errors="replace")) for code in range(256)]
    differing = {
        0x01: [0x2500, 0x2502, 0x250C, 0x2510, 0x2514, 0x2518, 0x251C, 0x2524],
        0x0A: [0x2584, 0x252C, 0x2534, 0x2588, 0x253C, 0x2550, 0x2551, 0x2554, 0x2557,
               0x255A, 0x255D, 0x2560, 0x2563, 0x2566, 0x2569, 0x256C, 0x25B2, 0x25BA,
               0x25BC, 0x25C4, 0x258C, 0x2590],
        0x7F: [0x2552, 0x2553, 0x2555, 0x2556, 0x2558],
        0x86: [0x2559, 0x255B],
        0x89: [0x255C, 0x255E, 0x255F, 0x2561, 0x2562, 0x2564, 0x2565, 0x2567, 0x2568,
               0x256A, 0x256B],
        0x94: [0x2206, 0x201C, 0x201D, 0x2022, 0x2013, 0x2211, 0x221E, 0x2248, 0x2260,
               0x2261, 0x2264, 0x2265, 0x2302],
        0xA1: [0x00A1, 0x00A2, 0x00A3],
        0xA5: [0x00A5],
        0xAA: [0x00AA],
        0xAD: [0x221A],
        0xAF: [0x00AF],
        0xB2: [0x00B2, 0x00B3, 0x00B4],
        0xBA: [0x00BA],
        0xBC: [0x00BC, 0x00BD, 0x00BE],
        0xBF: [0x00B9],
    }
    for first, characters in differing.items():
        table[first:first + len(characters)] = characters
    assert len(table) == 256 and 0xFFFD not in table
    return table


def build_font(codes):
    font = TTFont(SOURCE_FONT, recalcTimestamp=False)
    unicode_map = font.getBestCmap()
    empty_glyph = ".null"
    assert font["hmtx"][empty_glyph][0] == 0

    glyph_of_code = {}
    for code, character in enumerate(codes):
        if character in (0x00, 0x09):
            glyph_of_code[code] = empty_glyph
        else:
            assert character in unicode_map, "no glyph for U+%04X" % character
            glyph_of_code[code] = unicode_map[character]

    options = subset.Options()
    options.hinting = False
    options.layout_features = []
    options.drop_tables += ["GSUB", "GPOS", "GDEF", "kern", "FFTM", "gasp", "DSIG"]
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.name_legacy = True
    options.notdef_outline = True
    options.glyph_names = False
    subsetter = subset.Subsetter(options)
    subsetter.populate(glyphs=sorted(set(glyph_of_code.values())))
    subsetter.subset(font)

    one_byte_map = CmapSubtable.newSubtable(6)
    one_byte_map.platformID = 1
    one_byte_map.platEncID = 0
    one_byte_map.language = 0
    one_byte_map.cmap = glyph_of_code
    font["cmap"].tables = [one_byte_map]

    rename(font["name"])
    font["post"].formatType = 3.0
    return font, glyph_of_code


def rename(name_table):
    kept = {0, 5, 13, 14}  # copyright, version, licence and its address
    name_table.names = [n for n in name_table.names if n.nameID in kept]
    copyright_notice = name_table.getName(0, 3, 1, 0x409)
    assert copyright_notice is not None and "Red Hat" in str(copyright_notice)
    new_names = {
        1: FAMILY,
        2: "Regular",
        3: FAMILY + " Regular",
        4: FAMILY,
        6: POSTSCRIPT_NAME,
        10: "Subset of Liberation Sans 2.1.5 with a one-byte character map, "
            "made for the reports of KV Morvane.",
    }
    for name_id, text in new_names.items():
        name_table.setName(text, name_id, 3, 1, 0x409)
        name_table.setName(text, name_id, 1, 0, 0)


def widths(font, glyph_of_code):
    units_per_em = font["head"].unitsPerEm
    metrics = font["hmtx"]
    return [metrics[glyph_of_code[code]][0] * 1000 // units_per_em for code in range(256)]


def cpp_array(values, per_line, width):
    lines = []
    for start in range(0, len(values), per_line):
        lines.append("    " + " ".join(
            "%s," % format(v, width) for v in values[start:start + per_line]))
    return "\n".join(lines)


def write_cpp(program, compressed, width_table, codes):
    text = """// Generated by scripts/make_pdf_font.py from Liberation Sans Regular 2.1.5; do not edit.
// The font is licensed under the SIL Open Font License 1.1 (pdf/font/OFL.txt).
#include "pdf/EmbeddedFont.h"

namespace DynamicPdf {

const char EmbeddedFont::name[] = "%(name)s";

const int EmbeddedFont::programLength = %(compressed_length)d;
const int EmbeddedFont::uncompressedProgramLength = %(length)d;

const unsigned char EmbeddedFont::program[] = {
%(program)s
};

const quint16 EmbeddedFont::widths[256] = {
%(widths)s
};

const quint16 EmbeddedFont::codes[256] = {
%(codes)s
};

}
""" % {
        "name": POSTSCRIPT_NAME,
        "compressed_length": len(compressed),
        "length": len(program),
        "program": cpp_array(list(compressed), 16, "#04x"),
        "widths": cpp_array(width_table, 16, "4d"),
        "codes": cpp_array(codes, 8, "#06x"),
    }
    with open(os.path.join(OUT_DIR, "EmbeddedFont.cpp"), "w") as out:
        out.write(text)


def write_licence():
    with open(SOURCE_LICENCE, encoding="utf-8", errors="replace") as source:
        stanzas = source.read().split("\n\n")
    stanza = next(s for s in stanzas if s.startswith("Files: *"))
    body = stanza.split("\nLicense: SIL-OFL-1.1\n", 1)
    copyright_lines = body[0].split("Copyright:\n", 1)[1]
    lines = []
    for line in (copyright_lines + "\n.\n" + body[1]).splitlines():
        line = line[1:] if line.startswith(" ") else line
        lines.append("" if line == "." else line)
    text = "\n".join(lines).strip() + "\n"
    # The packaged text lost its dashes to a broken encoding.
    text = re.sub(r"substituting \S in part or in whole \S", "substituting -- in part or in whole --",
                  text)
    header = ("%s, the font embedded in the PDF reports of KV Morvane, is a Modified Version of\n"
              "Liberation Sans Regular 2.1.5 (a subset of its glyphs with a one-byte character\n"
              "map), made by scripts/make_pdf_font.py. It is distributed under the licence below.\n\n"
              % FAMILY)
    with open(os.path.join(OUT_DIR, "OFL.txt"), "w") as out:
        out.write(header + text)


def main():
    codes = code_table()
    font, glyph_of_code = build_font(codes)
    buffer = io.BytesIO()
    font.save(buffer)
    program = buffer.getvalue()
    compressed = zlib.compress(program, 9)
    write_cpp(program, compressed, widths(font, glyph_of_code), codes)
    write_licence()
    print("%s: %d glyphs, %d bytes, %d compressed" % (
        FAMILY, font["maxp"].numGlyphs, len(program), len(compressed)))


if __name__ == "__main__":
    main()
