#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <charconv>
#include <cstring>
#include <memory>
#include <vector>

#include "format/VTDec.h"
#include "format/WOBufStreamDelimeter.h"

class WOStream;

namespace DynamicPdf {

class Deflater;

/// A forward-only PDF 1.4 writer. A subclass draws its pages in `buildPages`; each page's
/// drawing operators are compressed into content streams as the buffer fills, so the document
/// is never held in memory. Coordinates are whole units with the origin at the top-left corner
/// of the page and y growing downward; the drawing's y is written negated. A unit is a tenth of
/// a point: each page's content opens with the one operator that maps its units to the page.
class Document
{
public:
    static constexpr int unitsPerPoint = 10;

    /// The document information dictionary; empty fields are left out.
    struct Info
    {
        QString title;
        QString producer;
        QDateTime created;
    };

    /// A colour component in per cent, written as a fraction: 50 gives 0.50.
    class VTColor : public VTDec
    {
    public:
        VTColor()
            : VTDec(2, MinusSign, 1)
        { }
    };

    /// An embedded TrueType font with a one-byte encoding.
    struct Font
    {
        quint32 fontObject;
        QByteArray name;
        quint32 descriptorObject;
        quint32 toUnicodeObject;
        const quint16* codes;
        quint32 fileObject;
        const unsigned char* program;
        int programLength;
        int uncompressedProgramLength;
        const quint16* widths;
        int entryCount;
        int resourceIndex;
    };

    /// A document with the embedded font (pdf/EmbeddedFont.h) as its first and current font.
    Document();
    virtual ~Document();
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    /// Adds a font; the program is zlib-compressed, the tables have `entryCount` entries, and all
    /// must outlive the document. Refused (none) once a page has been finished.
    Font* addFont(const QByteArray& name, const unsigned char* program, int programLength,
                  int uncompressedProgramLength, const quint16* widths, const quint16* codes, int entryCount);

    /// Writes the whole document to `output`, with content streams of about `bufferSize` bytes
    /// before compression. False when a load of drawing operators could not be compressed and
    /// was left out; write errors of the output are left to its owner.
    bool write(WOStream& output, int bufferSize);

    /// The information written with the document; none by default.
    void setInfo(const Info& info) { m_info = info; }

    /// A page of `width` × `height` units (5940 × 8410 is A4).
    void newPage(int width, int height);
    void endPage();

    /// Text whose first line has its top-left corner at (x, y), in the current font and state.
    void beginText(int x, int y);
    /// One-byte text up to its first zero byte; a line feed starts a new line. Returns the lines
    /// written: none for empty text, else one more than the line feeds before the zero byte.
    int showText(const QByteArray& text) { return showText(text.constData(), text.size()); }
    /// The same for `length` bytes at `text`, so callers can write text they format on the stack.
    int showText(const char* text, int length);
    void endText();
    /// A whole text object: beginText, showText and endText in one call, which writes a short
    /// line of ordinary bytes (nearly every table cell) to the buffer in one piece.
    int textObject(int x, int y, const char* text, int length);

    /// A straight line from (x1, y1) to (x2, y2), stroked, in one piece: tables draw one a row.
    void strokeLine(int x1, int y1, int x2, int y2);

    /// Width of one line of one-byte text in the current font and size (0 without a font).
    int textWidth(const QByteArray& text) const;

    /// Appends drawing operators to the current page as they stand.
    Document& operator<<(const char* text)
    {
        m_buffer->put(text, std::strlen(text));
        return *this;
    }
    Document& operator<<(const QByteArray& text)
    {
        m_buffer->put(text.constData(), size_t(text.size()));
        return *this;
    }
    Document& operator<<(char byte)
    {
        m_buffer->put(byte);
        return *this;
    }
    Document& operator<<(qint64 number) { return putNumber(number); }
    Document& operator<<(int number) { return putNumber(number); }

    Font* font() const { return m_currentFont; }
    void setFont(Font* font)
    {
        m_currentFont = font;
        m_textOpening.clear();
    }
    int fontSize() const { return m_currentFontSize; }
    /// Also the distance between lines of text.
    void setFontSize(int size)
    {
        m_currentFontSize = size;
        m_textOpening.clear();
    }
    int padding() const { return m_cellPadding; }
    /// The space between a table cell's rules and its text.
    void setPadding(int padding) { m_cellPadding = padding; }
    bool isBold() const { return m_bold; }
    void setBold(bool on)
    {
        m_bold = on;
        m_textOpening.clear();
    }
    int rotation() const { return m_textRotation; }
    /// Quarter turns of text, taken modulo 4.
    void setRotation(int quarterTurns)
    {
        m_textRotation = (quarterTurns % 4 + 4) % 4;
        m_textOpening.clear();
    }
    int pageWidth() const { return m_width; }
    int pageHeight() const { return m_height; }

protected:
    /// Draws every page.
    virtual void buildPages() = 0;

private:
    // Ints are written as ints: the wider conversion is slower on every table cell.
    template <typename Number>
    Document& putNumber(Number number)
    {
        char digits[24];
        const char* const end = std::to_chars(digits, digits + sizeof digits, number).ptr;
        m_buffer->put(digits, size_t(end - digits));
        return *this;
    }

    static constexpr quint32 catalogObject = 1;
    static constexpr quint32 resourcesObject = 2;
    static constexpr quint32 pageTreeObject = 3;
    static constexpr quint32 firstContentStream = 100000;

    void flushLoad(const char* bytes, int length);
    /// Writes what opens a text object at (x, y) into `out`, which holds `maxOpening` bytes;
    /// returns the end of what it wrote.
    char* writeOpening(char* out, int x, int y);
    static constexpr int maxOpening = 160;
    /// What closes a text object.
    const char* closing() const { return m_bold ? "100 Tz 0 Tc 0 Tr\nET\n" : "ET\n"; }
    void beginObject(quint32 number);
    void writeResources();
    void writeFontObjects(const Font& font);
    void writeToUnicode(const Font& font);
    void writePageTree();
    /// The information dictionary's object number, 0 when it has nothing to say.
    quint32 writeInfo();
    void writeCrossReference(quint32 infoObject);
    qint64 position() const;

    quint32 m_nextObject = 4;
    quint32 m_firstPageObject = 0;
    int m_pageCount = 0;
    bool m_inPage = false;
    quint32 m_firstContentOfPage = firstContentStream;
    quint32 m_nextContentStream = firstContentStream;
    std::unique_ptr<WOBufStreamDelimeter> m_buffer;
    WOStream* m_output = nullptr;
    Font* m_currentFont = nullptr;
    int m_currentFontSize = 100;
    // What opens every text object up to its position (font selection, bold, rotation), made
    // again after the state it depends on has been set: a report opens one for each table cell.
    QByteArray m_textOpening;
    int m_cellPadding = 30;
    bool m_bold = false;
    int m_textRotation = 0;
    std::vector<std::unique_ptr<Font>> m_fonts;
    int m_width = 0;
    int m_height = 0;
    Info m_info;

    // Byte offsets of the objects, indexed by number, and of the content streams in order.
    std::vector<qint64> m_objectOffsets;
    std::vector<qint64> m_contentOffsets;
    std::unique_ptr<Deflater> m_deflater;
    bool m_loadLost = false;
};

} // namespace DynamicPdf
