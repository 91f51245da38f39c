/*
 * Tests the VT formatters that turn a value into display bytes: fixed-point, binary, hex, size,
 * enumerated and caption text, dates counted in seconds from the start of 2000, scaled
 * conversions, and variants that defer to another formatter. One lazily built registry supplies
 * each formatter by name to a data-driven text test, and the same instances serve the step-table
 * checks. The date tests compare against QDateTime over wide ranges, including years far before
 * and after 2000, and check the conversion from QDateTime to seconds.
 */
#include <QtTest>

#include <cmath>
#include <limits>
#include <map>
#include <memory>

#include "format/VTBin.h"
#include "format/VTCyberSize.h"
#include "format/VTDDMMCCYYhhmm.h"
#include "format/VTDDMMCCYYhhmmss.h"
#include "format/VTDDMMhhmm.h"
#include "format/VTDec.h"
#include "format/VTDecSuffixConvert2.h"
#include "format/VTEnum.h"
#include "format/VTHex.h"
#include "format/VTLText.h"
#include "format/VTVariant.h"
#include "format/VT_Dat1.h"
#include "format/VT_Humidity4.h"
#include "format/VT_Temperature1.h"
#include "format/VT_Temperature4.h"
#include "format/Windows1251.h"

namespace {

qint32 moment(int year, int month, int day, int hours, int minutes, int seconds)
{
    // The QDateTime has no time spec, so it is local time; secondsSince2000 reads its date and
    // time as written, so moment(2000, 1, 1, 0, 0, 0) is 0 in any zone. The result is narrowed to
    // qint32 for the data rows.
    return qint32(VTDateTime::secondsSince2000(QDateTime(QDate(year, month, day), QTime(hours, minutes, seconds))));
}

// The reference for expected dates: in UTC, addSecs and secsTo are plain arithmetic with no
// daylight-saving jumps.
const QDateTime epoch2000(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC);

const VTFormatter& formatter(const QByteArray& name)
{
    // Selector read by the variant formatter; nothing here changes it, so it stays 0 and picks the
    // first of its formatters.
    static int variantSelector = 0;
    static std::map<QByteArray, std::unique_ptr<VTFormatter>> formatters;
    // Filled once on the first call; the instances then live for the whole run, so references
    // returned by steps() can be compared by address.
    if (formatters.empty()) {
        formatters["dec2"].reset(new VTDec(2, VTDec::MinusSign, 1));
        formatters["dec0"].reset(new VTDec(0, VTDec::MinusSign, 1));
        formatters["decPlus"].reset(new VTDec(1, VTDec::BothSigns, 3));
        formatters["decUnsigned"].reset(new VTDec(0, VTDec::Unsigned, 1));
        formatters["bin0"].reset(new VTBin(0));
        formatters["bin8"].reset(new VTBin(8));
        formatters["hex0"].reset(new VTHex(0));
        formatters["hex4"].reset(new VTHex(4));
        formatters["size"].reset(new VTCyberSize);
        formatters["enum"].reset(new VTEnum({"a", "b", "c"}, 5));
        formatters["yesNo"].reset(new VTLText(QStringLiteral("Да"), QStringLiteral("Yes")));
        formatters["ddmmhhmm"].reset(new VTDDMMhhmm);
        formatters["ddmmccyyhhmm"].reset(new VTDDMMCCYYhhmm);
        formatters["ddmmccyyhhmmss"].reset(new VTDDMMCCYYhhmmss);
        formatters["weekdayDate"].reset(new VTDateTime(VTDateTime::Weekday | VTDateTime::Day | VTDateTime::Month));
        formatters["yearOnly"].reset(new VTDateTime(VTDateTime::Century | VTDateTime::Year));
        formatters["dat1"].reset(new MyPdf::VT_Dat1);
        formatters["thirdsUnsigned"].reset(new VTDecSuffixConvert1(0, VTDec::Unsigned, 1, "", 3, 1));
        formatters["fahrenheit"].reset(new VTDecSuffixConvert2(1, VTDec::MinusSign, 1, "F", 5, 9, 320));
        // The variants keep pointers to formatters owned by this same map, which are created above
        // and not replaced afterwards.
        formatters["variant"].reset(
            new VTVariant(&variantSelector, {formatters["dec2"].get(), formatters["hex4"].get()}));
        formatters["variantHex"].reset(new VTVariant(
            [] {
                static int one = 1;
                return &one;
            }(),
            {formatters["dec2"].get(), formatters["hex4"].get()}));
        formatters["variantNone"].reset(new VTVariant(
            [] {
                static int two = 2;
                return &two;
            }(),
            {formatters["dec2"].get()}));
    }
    // at() throws std::out_of_range for a name not registered here.
    return *formatters.at(name);
}

} // namespace

class TestVTFormatters : public QObject
{
    Q_OBJECT

private slots:
    void text_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<qint32>("value");
        QTest::addColumn<QByteArray>("expected");

        QTest::newRow("fixed point") << QByteArray("dec2") << 1234 << QByteArray("12.34");
        QTest::newRow("fixed point small") << QByteArray("dec2") << 5 << QByteArray("0.05");
        QTest::newRow("fixed point negative") << QByteArray("dec2") << -5 << QByteArray("-0.05");
        QTest::newRow("fixed point zero") << QByteArray("dec2") << 0 << QByteArray("0.00");
        QTest::newRow("integer zero") << QByteArray("dec0") << 0 << QByteArray("0");
        QTest::newRow("integer lowest") << QByteArray("dec0") << std::numeric_limits<qint32>::min()
                                        << QByteArray("-2147483648");
        // At least three digits with one decimal turns 5 into +00.5, and BothSigns writes a plus
        // for positive values.
        QTest::newRow("plus sign, padded") << QByteArray("decPlus") << 5 << QByteArray("+00.5");
        QTest::newRow("plus sign, minus") << QByteArray("decPlus") << -5 << QByteArray("-00.5");
        // Unsigned reads the bits of -1 as 4294967295.
        QTest::newRow("unsigned") << QByteArray("decUnsigned") << -1 << QByteArray("4294967295");

        // A minimum of zero digits renders zero as empty text.
        QTest::newRow("binary zero, no minimum") << QByteArray("bin0") << 0 << QByteArray();
        QTest::newRow("binary") << QByteArray("bin0") << 5 << QByteArray("101");
        QTest::newRow("binary padded") << QByteArray("bin8") << 5 << QByteArray("00000101");
        QTest::newRow("hex zero, no minimum") << QByteArray("hex0") << 0 << QByteArray();
        QTest::newRow("hex padded") << QByteArray("hex4") << 0xAB << QByteArray("00AB");
        QTest::newRow("hex all ones") << QByteArray("hex0") << -1 << QByteArray("FFFFFFFF");

        // The rows fit the largest unit that divides exactly. 1536 is not a multiple of 1024, so
        // it stays in bytes, and 0 divides into every unit, so it reads 0 GiB.
        QTest::newRow("size 0") << QByteArray("size") << 0 << QByteArray("0 GiB");
        QTest::newRow("size 1536") << QByteArray("size") << 1536 << QByteArray("1536 B");
        QTest::newRow("size 2048") << QByteArray("size") << 2048 << QByteArray("2 KiB");
        QTest::newRow("size 3 MiB") << QByteArray("size") << 3145728 << QByteArray("3 MiB");
        QTest::newRow("size 1 GiB") << QByteArray("size") << (1 << 30) << QByteArray("1 GiB");

        // The list starts at 5: 5 maps to a and 7 to c, while 4 and 8 fall outside and give empty
        // text.
        QTest::newRow("enum first") << QByteArray("enum") << 5 << QByteArray("a");
        QTest::newRow("enum last") << QByteArray("enum") << 7 << QByteArray("c");
        QTest::newRow("enum below") << QByteArray("enum") << 4 << QByteArray();
        QTest::newRow("enum past end") << QByteArray("enum") << 8 << QByteArray();
        // The value picks the language; the Russian caption is compared as its Windows-1251 bytes,
        // and 2 has no caption.
        QTest::newRow("caption Russian") << QByteArray("yesNo") << 0 << toWindows1251(QStringLiteral("Да"));
        QTest::newRow("caption English") << QByteArray("yesNo") << 1 << QByteArray("Yes");
        QTest::newRow("caption language 2") << QByteArray("yesNo") << 2 << QByteArray();

        const qint32 example = moment(2021, 8, 31, 14, 5, 9);
        QTest::newRow("date-time full") << QByteArray("ddmmccyyhhmmss") << example << QByteArray("31.08.2021 14:05:09");
        QTest::newRow("date-time minutes") << QByteArray("ddmmccyyhhmm") << example << QByteArray("31.08.2021 14:05");
        QTest::newRow("date-time no year") << QByteArray("ddmmhhmm") << example << QByteArray("31.08 14:05");
        QTest::newRow("date-time epoch") << QByteArray("ddmmccyyhhmmss") << 0 << QByteArray("01.01.2000 00:00:00");
        QTest::newRow("date-time a second before 2000")
            << QByteArray("ddmmccyyhhmmss") << -1 << QByteArray("31.12.1999 23:59:59");
        // 0 is 1 January 2000, a Saturday; the Russian day names are compared in Windows-1251.
        QTest::newRow("weekday, Saturday")
            << QByteArray("weekdayDate") << 0 << toWindows1251(QStringLiteral("Сб 01.01"));
        QTest::newRow("weekday, Tuesday")
            << QByteArray("weekdayDate") << example << toWindows1251(QStringLiteral("Вт 31.08"));
        QTest::newRow("year only") << QByteArray("yearOnly") << example << QByteArray("2021");

        // The rows fit a scale of 1/10000 shown with one decimal, rounding halves away from zero:
        // 500 is 0.05 and becomes 0.1, -500 becomes -0.1, and 499 becomes 0.0.
        QTest::newRow("chart value") << QByteArray("dat1") << 250000 << QByteArray("25.0");
        QTest::newRow("chart value, half up") << QByteArray("dat1") << 500 << QByteArray("0.1");
        QTest::newRow("chart value, below half") << QByteArray("dat1") << 499 << QByteArray("0.0");
        QTest::newRow("chart value, half down") << QByteArray("dat1") << -500 << QByteArray("-0.1");
        // 5 divided by 3 is 1.67, rounded to 2; -1 read unsigned is 4294967295, and a third of
        // that is exactly 1431655765.
        QTest::newRow("unsigned conversion rounds") << QByteArray("thirdsUnsigned") << 5 << QByteArray("2");
        QTest::newRow("unsigned conversion of -1") << QByteArray("thirdsUnsigned") << -1 << QByteArray("1431655765");
        // The value is in tenths: 250 × 9 / 5 + 320 = 770, shown as 77.0, and -400 gives -720 +
        // 320 = -400, shown as -40.0.
        QTest::newRow("linear conversion") << QByteArray("fahrenheit") << 250 << QByteArray("77.0");
        QTest::newRow("linear conversion negative") << QByteArray("fahrenheit") << -400 << QByteArray("-40.0");

        QTest::newRow("variant first") << QByteArray("variant") << 1234 << QByteArray("12.34");
        // Selector 1 picks hex4: 1234 is 4D2, padded to four digits.
        QTest::newRow("variant second") << QByteArray("variantHex") << 1234 << QByteArray("04D2");
        QTest::newRow("variant out of range") << QByteArray("variantNone") << 1234 << QByteArray();
    }

    void text()
    {
        QFETCH(QByteArray, name);
        QFETCH(qint32, value);
        QFETCH(QByteArray, expected);
        QCOMPARE(formatter(name).text(value), expected);
    }

    void doubleValues_data()
    {
        QTest::addColumn<int>("preset");
        QTest::addColumn<double>("value");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("one digit") << 1 << 21.5 << QByteArray("21.5");
        // 0.25 rounds away from zero to 0.3 on both signs.
        QTest::newRow("one digit, half up") << 1 << 0.25 << QByteArray("0.3");
        QTest::newRow("one digit, half down") << 1 << -0.25 << QByteArray("-0.3");
        QTest::newRow("four digits") << 4 << -12.3456 << QByteArray("-12.3456");
        QTest::newRow("four digits, zero") << 4 << 0.0 << QByteArray("0.0000");
        // Values with no finite reading give empty text.
        QTest::newRow("not a number") << 4 << std::nan("") << QByteArray();
        QTest::newRow("infinite") << 1 << std::numeric_limits<double>::infinity() << QByteArray();
    }

    void doubleValues()
    {
        QFETCH(int, preset);
        QFETCH(double, value);
        QFETCH(QByteArray, expected);
        const MyPdf::VT_Temperature1 oneDigit;
        const MyPdf::VT_Temperature4 fourDigits;
        QCOMPARE(preset == 1 ? oneDigit.text(value) : fourDigits.text(value), expected);
    }

    void presetsCarryTheirUnits()
    {
        // The literal is split because C is a hex digit; written together, the escape would take
        // it in and give a different byte.
        QCOMPARE(MyPdf::VT_Temperature1().suffix(),
                 QByteArray("\xB0"
                            "C"));
        QCOMPARE(MyPdf::VT_Humidity4().suffix(), QByteArray("%"));
        QCOMPARE(MyPdf::VT_Dat1().suffix(), QByteArray(" "));
        QVERIFY(MyPdf::VT_Temperature4().isSigned());
        QVERIFY(!VTDec(0, VTDec::Unsigned, 1).isSigned());
        QVERIFY(!VTHex(0).isSigned());
    }

    void stepTables()
    {
        const QVector<quint32>& decimal = formatter("dec2").steps();
        // A 1-2-5 series over nine decades, from 1 up to 500000000, has 27 entries.
        QCOMPARE(decimal.size(), 27);
        QCOMPARE(decimal.mid(0, 4), (QVector<quint32>{1, 2, 5, 10}));
        QCOMPARE(decimal.last(), 500000000u);

        const QVector<quint32>& times = formatter("ddmmhhmm").steps();
        QCOMPARE(times.size(), 29);
        QCOMPARE(times.mid(4, 3), (QVector<quint32>{20, 30, 60}));
        QCOMPARE(times.last(), 86400000u);

        const QVector<quint32>& hex = formatter("hex4").steps();
        // Powers of two from 1 to 0x80000000 make 32 entries.
        QCOMPARE(hex.size(), 32);
        QCOMPARE(hex.last(), 0x80000000u);

        QCOMPARE(formatter("bin8").steps(), QVector<quint32>{1});
        QCOMPARE(formatter("size").steps(), QVector<quint32>{1});
        // The same address shows that the variant returns its selected formatter's table itself,
        // not a copy.
        QCOMPARE(&formatter("variantHex").steps(), &hex);
        // The chart value formatter shares the decimal series.
        QCOMPARE(formatter("dat1").steps(), decimal);

        for (const QByteArray& name : {QByteArray("dec2"), QByteArray("ddmmhhmm"), QByteArray("hex4")}) {
            const QVector<quint32>& steps = formatter(name).steps();
            // Steps must rise; this is checked for the three longer tables.
            QVERIFY2(std::is_sorted(steps.begin(), steps.end()), name.constData());
        }
    }

    void dateTimeAgreesWithTheCalendar()
    {
        const VTDDMMCCYYhhmmss formatter;
        // 3155760000 seconds is 36525 days and does not fit in 32 bits, so it is written unsigned
        // and widened before being negated or tripled. The loop runs from about a century before
        // 2000 to three centuries after, in about 11200 steps of 13 days plus 3671 seconds, so the
        // time of day shifts at every step.
        for (qint64 seconds = -qint64(3155760000u); seconds < 3 * qint64(3155760000u); seconds += 86400 * 13 + 3671) {
            const QByteArray expected
                = epoch2000.addSecs(seconds).toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")).toLatin1();
            QCOMPARE(formatter.text(seconds), expected);
        }
    }

    // Every date a logger's log can reach, and beyond, reads as the toolkit writes it.
    void datesFarFrom2000_data()
    {
        QTest::addColumn<QDateTime>("moment");
        // Moments are built in UTC, so the reference seconds from epoch2000.secsTo and the local
        // reading agree.
        const auto at = [](int year, int month, int day, int hours, int minutes, int seconds) {
            return QDateTime(QDate(year, month, day), QTime(hours, minutes, seconds), Qt::UTC);
        };
        QTest::newRow("1970") << at(1970, 1, 1, 0, 0, 0);
        QTest::newRow("last second of 2099") << at(2099, 12, 31, 23, 59, 59);
        QTest::newRow("2100") << at(2100, 1, 1, 0, 0, 0);
        QTest::newRow("2100 has no 29 February") << at(2100, 3, 1, 12, 0, 0);
        QTest::newRow("2136, the end of a 32-bit clock from 2000") << at(2136, 2, 7, 6, 28, 15);
        QTest::newRow("2200") << at(2200, 6, 15, 8, 30, 1);
        QTest::newRow("2255, the old year wrap") << at(2256, 1, 1, 0, 0, 0);
        QTest::newRow("2400, a leap century") << at(2400, 2, 29, 23, 0, 0);
        QTest::newRow("9999") << at(9999, 12, 31, 23, 59, 59);
        QTest::newRow("10000") << at(10000, 1, 1, 0, 0, 0);
        QTest::newRow("17844") << at(17844, 5, 15, 0, 53, 20);
        // QDate has no year 0, so -1 is the year right before year 1.
        QTest::newRow("year 1") << at(1, 1, 1, 0, 0, 0);
        QTest::newRow("year before 1") << at(-1, 12, 31, 23, 59, 59);
        QTest::newRow("5 BC") << at(-5, 3, 1, 0, 0, 0);
    }

    void datesFarFrom2000()
    {
        QFETCH(QDateTime, moment);
        const qint64 seconds = VTDateTime::secondsSince2000(moment);
        // For a UTC moment, counting from the UTC epoch must give the same seconds as the
        // formatters' own conversion.
        QCOMPARE(seconds, epoch2000.secsTo(moment));
        QCOMPARE(VTDDMMCCYYhhmmss().text(seconds), moment.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")).toLatin1());
        QCOMPARE(VTDDMMCCYYhhmm().text(seconds), moment.toString(QStringLiteral("dd.MM.yyyy HH:mm")).toLatin1());
        QCOMPARE(VTDDMMhhmm().text(seconds), moment.toString(QStringLiteral("dd.MM HH:mm")).toLatin1());
    }

    void dateTimeExtremes()
    {
        const VTDDMMCCYYhhmmss formatter;
        QCOMPARE(formatter.text(VTDateTime::invalid), QByteArray());
        // Every other value gives a date, without overflow, however far away.
        for (const qint64 value : {VTDateTime::invalid + 1, std::numeric_limits<qint64>::max()}) {
            const QByteArray text = formatter.text(value);
            // Each text runs past the 19 characters of a four-digit-year date and stays under 40.
            QVERIFY2(text.size() > 19 && text.size() < 40, text.constData());
        }
    }

    void secondsSince2000()
    {
        // An invalid QDateTime maps to the invalid marker.
        QCOMPARE(VTDateTime::secondsSince2000(QDateTime()), VTDateTime::invalid);
        QCOMPARE(moment(2000, 1, 1, 0, 0, 0), 0);
        // January's 31 days and February's 29, since 2000 is a leap year, put 1 March at 60 days;
        // one more second gives 5184001.
        QCOMPARE(moment(2000, 3, 1, 0, 0, 1), (31 + 29) * 86400 + 1);
        // Local date and time as they read, whatever the zone they are given in.
        const QDateTime utc(QDate(2000, 1, 2), QTime(3, 0), Qt::UTC);
        // One day and three hours: 86400 + 10800 = 97200.
        QCOMPARE(VTDateTime::secondsSince2000(utc), qint64(86400 + 3 * 3600));
    }
};

QTEST_GUILESS_MAIN(TestVTFormatters)
#include "tst_VTFormatters.moc"
