/*
 * Tests DynamicPdf::Document's writer through a TestDocument whose buildPages runs a lambda
 * supplied by each test. Each test writes with PdfCheck and compares exact bytes of the file, its
 * cross-reference objects or its decompressed content. Object numbers follow a fixed layout: 1 is
 * the catalog, 2 the resources, 3 the page tree and 4 to 7 the built-in font. Added fonts, then
 * pages, then the information dictionary follow, and content streams are numbered from 100000.
 * Several tests also run pdfinfo or pdftotext to check what real readers make of the file.
 */
#include <QtTest>

#include <functional>

#include "PdfCheck.h"
#include "format/Windows1251.h"
#include "pdf/Document.h"
#include "pdf/EmbeddedFont.h"
#include "pdf/Table.h"

using DynamicPdf::Document;

namespace {

// A document whose pages are drawn by the test.
class TestDocument : public Document
{
public:
    // With no draw function buildPages adds nothing, so the document has no pages.
    explicit TestDocument(std::function<void(TestDocument&)> draw = {})
        : m_draw(std::move(draw))
    { }

protected:
    void buildPages() override
    {
        if (m_draw)
            m_draw(*this);
    }

private:
    std::function<void(TestDocument&)> m_draw;
};

using PdfCheck::Written;

Written writeAndCheck(Document& document, const QString& path, int bufferSize = 10240)
{
    // Only writes; readability is checked separately through verifyReadable.
    return PdfCheck::write(document, path, bufferSize);
}

// The operator every page's content opens with, for a page `height` units high.
QByteArray scale(const char* heightInPoints)
{
    // Maps tenths of a point to points and moves the origin to the top of the page. For example, y
    // = −300 lands at 0.1 × −300 + 841 = 811 points, 30 points below the top of A4.
    return QByteArray("0.1 0 0 0.1 0 ") + heightInPoints + " cm\n";
}

// Turns UTF-8 source text into the single-byte Windows-1251 bytes that the text tests pass to
// showText.
QByteArray cp1251(const char* text)
{
    return toWindows1251(QString::fromUtf8(text));
}

} // namespace

class TestDocumentWriter : public QObject
{
    Q_OBJECT

private:
    // One directory serves every test of this object, and its files go when the object is
    // destroyed.
    QTemporaryDir m_dir;

    QString pathFor(const char* name) { return m_dir.filePath(QString::fromLatin1(name)); }

    // QVERIFY2 returns from this helper only, so a caller carries on with its later checks after a
    // failure here.
    void verifyReadable(const Written& written)
    {
        const QString problems = PdfCheck::problems(written);
        QVERIFY2(problems.isEmpty(), qPrintable(problems));
    }

private slots:
    void emptyDocumentHasEverythingButPages()
    {
        TestDocument document;
        const Written written = writeAndCheck(document, pathFor("empty.pdf"));
        verifyReadable(written);
        // The file opens with the header and its binary comment line, then object 1, the catalog
        // pointing at page tree 3.
        QVERIFY(written.pdf.startsWith("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n1 0 obj\n"
                                       "<<\n/Type /Catalog\n/Pages 3 0 R\n/Lang(ru-RU)\n>>\n"));
        QVERIFY(written.pdf.contains("2 0 obj\n<<\n/ProcSet [/PDF /Text]\n/Font <</F0 4 0 R>>\n"));
        QVERIFY(written.pdf.contains("3 0 obj\n<<\n/Type /Pages\n/Kids []\n/Count 0\n>>\n"));
        QVERIFY(written.pdf.contains("/BaseFont /BAAAAA+KVMorvaneSansMT\n"));
        QVERIFY(written.pdf.endsWith("%%EOF\n"));
        // Objects 1 to 7: catalog, resources, page tree and the font's four objects.
        QCOMPARE(written.objects.size(), 7);
        // The subsection "0 8" covers free object 0 plus objects 1 to 7, hence /Size 8 in the
        // trailer.
        QVERIFY(written.pdf.contains("xref\n0 8\n0000000000 65535 f \n"));
        QVERIFY(written.pdf.contains("trailer\n<<\n/Size 8\n/Root 1 0 R\n>>\nstartxref\n"));
    }

    void pageWithSeveralContentStreams()
    {
        QByteArray drawing;
        // 400 short drawing lines come to several thousand bytes, far above the 1000-byte buffer
        // passed below.
        for (int i = 0; i < 400; ++i)
            drawing += QByteArray::number(i) + " 0 m " + QByteArray::number(i) + " -100 l S\n";
        TestDocument document([&](TestDocument& d) {
            d.newPage(5940, 8410);
            d << drawing;
            d.newPage(5940, 8410);
            d << "0 0 m 10 -10 l S\n";
        });
        const Written written = writeAndCheck(document, pathFor("streams.pdf"), 1000);
        verifyReadable(written);
        // The decompressed streams joined together give back exactly what was drawn, so splitting
        // adds or loses no bytes.
        QCOMPARE(written.content, scale("841") + drawing + scale("841") + "0 0 m 10 -10 l S\n");

        // The first page lists its streams in order, the second page continues the numbering.
        const int streams = int((scale("841").size() + drawing.size()) / 1000) + 1;
        // The first page's bytes divided by 1000, plus one, give its stream count; at least three
        // shows the split really happened.
        QVERIFY(streams >= 3);
        QByteArray firstContents = "/Contents [";
        for (int i = 0; i < streams; ++i)
            firstContents += QByteArray::number(100000 + i) + " 0 R ";
        // The pages are objects 8 and 9, after the seven fixed objects.
        QVERIFY(written.pdf.contains("8 0 obj\n<<\n/Type /Page\n/Parent 3 0 R\n"
                                     "/MediaBox [0 0 594 841]\n/Resources 2 0 R\n"
                                     + firstContents + "]\n>>\n"));
        QVERIFY(written.pdf.contains("9 0 obj\n<<\n/Type /Page\n"));
        QVERIFY(written.pdf.contains("/Contents [" + QByteArray::number(100000 + streams) + " 0 R ]\n"));
        QVERIFY(written.pdf.contains("/Kids [8 0 R 9 0 R ]\n/Count 2\n"));
        // Each load ends at a line feed once past the threshold.
        for (const auto& object : written.objects) {
            if (object.first >= 100000)
                QVERIFY(PdfCheck::streamData(written.pdf, object.second).endsWith('\n'));
        }
        // /Size is one past the highest object number, the second page's single stream.
        QVERIFY(written.pdf.contains("trailer\n<<\n/Size " + QByteArray::number(100000 + streams + 1) + "\n"));
    }

    // A4 is 5940 × 8410 units; a tenth of a point stays in the media box and the scale.
    void pagesAreMeasuredInPoints_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<QByteArray>("mediaBox");
        QTest::addColumn<QByteArray>("opening");
        QTest::newRow("A4") << 5940 << 8410 << QByteArray("[0 0 594 841]") << scale("841");
        // 105 and 2005 tenths give 10.5 and 200.5 points, and the scale's translation is the
        // height in points.
        QTest::newRow("tenths") << 105 << 2005 << QByteArray("[0 0 10.5 200.5]") << scale("200.5");
    }

    void pagesAreMeasuredInPoints()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(QByteArray, mediaBox);
        QFETCH(QByteArray, opening);
        TestDocument document([&](TestDocument& d) { d.newPage(width, height); });
        const Written written = writeAndCheck(document, pathFor("blank.pdf"));
        verifyReadable(written);
        QVERIFY(written.pdf.contains("/MediaBox " + mediaBox + "\n/Resources 2 0 R\n/Contents [100000 0 R ]"));
        // Nothing else is drawn: the page's one stream holds the scale alone.
        QCOMPARE(written.content, opening);
    }

    void information_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QDateTime>("created");
        QTest::addColumn<QByteArray>("entries");
        // Parentheses and the backslash are escaped in the literal title, and a +3 h offset is
        // written as +03'00'.
        QTest::newRow("escaped title, offset east")
            << QStringLiteral("00CD(8)\\")
            << QDateTime(QDate(2021, 9, 1), QTime(8, 30, 15), Qt::OffsetFromUTC, 3 * 3600)
            << QByteArray("/Title (00CD\\(8\\)\\\\)\n/Producer (KV Morvane 1.14)\n"
                          "/CreationDate (D:20210901083015+03'00')\n");
        // A Cyrillic title is written as hex UTF-16 with a byte order mark, and an offset of −3 h
        // 30 min is written as -03'30'.
        QTest::newRow("Cyrillic title, offset west")
            << QStringLiteral("Склад")
            << QDateTime(QDate(2024, 3, 31), QTime(2, 5, 0), Qt::OffsetFromUTC, -(3 * 3600 + 1800))
            << QByteArray("/Title <FEFF0421043A043B04300434>\n/Producer (KV Morvane 1.14)\n"
                          "/CreationDate (D:20240331020500-03'30')\n");
        // Without a valid date no CreationDate entry is written, and the dictionary closes right
        // after Producer.
        QTest::newRow("no date") << QStringLiteral("T") << QDateTime()
                                 << QByteArray("/Title (T)\n/Producer (KV Morvane 1.14)\n>>");
    }

    void information()
    {
        QFETCH(QString, title);
        QFETCH(QDateTime, created);
        QFETCH(QByteArray, entries);
        TestDocument document([](TestDocument& d) { d.newPage(5940, 8410); });
        document.setInfo({title, QStringLiteral("KV Morvane 1.14"), created});
        const Written written = writeAndCheck(document, pathFor("info.pdf"));
        verifyReadable(written);
        // The information dictionary is object 9, after the single page 8, and the trailer's /Info
        // points to it.
        QVERIFY2(written.pdf.contains("9 0 obj\n<<\n" + entries), written.pdf.right(400).constData());
        QVERIFY(written.pdf.contains("/Root 1 0 R\n/Info 9 0 R\n>>\nstartxref\n"));
        const QString info = PdfCheck::documentInfo(written.path);
        // pdfinfo pads its field names to a fixed column, so the exact spacing is part of the
        // match.
        QVERIFY2(info.contains(QStringLiteral("Title:           ") + title + '\n'), qPrintable(info));
        QVERIFY2(info.contains(QStringLiteral("Producer:        KV Morvane 1.14\n")), qPrintable(info));
        QVERIFY2(info.contains(QStringLiteral("Page size:       594 x 841 pts (A4)")), qPrintable(info));
    }

    void textOperators_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("operators");
        QTest::addColumn<int>("lines");
        QTest::newRow("plain") << QByteArray("abc") << QByteArray("(abc) Tj\n") << 1;
        QTest::newRow("line feed") << QByteArray("ab\ncd") << QByteArray("(ab) Tj T*\n(cd) Tj\n") << 2;
        QTest::newRow("trailing line feed") << QByteArray("ab\n") << QByteArray("(ab) Tj T*\n") << 2;
        // An empty line still shows an empty string, so each line keeps its own T*.
        QTest::newRow("empty line") << QByteArray("a\n\nb") << QByteArray("(a) Tj T*\n() Tj T*\n(b) Tj\n") << 3;
        QTest::newRow("opening parenthesis") << QByteArray("(") << QByteArray("(\\() Tj\n") << 1;
        QTest::newRow("escapes") << QByteArray("a\\b\tc\bd)") << QByteArray("(a\\\\b\\tc\\bd\\)) Tj\n") << 1;
        // '\r' is dropped, and '\n' alone breaks the line.
        QTest::newRow("carriage return skipped") << QByteArray("a\r\nb") << QByteArray("(a) Tj T*\n(b) Tj\n") << 2;
        // Text ends at the first zero byte even though the size passed is larger.
        QTest::newRow("stops at zero byte") << QByteArray("ab\0c\nd", 6) << QByteArray("(ab) Tj\n") << 1;
        QTest::newRow("one-byte Cyrillic") << cp1251("Да") << cp1251("(Да) Tj\n") << 1;
        QTest::newRow("empty") << QByteArray() << QByteArray() << 0;
        // Long lines are written whole, not wrapped.
        QTest::newRow("long line") << QByteArray(300, 'a') << "(" + QByteArray(300, 'a') + ") Tj\n" << 1;
    }

    // A text object written in three calls or in one gives the same operators, plain or bold.
    void textOperators()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, operators);
        QFETCH(int, lines);
        // Both ways of writing, in both weights, must give the same bytes.
        for (const bool bold : {false, true}) {
            for (const bool whole : {false, true}) {
                // Starting at −1 means a build that never ran cannot pass the count check.
                int shown = -1;
                TestDocument document([&](TestDocument& d) {
                    d.newPage(5940, 8410);
                    d.setBold(bold);
                    if (whole) {
                        shown = d.textObject(300, 200, text.constData(), text.size());
                        return;
                    }
                    d.beginText(300, 200);
                    shown = d.showText(text);
                    d.endText();
                });
                const Written written = writeAndCheck(document, pathFor("text.pdf"));
                verifyReadable(written);
                // Position (300, 200) becomes "300 -300 Tm": y is the top plus the font size 100,
                // negated. Bold widens the glyphs, spaces them and strokes their outlines (2 Tr, 3
                // w). Afterwards it resets scaling, spacing and rendering mode but not the line
                // width.
                QCOMPARE(written.content,
                         scale("841") + "BT\n/F0 100 Tf\n100 TL\n" + (bold ? "110 Tz 4 Tc 2 Tr 3 w\n" : "")
                             + "1 0 0 1 300 -300 Tm\n" + operators + (bold ? "100 Tz 0 Tc 0 Tr\n" : "") + "ET\n");
                // The count is the number of lines shown: a trailing line feed starts a second,
                // empty line, and empty text gives 0.
                QCOMPARE(shown, lines);
            }
        }
    }

    void textStateOperators_data()
    {
        QTest::addColumn<int>("rotation");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<QByteArray>("operators");
        QTest::newRow("bold") << 0 << true
                              << QByteArray("BT\n/F0 70 Tf\n70 TL\n110 Tz 4 Tc 2 Tr 3 w\n"
                                            "1 0 0 1 10 -90 Tm\n(x) Tj\n100 Tz 0 Tc 0 Tr\nET\n");
        // Rotation 2 is a half turn; rotation is taken modulo 4, so 5 acts as 1 and −1 as 3.
        QTest::newRow("rotation 2") << 2 << false
                                    << QByteArray("BT\n/F0 70 Tf\n70 TL\n-1 0 0 -1 10 -90 Tm\n"
                                                  "(x) Tj\nET\n");
        QTest::newRow("rotation 5 is 1") << 5 << false
                                         << QByteArray("BT\n/F0 70 Tf\n70 TL\n0 -1 1 0 10 -90 Tm\n"
                                                       "(x) Tj\nET\n");
        QTest::newRow("rotation -1 is 3") << -1 << false
                                          << QByteArray("BT\n/F0 70 Tf\n70 TL\n0 1 -1 0 10 -90 "
                                                        "Tm\n(x) Tj\nET\n");
    }

    void textStateOperators()
    {
        QFETCH(int, rotation);
        QFETCH(bool, bold);
        QFETCH(QByteArray, operators);
        TestDocument document([&](TestDocument& d) {
            d.newPage(1000, 1000);
            d.setFontSize(70);
            d.setRotation(rotation);
            d.setBold(bold);
            d.beginText(10, 20);
            d.showText("x");
            d.endText();
        });
        const Written written = writeAndCheck(document, pathFor("state.pdf"));
        verifyReadable(written);
        QCOMPARE(written.content, scale("100") + operators);
    }

    void textStateChangesBetweenTextObjects()
    {
        TestDocument document([](TestDocument& d) {
            d.newPage(1000, 1000);
            // Each tuple is (size, bold, rotation). Every text object restates Tf and TL, even
            // when nothing changed since the last one.
            for (const auto& [size, bold, rotation] :
                 {std::tuple{70, true, 1}, {70, false, 1}, {70, false, 0}, {80, false, 0}, {80, false, 0}}) {
                d.setFontSize(size);
                d.setBold(bold);
                d.setRotation(rotation);
                d.beginText(10, 20);
                d.endText();
            }
            d.setFont(nullptr);
            d.beginText(10, 20);
            d.endText();
        });
        const Written written = writeAndCheck(document, pathFor("states.pdf"));
        verifyReadable(written);
        // Bold is undone inside the first object, so the second starts plain. With no font only
        // the position is written, still offset by the last size, 80.
        QCOMPARE(
            written.content,
            scale("100")
                + QByteArray("BT\n/F0 70 Tf\n70 TL\n110 Tz 4 Tc 2 Tr 3 w\n0 -1 1 0 10 -90 Tm\n100 Tz 0 Tc 0 Tr\nET\n"
                             "BT\n/F0 70 Tf\n70 TL\n0 -1 1 0 10 -90 Tm\nET\n"
                             "BT\n/F0 70 Tf\n70 TL\n1 0 0 1 10 -90 Tm\nET\n"
                             "BT\n/F0 80 Tf\n80 TL\n1 0 0 1 10 -100 Tm\nET\n"
                             "BT\n/F0 80 Tf\n80 TL\n1 0 0 1 10 -100 Tm\nET\n"
                             "BT\n1 0 0 1 10 -100 Tm\nET\n"));
    }

    void textWithoutFontHasNoFontOperators()
    {
        TestDocument document([](TestDocument& d) {
            d.newPage(1000, 1000);
            d.setFont(nullptr);
            d.beginText(0, 0);
            d.endText();
        });
        // With no font the baseline still uses the default size 100, so beginText(0, 0) gives y
        // −100.
        QCOMPARE(writeAndCheck(document, pathFor("nofont.pdf")).content, scale("100") + "BT\n1 0 0 1 0 -100 Tm\nET\n");
    }

    void fontsOnlyBeforeTheFirstPageEnds()
    {
        Document::Font* duringFirstPage = nullptr;
        // A non-null start value, so the later null check proves that addFont returned null rather
        // than that the lambda never ran.
        Document::Font* afterFirstPage = reinterpret_cast<Document::Font*>(1);
        TestDocument document([&](TestDocument& d) {
            d.newPage(100, 100);
            duringFirstPage
                = d.addFont("Second", DynamicPdf::EmbeddedFont::program, DynamicPdf::EmbeddedFont::programLength,
                            DynamicPdf::EmbeddedFont::uncompressedProgramLength, DynamicPdf::EmbeddedFont::widths,
                            DynamicPdf::EmbeddedFont::codes, 256);
            d.newPage(100, 100);
            afterFirstPage
                = d.addFont("Third", DynamicPdf::EmbeddedFont::program, DynamicPdf::EmbeddedFont::programLength,
                            DynamicPdf::EmbeddedFont::uncompressedProgramLength, DynamicPdf::EmbeddedFont::widths,
                            DynamicPdf::EmbeddedFont::codes, 256);
        });
        const Written written = writeAndCheck(document, pathFor("fonts.pdf"));
        verifyReadable(written);
        QVERIFY(duringFirstPage);
        // The first added font becomes F1, and its objects start at 8, after the built-in font's
        // objects 4 to 7.
        QCOMPARE(duringFirstPage->resourceIndex, 1);
        QCOMPARE(duringFirstPage->fontObject, 8u);
        // Once the second newPage has ended the first page, addFont returns null.
        QVERIFY(!afterFirstPage);
        QVERIFY(written.pdf.contains("/Font <</F0 4 0 R/F1 8 0 R>>\n"));
        // The pages come after the fonts' objects.
        QVERIFY(written.pdf.contains("/Kids [12 0 R 13 0 R ]\n"));
    }

    void writingTwiceGivesTheSameFile()
    {
        TestDocument document([](TestDocument& d) {
            d.newPage(100, 100);
            d << "0 0 m 1 -1 l S\n";
        });
        const QByteArray first = writeAndCheck(document, pathFor("first.pdf")).pdf;
        QVERIFY(!first.isEmpty());
        // A second write of the same document object yields identical bytes.
        QCOMPARE(writeAndCheck(document, pathFor("second.pdf")).pdf, first);
    }

    void tableRulesAndCells()
    {
        TestDocument document([](TestDocument& d) {
            d.newPage(5940, 8410);
            d.setPadding(30);
            // The table starts at x 300, y 1000 with 2 columns. The list gives column 1 an offset
            // of 500, and later columns add the default 1000, so rules fall at 300, 800 and 1800.
            DynamicPdf::Table table(d, 300, 1000, 2, 1000, {500});
            table.start();
            table.cell(0, "a");
            table.cell(1, "b\nc");
            table.endRow();
            table.cell(0, QByteArray());
            table.endRow();
            table.drawColumnRules();
        });
        const Written written = writeAndCheck(document, pathFor("table.pdf"));
        verifyReadable(written);
        // The first row holds two lines of 100, so it ends at 1000 + 30 + 200 + 30 = 1260, and the
        // empty second row ends at 1260 + 60 = 1320. Baselines sit one padding plus the font size
        // below the row top: 1000 + 30 + 100 = 1130.
        QCOMPARE(written.content,
                 scale("841")
                     + QByteArray("300 -1000 m 1800 -1000 l S\n"
                                  "BT\n/F0 100 Tf\n100 TL\n1 0 0 1 330 -1130 Tm\n"
                                  "(a) Tj\nET\n"
                                  "BT\n/F0 100 Tf\n100 TL\n1 0 0 1 830 -1130 Tm\n"
                                  "(b) Tj T*\n(c) Tj\nET\n"
                                  "300 -1260 m 1800 -1260 l S\n"
                                  "BT\n/F0 100 Tf\n100 TL\n1 0 0 1 330 -1390 Tm\n"
                                  "ET\n"
                                  "300 -1320 m 1800 -1320 l S\n"
                                  "300 -1000 m 300 -1320 l S\n"
                                  "800 -1000 m 800 -1320 l S\n"
                                  "1800 -1000 m 1800 -1320 l S\n"));
    }

    void tableColumnOffsets()
    {
        TestDocument document;
        // The listed values are column offsets, not widths; past the list each column adds the
        // default width, so offset(5) = 80 + 3 × 100 = 380.
        const DynamicPdf::Table listed(document, 0, 0, 5, 100, {30, 80});
        QCOMPARE(listed.offset(0), 0);
        QCOMPARE(listed.offset(1), 30);
        QCOMPARE(listed.offset(2), 80);
        QCOMPARE(listed.offset(3), 180);
        QCOMPARE(listed.offset(5), 380);
        // With no list every column has width 1335, so offset(2) = 2 × 1335.
        const DynamicPdf::Table even(document, 0, 0, 3, 1335);
        QCOMPARE(even.offset(2), 2670);
    }

    void colourComponents()
    {
        const Document::VTColor colour;
        // Components are hundredths written with two decimals; values above 100 or below zero are
        // not clamped.
        QCOMPARE(colour.text(0), QByteArray("0.00"));
        QCOMPARE(colour.text(50), QByteArray("0.50"));
        QCOMPARE(colour.text(-120), QByteArray("-1.20"));
    }

    void readersGetTheTextBack()
    {
        // These strings need escaping (parentheses, backslash) and include characters outside
        // ASCII.
        const QString russian = QStringLiteral("Отчёт с регистратора: Температура [°C] № 5");
        const QString english = QStringLiteral("Report (from) registrator \\ 25.5%");
        TestDocument document([&](TestDocument& d) {
            for (int page = 0; page < 2; ++page) {
                d.newPage(5940, 8410);
                // A stroked rule precedes the text on each page, so line drawing and text share a
                // stream.
                d << "0.00 0.00 0.00 RG\n4 w\n300 -300 m 5640 -300 l S\n";
                d.beginText(300, 400);
                d.showText(toWindows1251(page == 0 ? russian : english));
                d.endText();
                d.setBold(true);
                d.beginText(300, 600);
                d.showText(toWindows1251(QStringLiteral("Жирный\nBold")));
                d.endText();
                d.setBold(false);
            }
        });
        const Written written = writeAndCheck(document, pathFor("readers.pdf"));
        verifyReadable(written);
        const QString text = PdfCheck::extractedText(written.path);
        QVERIFY2(text.contains(russian), qPrintable(text));
        QVERIFY2(text.contains(english), qPrintable(text));
        // The bold text's line feed comes back from extraction as a line break.
        QVERIFY2(text.contains(QStringLiteral("Жирный\nBold")), qPrintable(text));
    }

    void everyCodeReadsAsItsCharacter()
    {
        // Codes 0x21 to 0xFF in rows of 16, each code followed by a space so that no reader
        // joins or reorders neighbours.
        TestDocument document([](TestDocument& d) {
            d.newPage(5940, 8410);
            for (int row = 0; row < 14; ++row) {
                QByteArray line;
                // Row r holds codes 0x21 + 16r to 0x30 + 16r, capped at 0xFF, so the last row (r =
                // 13) runs from 0xF1 to 0xFF, 15 codes.
                for (int code = 0x20 + row * 16 + 1; code <= qMin(0xFF, 0x20 + row * 16 + 16); ++code)
                    line += char(code) + QByteArray(" ");
                d.beginText(300, 300 + row * 200);
                d.showText(line);
                d.endText();
            }
        });
        const Written written = writeAndCheck(document, pathFor("codes.pdf"));
        verifyReadable(written);
        QString expected;
        for (int code = 0x21; code <= 0xFF; ++code)
            expected += QChar(DynamicPdf::EmbeddedFont::codes[code]);
        QString text = PdfCheck::extractedText(written.path);
        // Whitespace, including the separating spaces and the line breaks between rows, is removed
        // before comparing.
        text.remove(QRegularExpression(QStringLiteral("\\s")));
        QCOMPARE(text, expected);
    }
};

QTEST_GUILESS_MAIN(TestDocumentWriter)
#include "tst_Document.moc"
