/*
 * Checks the compressed font program and the arrays that EmbeddedFont keeps beside it against each
 * other. Each test inflates the program with zlib and parses it with a small big-endian TrueType
 * reader. The reader's only state is the font bytes and a map from table tag to (offset, length),
 * filled once in its constructor. Every accessor finds its table through that map. The tests then
 * compare the one-byte character map, glyph outlines and advances, the widths and codes arrays,
 * and the name records with what the PDF side expects.
 */
#include <QtTest>

#include <QTextCodec>
#include <set>
#include <zlib.h>

#include "pdf/EmbeddedFont.h"

using DynamicPdf::EmbeddedFont;

namespace {

// Just enough of a TrueType reader to check the embedded font against its tables.
class TrueTypeReader
{
public:
    explicit TrueTypeReader(QByteArray font)
        : m_font(std::move(font))
    {
        // The table count is at byte 4 of the font header, and the 16-byte table records start at
        // byte 12 as tag, checksum, offset and length; the third record, for example, sits at 44,
        // with its offset at 52 and its length at 56.
        const int tableCount = u16(4);
        for (int i = 0; i < tableCount; ++i) {
            const int record = 12 + 16 * i;
            m_tables.insert(this->m_font.mid(record, 4), {int(u32(record + 8)), int(u32(record + 12))});
        }
    }

    bool has(const char* tag) const { return m_tables.contains(tag); }
    // unitsPerEm is the 16-bit field at byte 18 of the head table.
    int unitsPerEm() const { return u16(table("head") + 18); }
    // The glyph count is the 16-bit field at byte 4 of maxp.
    int glyphCount() const { return u16(table("maxp") + 4); }

    int advance(int glyph) const
    {
        // Only the first numberOfHMetrics glyphs (hhea byte 34) have their own 4-byte hmtx entry;
        // later glyphs reuse the last advance, hence qMin. With 100 metrics, glyph 150 reads entry
        // 99 at hmtx byte 396.
        const int metrics = u16(table("hhea") + 34);
        return u16(table("hmtx") + 4 * qMin(glyph, metrics - 1));
    }

    bool hasOutline(int glyph) const
    {
        // indexToLocFormat at head byte 50 picks 32-bit loca offsets when it is 1; otherwise the
        // offsets are 16-bit values stored halved, so they are doubled.
        const bool longOffsets = u16(table("head") + 50) == 1;
        const int loca = table("loca");
        const auto at = [&](int g) { return longOffsets ? u32(loca + 4 * g) : 2u * u16(loca + 2 * g); };
        // A glyph has an outline only when its loca span is non-empty: short entries 10 and 10
        // give 20 and 20, so there is no outline.
        return at(glyph + 1) > at(glyph);
    }

    // The character maps as (platform, encoding, format).
    QList<std::tuple<int, int, int>> characterMaps() const
    {
        const int cmap = table("cmap");
        QList<std::tuple<int, int, int>> maps;
        for (int i = 0; i < u16(cmap + 2); ++i) {
            const int record = cmap + 4 + 8 * i;
            // Subtable offsets are relative to the start of cmap, and a subtable's first 16 bits
            // are its format.
            maps << std::make_tuple(u16(record), u16(record + 2), u16(cmap + int(u32(record + 4))));
        }
        return maps;
    }

    // Glyphs of the first map, which must be format 6; empty when it does not cover 0..255.
    QVector<int> oneByteGlyphs() const
    {
        const int cmap = table("cmap");
        // The first encoding record's offset is at cmap byte 8. In a format 6 subtable, firstCode
        // is at byte 6, entryCount at byte 8 and the glyph ids start at byte 10, so only firstCode
        // 0 with 256 entries yields a full table.
        const int subtable = cmap + int(u32(cmap + 8));
        if (u16(subtable) != 6 || u16(subtable + 6) != 0 || u16(subtable + 8) != 256)
            return {};
        QVector<int> glyphs;
        for (int code = 0; code < 256; ++code)
            glyphs << u16(subtable + 10 + 2 * code);
        return glyphs;
    }

    // Every name of the given id, in Windows (UTF-16) or Macintosh Roman encoding.
    QStringList names(int nameId) const
    {
        const int name = table("name");
        // String offsets in name records are relative to the storage area, whose offset is at name
        // byte 4. Each 12-byte record holds the platform at 0, the name id at 6, the length at 8
        // and the offset at 10.
        const int strings = name + u16(name + 4);
        QStringList found;
        for (int i = 0; i < u16(name + 2); ++i) {
            const int record = name + 6 + 12 * i;
            if (u16(record + 6) != nameId)
                continue;
            const QByteArray bytes = m_font.mid(strings + u16(record + 10), u16(record + 8));
            // Platform 3 strings are big-endian UTF-16, built two bytes at a time, and an odd
            // trailing byte is dropped; every other platform is decoded as Apple Roman.
            if (u16(record) == 3) {
                QString text;
                for (int at = 0; at + 1 < bytes.size(); at += 2)
                    text += QChar(quint8(bytes[at]) << 8 | quint8(bytes[at + 1]));
                found << text;
            } else {
                found << QTextCodec::codecForName("Apple Roman")->toUnicode(bytes);
            }
        }
        return found;
    }

private:
    // An absent tag gives the default pair, so its offset is 0, the start of the font.
    int table(const char* tag) const { return m_tables.value(tag).first; }
    int u16(int at) const { return quint8(m_font[at]) << 8 | quint8(m_font[at + 1]); }
    quint32 u32(int at) const { return quint32(u16(at)) << 16 | quint32(u16(at + 2)); }

    QByteArray m_font;
    QMap<QByteArray, QPair<int, int>> m_tables;
};

// Inflates into a buffer of the declared uncompressed length. Any zlib error, or an inflated size
// different from that length, gives an empty array, which the first test checks for.
QByteArray uncompressedProgram()
{
    QByteArray program(EmbeddedFont::uncompressedProgramLength, '\0');
    uLongf length = uLongf(program.size());
    if (uncompress(reinterpret_cast<Bytef*>(program.data()), &length, EmbeddedFont::program,
                   uLong(EmbeddedFont::programLength))
            != Z_OK
        || length != uLongf(program.size()))
        return {};
    return program;
}

} // namespace

// To change the font, run scripts/make_pdf_font.py and commit what it writes in pdf/font/.
class TestEmbeddedFont : public QObject
{
    Q_OBJECT

private slots:
    void programIsATrueTypeFont()
    {
        const QByteArray program = uncompressedProgram();
        QVERIFY(!program.isEmpty());
        // The first four bytes of the inflated program must be exactly the four bytes given.
        QCOMPARE(program.left(4), QByteArray("\x00\x01\x00\x00", 4));
        const TrueTypeReader font(program);
        // Each table the reader relies on must be present.
        for (const char* tag : {"head", "hhea", "maxp", "hmtx", "loca", "glyf", "cmap", "name"})
            QVERIFY2(font.has(tag), tag);
        // No hinting.
        for (const char* tag : {"fpgm", "prep", "cvt "})
            QVERIFY2(!font.has(tag), tag);
    }

    void onlyTheOneByteMap()
    {
        const TrueTypeReader font(uncompressedProgram());
        // Exactly one character map, platform 1 encoding 0 in format 6, which is the one
        // oneByteGlyphs reads.
        QCOMPARE(font.characterMaps(), (QList<std::tuple<int, int, int>>{{1, 0, 6}}));
    }

    void everyCodeHasItsGlyph()
    {
        const TrueTypeReader font(uncompressedProgram());
        const QVector<int> glyphs = font.oneByteGlyphs();
        // oneByteGlyphs returns 256 entries only when the format 6 map covers codes 0 to 255, and
        // is empty otherwise.
        QCOMPARE(glyphs.size(), 256);

        // 0x00 and 0x09 show the empty glyph: no outline, no advance.
        const int empty = glyphs[0x00];
        // Glyph 0 is the missing-glyph box, so the empty glyph must be a different one.
        QVERIFY(empty != 0);
        QCOMPARE(glyphs[0x09], empty);
        QVERIFY(!font.hasOutline(empty));
        QCOMPARE(font.advance(empty), 0);

        // Every other code has a glyph of its own (none is the missing-glyph box), drawn with
        // an outline except for the space.
        std::set<int> seen;
        for (int code = 1; code < 256; ++code) {
            if (code == 0x09)
                continue;
            const QByteArray where = "code " + QByteArray::number(code, 16);
            QVERIFY2(glyphs[code] > 0 && glyphs[code] < font.glyphCount(), where.constData());
            // insert reports false for a glyph already seen, so no two codes may share a glyph.
            QVERIFY2(seen.insert(glyphs[code]).second, where.constData());
            // Only code 0x20 may lack an outline.
            QVERIFY2(font.hasOutline(glyphs[code]) == (code != 0x20), where.constData());
        }
    }

    void widthsAreTheFontAdvances()
    {
        const TrueTypeReader font(uncompressedProgram());
        const QVector<int> glyphs = font.oneByteGlyphs();
        QCOMPARE(glyphs.size(), 256);
        for (int code = 0; code < 256; ++code)
            QCOMPARE(int(EmbeddedFont::widths[code]), font.advance(glyphs[code]) * 1000 / font.unitsPerEm());
        QCOMPARE(EmbeddedFont::widths[0x20], quint16(277));
        QCOMPARE(EmbeddedFont::widths[0x41], quint16(666));
        // 0xC0 is the Windows-1251 capital Cyrillic A, which has the same width as Latin A at
        // 0x41.
        QCOMPARE(EmbeddedFont::widths[0xC0], quint16(666));
        QCOMPARE(EmbeddedFont::widths[0x09], quint16(0));
    }

    void codeTableIsWindows1251WithDrawingCharacters()
    {
        QTextCodec* windows1251 = QTextCodec::codecForName("Windows-1251");
        // Inclusive code ranges whose entry in codes must equal the Windows-1251 character,
        // decoded one byte at a time through the Qt codec.
        const QList<QPair<int, int>> sameAsWindows1251
            = {{0x00, 0x00}, {0x09, 0x09}, {0x20, 0x7E}, {0x84, 0x85}, {0x88, 0x88}, {0xA4, 0xA4}, {0xA6, 0xA9},
               {0xAB, 0xAC}, {0xAE, 0xAE}, {0xB0, 0xB1}, {0xB5, 0xB9}, {0xBB, 0xBB}, {0xC0, 0xFF}};
        for (const auto& range : sameAsWindows1251) {
            for (int code = range.first; code <= range.second; ++code) {
                const QString character = windows1251->toUnicode(QByteArray(1, char(code)));
                QCOMPARE(EmbeddedFont::codes[code], character.at(0).unicode());
            }
        }
        // Sample codes that differ from Windows-1251, each paired with its expected Unicode value;
        // codes listed in neither table are not checked.
        const QList<QPair<int, int>> others
            = {{0x01, 0x2500}, {0x08, 0x2524}, {0x0A, 0x2584}, {0x1F, 0x2590}, {0x7F, 0x2552}, {0x83, 0x2558},
               {0x86, 0x2559}, {0x87, 0x255B}, {0x89, 0x255C}, {0x93, 0x256B}, {0x94, 0x2206}, {0xA0, 0x2302},
               {0xA1, 0x00A1}, {0xA5, 0x00A5}, {0xAA, 0x00AA}, {0xAD, 0x221A}, {0xAF, 0x00AF}, {0xB4, 0x00B4},
               {0xBA, 0x00BA}, {0xBE, 0x00BE}, {0xBF, 0x00B9}};
        for (const auto& other : others)
            QCOMPARE(int(EmbeddedFont::codes[other.first]), other.second);
    }

    void fontHasANameOfItsOwnAndKeepsTheCopyright()
    {
        const TrueTypeReader font(uncompressedProgram());
        QVERIFY(font.names(0).join(' ').contains(QStringLiteral("Red Hat")));
        // The first name id 6 record must equal EmbeddedFont::name, read as Latin-1.
        QCOMPARE(font.names(6).value(0), QString::fromLatin1(EmbeddedFont::name));
        // Ids 1, 3, 4 and 6 must each have at least one record, and none of their records may
        // contain either of the two excluded words.
        for (int nameId : {1, 3, 4, 6}) {
            QVERIFY(!font.names(nameId).isEmpty());
            for (const QString& name : font.names(nameId)) {
                QVERIFY2(!name.contains(QStringLiteral("Liberation")), qPrintable(name));
                QVERIFY2(!name.contains(QStringLiteral("Arimo")), qPrintable(name));
            }
        }
    }
};

// A QCoreApplication is enough, since nothing here draws.
QTEST_GUILESS_MAIN(TestEmbeddedFont)
#include "tst_EmbeddedFont.moc"
