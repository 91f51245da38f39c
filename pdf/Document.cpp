/*
 * Writes a PDF in one pass. The output is gathered in m_buffer, whose flushes reach flushLoad:
 * outside a page they go to the output unchanged, and inside a page each flush becomes a
 * compressed content stream object of its own. write emits the catalog, calls buildPages, closes
 * the last page, then writes the resources, the fonts, the page tree, the optional info and the
 * cross-reference table. beginObject takes each object's offset from position(). Fonts must be
 * added before any page, and each font holds four object numbers.
 */
#include "pdf/Document.h"

#include <QtDebug>
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "format/WOStream.h"
#include "pdf/Deflater.h"
#include "pdf/EmbeddedFont.h"

namespace DynamicPdf {

namespace {

// The linear part of the text matrix for each quarter turn that m_textRotation selects;
// writeOpening appends the translation. Index 3 reads upward, as the chart's captions do.
const char* const rotationPrefixes[4] = {"1 0 0 1 ", "0 -1 1 0 ", "-1 0 0 -1 ", "0 1 -1 0 "};

// Bytes that a text string cannot hold as they are, the line breaks and the zero byte that ends
// the text.
constexpr std::array<bool, 256> special = [] {
    std::array<bool, 256> table{};
    for (const unsigned char byte : {'\0', '\r', '\n', '\\', '\t', '\b', '(', ')'})
        table[byte] = true;
    return table;
}();

// Generation 0 is the only generation that beginObject and flushLoad write.
QByteArray reference(quint32 object)
{
    return QByteArray::number(object) + " 0 R";
}

// A page's size in points: whole, or with the one fraction digit a tenth needs.
QByteArray points(int units)
{
    // With ten units to the point, 5955 units give "595.5" and 5950 give "595".
    const QByteArray whole = QByteArray::number(units / Document::unitsPerPoint);
    const int tenths = units % Document::unitsPerPoint;
    return tenths == 0 ? whole : whole + '.' + QByteArray::number(tenths);
}

// A text string: printable ASCII as it is, anything else as UTF-16 with its byte-order mark.
QByteArray textString(const QString& text)
{
    // Control characters also count as non-ASCII here, so they end up in the hex form.
    const bool ascii = std::all_of(text.begin(), text.end(), [](QChar c) { return c >= ' ' && c <= '~'; });
    if (!ascii) {
        // For example "é" becomes <FEFF00E9>: four upper-case hex digits per UTF-16 unit.
        QByteArray hex = "<FEFF";
        for (const QChar c : text)
            hex += QByteArray::number(c.unicode(), 16).toUpper().rightJustified(4, '0');
        return hex + '>';
    }
    QByteArray literal = "(";
    for (const QChar c : text) {
        // Parentheses and backslash are the only characters that need escaping inside a literal
        // string.
        if (c == '(' || c == ')' || c == '\\')
            literal += '\\';
        literal += char(c.unicode());
    }
    return literal + ')';
}

// D:YYYYMMDDHHmmSS with the offset from UTC in force at that moment.
QByteArray pdfDate(const QDateTime& moment)
{
    // The offset is taken in minutes: +180 gives "+03'00'", and -330 gives "-05'30'".
    const int offset = moment.offsetFromUtc() / 60;
    char zone[16];
    std::snprintf(zone, sizeof zone, "%c%02d'%02d'", offset < 0 ? '-' : '+', std::abs(offset) / 60,
                  std::abs(offset) % 60);
    return "D:" + moment.toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() + QByteArray(zone);
}

} // namespace

Document::Document()
{
    // The embedded font is registered and made current, so it takes the first four font object
    // numbers.
    setFont(addFont(EmbeddedFont::name, EmbeddedFont::program, EmbeddedFont::programLength,
                    EmbeddedFont::uncompressedProgramLength, EmbeddedFont::widths, EmbeddedFont::codes, 256));
}

Document::~Document() = default;

Document::Font* Document::addFont(const QByteArray& name, const unsigned char* program, int programLength,
                                  int uncompressedProgramLength, const quint16* widths, const quint16* codes,
                                  int entryCount)
{
    // m_pageCount keeps its value after a write, so fonts are refused once any page exists and the
    // caller gets nullptr.
    if (m_pageCount > 0)
        return nullptr;
    auto font = std::make_unique<Font>();
    font->fontObject = m_nextObject++;
    font->name = "BAAAAA+" + name + "MT";
    font->descriptorObject = m_nextObject++;
    font->toUnicodeObject = m_nextObject++;
    font->codes = codes;
    font->fileObject = m_nextObject++;
    font->program = program;
    font->programLength = programLength;
    font->uncompressedProgramLength = uncompressedProgramLength;
    font->widths = widths;
    font->entryCount = entryCount;
    // The font's index in m_fonts, which writeResources and writeOpening both spell as /F<index>.
    font->resourceIndex = int(m_fonts.size());
    m_fonts.push_back(std::move(font));
    return m_fonts.back().get();
}

bool Document::write(WOStream& stream, int bufferSize)
{
    // Fonts keep their numbers; pages and content streams are numbered afresh on every write.
    m_nextObject = 4 + 4 * quint32(m_fonts.size());
    m_pageCount = 0;
    m_inPage = false;
    m_nextContentStream = firstContentStream;
    // Entries for the fixed numbers start at zero; beginObject grows the table for later ones.
    m_objectOffsets.assign(m_nextObject, 0);
    m_contentOffsets.clear();
    // Cleared so that the return value reflects only this write.
    m_loadLost = false;
    m_output = &stream;
    const int capacity = bufferSize + 100;
    m_deflater = std::make_unique<Deflater>();
    m_buffer = std::make_unique<WOBufStreamDelimeter>(
        capacity, bufferSize, '\n', [this](const char* bytes, int length) { flushLoad(bytes, length); });

    *this << "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    // m_inPage is false here, so the catalog reaches the output uncompressed.
    beginObject(catalogObject);
    *this << "<<\n/Type /Catalog\n/Pages " << reference(pageTreeObject) << "\n/Lang(ru-RU)\n>>\nendobj\n\n";

    buildPages();
    // Closes the page left open after buildPages; it does nothing if no page is open.
    endPage();

    writeResources();
    for (const auto& font : m_fonts)
        writeFontObjects(*font);
    // Written after the pages, because it needs m_pageCount and m_firstPageObject.
    writePageTree();
    // The info object comes first so that its number, or 0, can go into the trailer.
    writeCrossReference(writeInfo());

    // The final flush happens with m_inPage false, so the trailer is written plain; clearing
    // m_output leaves no pointer to the caller's stream.
    m_buffer->flush();
    m_buffer.reset();
    m_output = nullptr;
    m_deflater.reset();
    return !m_loadLost;
}

void Document::flushLoad(const char* bytes, int length)
{
    if (!m_inPage) {
        m_output->write(bytes, length);
        return;
    }
    // Only page content is compressed, one stream per load.
    const int compressedLength = m_deflater->compress(bytes, length);
    if (compressedLength < 0) {
        qWarning("Warning: DynamicPdf::Document::write: compress() failed!");
        // The load is dropped without taking a stream number, so the page's /Contents leaves it
        // out and write returns false.
        m_loadLost = true;
        return;
    }
    // The buffer is being emptied: the object starts where the output stands.
    m_contentOffsets.push_back(m_output->size());
    // Three numbers of at most 12 characters plus 56 literal bytes fit in 96.
    char header[96];
    char* out = header;
    // sizeof minus one drops the terminating zero, which works for string literals only, not for
    // pointers.
    const auto put = [&out](const auto& literal) {
        std::memcpy(out, literal, sizeof literal - 1);
        out += sizeof literal - 1;
    };
    out = std::to_chars(out, out + 12, m_nextContentStream).ptr;
    put(" 0 obj\n<</Length ");
    out = std::to_chars(out, out + 12, compressedLength).ptr;
    put("/Filter/FlateDecode/Length1 ");
    out = std::to_chars(out, out + 12, length).ptr;
    put(">> \nstream\n");
    m_output->write(header, out - header);
    // /Length is the compressed size and /Length1 the original one.
    m_output->write(reinterpret_cast<const char*>(m_deflater->data()), compressedLength);
    static const char trailer[] = "\nendstream\nendobj\n\n";
    m_output->write(trailer, sizeof trailer - 1);
    ++m_nextContentStream;
}

qint64 Document::position() const
{
    // The absolute file offset of the next byte: what has been written out plus what still waits
    // in the buffer.
    return m_output->size() + m_buffer->size();
}

void Document::beginObject(quint32 number)
{
    // Grows for numbers beyond those that write reserves, such as pages and info.
    if (m_objectOffsets.size() <= number)
        m_objectOffsets.resize(number + 1, 0);
    m_objectOffsets[number] = position();
    *this << qint64(number) << " 0 obj\n";
}

void Document::newPage(int pageWidth, int pageHeight)
{
    // Any open page is closed first, so newPage also moves from one page to the next.
    endPage();
    m_width = pageWidth;
    m_height = pageHeight;
    // The buffer is flushed before m_inPage is set, so pending object text goes out plain rather
    // than into this page's first stream.
    m_buffer->flush();
    m_inPage = true;
    // Every stream from this number up to m_nextContentStream belongs to the page.
    m_firstContentOfPage = m_nextContentStream;
    // Units to points, the negated y moved up by the page's height.
    *this << "0.1 0 0 0.1 0 " << points(m_height) << " cm\n";
}

void Document::endPage()
{
    if (!m_inPage)
        return;
    // Flushing while m_inPage is still true turns the page's last drawing into a content stream
    // before the page dictionary is written plain.
    m_buffer->flush();
    m_inPage = false;
    // Pages take their numbers from the main sequence; writePageTree assumes they are consecutive,
    // which holds only while nothing else takes a number between pages.
    const quint32 page = m_nextObject++;
    if (m_pageCount == 0)
        m_firstPageObject = page;
    ++m_pageCount;
    beginObject(page);
    *this << "<<\n/Type /Page\n/Parent " << reference(pageTreeObject) << "\n/MediaBox [0 0 " << points(m_width) << ' '
          << points(m_height) << "]\n/Resources " << reference(resourcesObject) << "\n/Contents [";
    for (quint32 stream = m_firstContentOfPage; stream < m_nextContentStream; ++stream)
        *this << reference(stream) << ' ';
    *this << "]\n>>\nendobj\n\n";
}

char* Document::writeOpening(char* out, int x, int y)
{
    // The opening is rebuilt only when it is empty, so any change of font, size, boldness or
    // rotation must clear it to reach the page.
    if (m_textOpening.isEmpty()) {
        m_textOpening = "BT\n";
        if (m_currentFont)
            m_textOpening += "/F" + QByteArray::number(m_currentFont->resourceIndex) + ' '
                + QByteArray::number(m_currentFontSize) + " Tf\n" + QByteArray::number(m_currentFontSize) + " TL\n";
        // Bold is imitated with horizontal scaling, extra character spacing, and fill-then-stroke
        // rendering with a 3-unit outline.
        if (m_bold)
            m_textOpening += "110 Tz 4 Tc 2 Tr 3 w\n";
        m_textOpening += rotationPrefixes[m_textRotation];
    }
    // The opening holds three numbers of at most 11 characters (under 80 bytes), the position two
    // (under 40).
    std::memcpy(out, m_textOpening.constData(), size_t(m_textOpening.size()));
    out += m_textOpening.size();
    // y names the top of the line: with size 70 and y 100 the baseline goes to -170, below the top
    // edge in the flipped units.
    out = std::to_chars(out, out + 20, x).ptr;
    *out++ = ' ';
    out = std::to_chars(out, out + 21, -(qint64(m_currentFontSize) + y)).ptr;
    std::memcpy(out, " Tm\n", 4);
    return out + 4;
}

void Document::beginText(int x, int y)
{
    // maxOpening covers the longest opening that writeOpening can produce.
    char opening[maxOpening];
    m_buffer->put(opening, size_t(writeOpening(opening, x, y) - opening));
}

int Document::textObject(int x, int y, const char* text, int length)
{
    constexpr int maxInline = 96;
    length = qMax(length, 0);
    // Long texts, or texts with bytes that need escaping or breaking, go through showText; the
    // rest is written in one piece.
    if (length > maxInline || std::any_of(text, text + length, [](char byte) { return special[quint8(byte)]; })) {
        beginText(x, y);
        const int lines = showText(text, length);
        endText();
        return lines;
    }
    char piece[maxOpening + maxInline + 32];
    char* out = writeOpening(piece, x, y);
    if (length > 0) {
        *out++ = '(';
        std::memcpy(out, text, size_t(length));
        out += length;
        std::memcpy(out, ") Tj\n", 5);
        out += 5;
    }
    // The closing goes into the same piece, so the whole text object reaches the buffer in one
    // put.
    const char* const end = closing();
    const size_t endLength = std::strlen(end);
    std::memcpy(out, end, endLength);
    m_buffer->put(piece, size_t(out + endLength - piece));
    // The number of lines shown: 0 for empty text.
    return length > 0 ? 1 : 0;
}

int Document::showText(const char* text, int length)
{
    if (length <= 0)
        return 0;
    const char* p = text;
    const char* const end = text + length;
    bool open = false;
    // Each newline adds a line, so "a\nb" gives "(a) Tj T*" and "(b) Tj" and returns 2.
    int lines = 1;
    while (p < end) {
        // Ordinary bytes go to the buffer a run at a time.
        const char* const run = p;
        // Ordinary bytes are copied as whole runs; the string is opened only when some byte will
        // go into it.
        while (p < end && !special[quint8(*p)])
            ++p;
        if (p > run) {
            if (!open) {
                m_buffer->put('(');
                open = true;
            }
            m_buffer->put(run, size_t(p - run));
        }
        // A zero byte ends the text even before length is reached.
        if (p == end || *p == '\0')
            break;
        const char byte = *p++;
        // Carriage returns are dropped, so CRLF makes a single break.
        if (byte == '\r')
            continue;
        if (byte == '\n') {
            *this << (open ? ") Tj T*\n" : "() Tj T*\n");
            open = false;
            ++lines;
            continue;
        }
        if (!open) {
            m_buffer->put('(');
            open = true;
        }
        // After the earlier checks only these five special bytes remain, so the default case is
        // ')'.
        switch (byte) {
        case '\\':
            *this << "\\\\";
            break;
        case '\t':
            *this << "\\t";
            break;
        case '\b':
            *this << "\\b";
            break;
        case '(':
            *this << "\\(";
            break;
        default:
            *this << "\\)";
            break;
        }
    }
    if (open)
        *this << ") Tj\n";
    return lines;
}

void Document::endText()
{
    *this << closing();
}

void Document::strokeLine(int x1, int y1, int x2, int y2)
{
    // Four numbers of at most 12 characters and the operators.
    char line[64];
    char* out = line;
    const auto put = [&out](qint64 number, const char* after, size_t afterLength) {
        out = std::to_chars(out, out + 12, number).ptr;
        std::memcpy(out, after, afterLength);
        out += afterLength;
    };
    put(x1, " ", 1);
    // y is negated, as in writeOpening, because page units grow downward.
    put(-qint64(y1), " m ", 3);
    put(x2, " ", 1);
    put(-qint64(y2), " l S\n", 5);
    m_buffer->put(line, size_t(out - line));
}

int Document::textWidth(const QByteArray& text) const
{
    if (!m_currentFont)
        return 0;
    qint64 thousandths = 0;
    for (const char byte : text) {
        const int code = quint8(byte);
        // Codes beyond the width table add nothing.
        if (code < m_currentFont->entryCount)
            thousandths += m_currentFont->widths[code];
    }
    // Widths are thousandths of the font size: two glyphs of 500 at size 70 give 70.
    return int(thousandths * m_currentFontSize / 1000);
}

void Document::writeResources()
{
    beginObject(resourcesObject);
    *this << "<<\n/ProcSet [/PDF /Text]\n";
    if (!m_fonts.empty()) {
        *this << "/Font <<";
        for (const auto& font : m_fonts)
            *this << "/F" << font->resourceIndex << ' ' << reference(font->fontObject);
        *this << ">>\n";
    }
    *this << ">>\nendobj\n\n";
}

void Document::writeFontObjects(const Font& font)
{
    beginObject(font.fontObject);
    *this << "<<\n/Type /Font\n/Subtype /TrueType\n/BaseFont /" << font.name << "\n/FirstChar 0\n/LastChar "
          << font.entryCount - 1 << "\n/Widths [\n";
    // One width for each code from 0 to entryCount - 1, matching /FirstChar and /LastChar.
    for (int code = 0; code < font.entryCount; ++code)
        *this << int(font.widths[code]) << ' ';
    *this << "]\n/FontDescriptor " << reference(font.descriptorObject) << "\n/ToUnicode "
          << reference(font.toUnicodeObject) << "\n>>\nendobj\n\n";

    beginObject(font.descriptorObject);
    *this << "<<\n/Type /FontDescriptor\n/FontName /" << font.name
          << "\n/Flags 4\n/FontBBox[-664 -324 2000 1040]\n/ItalicAngle 0\n/Ascent 905\n"
             "/Descent -211\n/CapHeight 1039\n/StemV 80\n/FontFile2 "
          << reference(font.fileObject) << "\n>>\nendobj\n\n";

    beginObject(font.fileObject);
    *this << "<<\n/Length " << font.programLength << "/Filter/FlateDecode/Length1 " << font.uncompressedProgramLength
          << ">>\nstream\n";
    // The program is already compressed, and with m_inPage false flushLoad passes it through as it
    // is.
    m_buffer->write(reinterpret_cast<const char*>(font.program), font.programLength);
    *this << "\nendstream\nendobj\n";

    writeToUnicode(font);
}

void Document::writeToUnicode(const Font& font)
{
    // Mapping blocks hold at most 100 entries each.
    constexpr int entriesPerBlock = 100;
    // For 256 entries the code space runs from <00> to <FF>; with no entries both ends are <00>
    // and no block follows.
    QByteArray map = "/CIDInit/ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                     "/CIDSystemInfo<<\n/Registry (Adobe)\n/Ordering (UCS)\n/Supplement 0\n"
                     ">> def\n/CMapName/Adobe-Identity-UCS def\n/CMapType 2 def\n"
                     "1 begincodespacerange\n<00> <"
        + QByteArray::number(qMax(font.entryCount - 1, 0), 16).toUpper().rightJustified(2, '0')
        + ">\nendcodespacerange\n";
    // For 256 entries this gives three blocks of 100, 100 and 56 codes.
    for (int first = 0; first < font.entryCount; first += entriesPerBlock) {
        const int last = qMin(first + entriesPerBlock, font.entryCount);
        map += QByteArray::number(last - first) + " beginbfchar\n";
        for (int code = first; code < last; ++code) {
            char line[32];
            // Each code maps to the Unicode value that codes holds for it.
            std::snprintf(line, sizeof line, "<%02X> <%04X>\n", code, font.codes[code]);
            map += line;
        }
        map += "endbfchar\n";
    }
    map += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend";

    beginObject(font.toUnicodeObject);
    *this << "<</Length " << map.size() << ">>\nstream\n" << map << "\nendstream\nendobj\n\n";
}

void Document::writePageTree()
{
    beginObject(pageTreeObject);
    *this << "<<\n/Type /Pages\n/Kids [";
    // Page objects are listed as consecutive numbers from the first page object.
    for (int page = 0; page < m_pageCount; ++page)
        *this << reference(m_firstPageObject + quint32(page)) << ' ';
    *this << "]\n/Count " << m_pageCount << "\n>>\nendobj\n\n";
}

quint32 Document::writeInfo()
{
    // Returns 0 when there is nothing to record, and the trailer then omits /Info.
    if (m_info.title.isEmpty() && m_info.producer.isEmpty() && !m_info.created.isValid())
        return 0;
    const quint32 info = m_nextObject++;
    beginObject(info);
    *this << "<<\n";
    if (!m_info.title.isEmpty())
        *this << "/Title " << textString(m_info.title) << '\n';
    if (!m_info.producer.isEmpty())
        *this << "/Producer " << textString(m_info.producer) << '\n';
    if (m_info.created.isValid())
        *this << "/CreationDate (" << pdfDate(m_info.created) << ")\n";
    *this << ">>\nendobj\n\n";
    return info;
}

void Document::writeCrossReference(quint32 infoObject)
{
    const auto entry = [this](qint64 offset) {
        // The offset in ten digits at least, zero-padded.
        char digits[20];
        // An offset of 1234 becomes "0000001234 00000 n"; longer offsets keep all their digits.
        const int length = int(std::to_chars(digits, digits + sizeof digits, offset).ptr - digits);
        char line[40] = "0000000000";
        const int padding = qMax(10 - length, 0);
        std::memcpy(line + padding, digits, size_t(length));
        static const char rest[] = " 00000 n \n";
        std::memcpy(line + padding + length, rest, sizeof rest - 1);
        m_buffer->put(line, size_t(padding + length) + sizeof rest - 1);
    };
    // The table's own offset, needed for startxref.
    const qint64 start = position();
    *this << "xref\n0 " << qint64(m_nextObject) << "\n0000000000 65535 f \n";
    // Numbers that never went through beginObject keep offset 0.
    for (quint32 object = 1; object < m_nextObject; ++object)
        entry(m_objectOffsets[object]);
    // Content streams are numbered from their own base, in a subsection of their own.
    const quint32 streamCount = m_nextContentStream - firstContentStream;
    // Stream offsets are listed in the order flushLoad recorded them, which matches their numbers.
    if (streamCount > 0) {
        *this << qint64(firstContentStream) << ' ' << qint64(streamCount) << '\n';
        for (qint64 offset : m_contentOffsets)
            entry(offset);
    }
    *this << "trailer\n<<\n/Size " << qint64(streamCount > 0 ? m_nextContentStream : m_nextObject) << "\n/Root "
          << reference(catalogObject) << '\n';
    if (infoObject != 0)
        *this << "/Info " << reference(infoObject) << '\n';
    *this << ">>\nstartxref\n" << start << "\n%%EOF\n";
}

} // namespace DynamicPdf
