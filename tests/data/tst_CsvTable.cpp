#include "tests/support/FileSizeLimit.h"
#include "core/DisplayFormat.h"
#include "data/CsvTable.h"
#include "data/TabletDevice_Data.h"
#include "format/Windows1251.h"
#include "tests/support/FakeLogger.h"

#include <QtTest>

// The CSV table written from a snapshot. Tables of the real logger families are compared with
// reference files in tst_LoggerFiles.
class tst_CsvTable : public QObject
{
    Q_OBJECT

    static QDateTime saveTime() { return FakeLogger::at(31, 15, 0); }

    static QString table(const TabletDevice& logger)
    {
        const TabletDevice_Data snapshot(&logger);
        return CsvTable::text(snapshot, saveTime());
    }

    static QStringList lines(const TabletDevice& logger) { return table(logger).split(QLatin1Char('\n')); }

    static QString section(const QString& name) { return QStringLiteral("// %1 \\\\").arg(name); }

    QTemporaryDir m_dir;

private slots:
    void init()
    {
        temperatureFormat().setUnit(0);
        temperatureFormat().setDecimals(1);
        humidityFormat().setDecimals(1);
    }

    void wholeTable()
    {
        const FakeLogger logger;
        const QString expected = QString::fromUtf8(R"(
// Информация о файле \\
Созданно программой;KV Morvane
Версия программы;v1.14
Дата сохранения;31.08.2021 15:00:00

// Регистратор \\
Тип регистратора;KV-2H (DS1923-F5)
Серийный номер;'%1'
Время регистратора;31.08.2021 14:05:09
Комментарий;"Склад ""Север"""

// Миссия \\
Состояние миссии;Миссия завершена
Начало миссии;30.08.2021 10:00:00
Конец миссии;30.08.2021 10:20:00

// Информация о журнале \\
Задержка запуска;01м 00с
Режим измерений;Однократный
Общее число замеров;1234
Ёмкость буфера измерений;4096
Количество замеров в миссии;3
Интервал измерений;10м 00с
Продолжительность измерений;20м 00с
Начало измерений;30.08.2021 10:00:00
Конец измерений;30.08.2021 10:20:00

// Результаты измерения температуры \\
Точность измерений;0.5 °C
Температурный диапазон;-40.0 / 85.0 °C
Температурные пороги;2.0 / 30.0 °C
Предельные зафиксированные значения;23.5 / 31.0 °C
Средняя температура;26.2 °C
Нарушение порога;Нет / Да
Максимальное время нарушения;00с / 10м 00с
Общее время нарушений;00с (0.0 %)/ 10м 00с (50.0 %)

// Результаты измерения влажности \\
Точность измерений;0.1 %
Диапазон влажности;0.0 / 100.0 %
Пороги влажности;20.0 / 80.0 %
Предельные зафиксированные значения;45.5 / 55.0 %
Средняя влажность;50.2 %
Нарушение порога;Нет / Нет
Максимальное время нарушения;00с / 00с
Общее время нарушений;00с (0.0 %)/ 00с (0.0 %)

// Графические данные \\
Имя графика;Температурные замеры
Тип графика;Температура
---Время---;---Значение[°C]---
30.08.2021 10:00:00;23,5
30.08.2021 10:10:00;24,0
30.08.2021 10:20:00;31,0

// Графические данные \\
Имя графика;Замеры влажности
Тип графика;Влажность
---Время---;---Значение[%]---
30.08.2021 10:00:00;45,5
30.08.2021 10:10:00;50,0
30.08.2021 10:20:00;55,0

)")
                                     .arg(logger.romString());
        QCOMPARE(table(logger), expected);
    }

    // A comment stays one quoted cell whatever it holds, and a spreadsheet keeps it as text.
    void commentIsOneTextCell_data()
    {
        QTest::addColumn<QString>("comment");
        QTest::addColumn<QString>("cell");
        QTest::newRow("plain") << QStringLiteral("Склад 3") << QStringLiteral("\"Склад 3\"");
        QTest::newRow("quotes doubled") << QStringLiteral("a\"b\"") << QStringLiteral("\"a\"\"b\"\"\"");
        QTest::newRow("only a quote") << QStringLiteral("\"") << QStringLiteral("\"\"\"\"");
        QTest::newRow("separator and quote") << QStringLiteral("x\";y") << QStringLiteral("\"x\"\";y\"");
        QTest::newRow("line break stays inside")
            << QStringLiteral("one\n\"two\"\nthree") << QStringLiteral("\"one\n\"\"two\"\"\nthree\"");
        QTest::newRow("formula") << QStringLiteral("=1+2") << QStringLiteral("\"'=1+2\"");
        QTest::newRow("plus") << QStringLiteral("+7") << QStringLiteral("\"'+7\"");
        QTest::newRow("minus") << QStringLiteral("-3") << QStringLiteral("\"'-3\"");
        QTest::newRow("at") << QStringLiteral("@SUM(A1)") << QStringLiteral("\"'@SUM(A1)\"");
        QTest::newRow("tab") << QStringLiteral("\tx") << QStringLiteral("\"'\tx\"");
        QTest::newRow("carriage return") << QStringLiteral("\rx") << QStringLiteral("\"'\rx\"");
        QTest::newRow("formula with quotes")
            << QStringLiteral("=HYPERLINK(\"h\")") << QStringLiteral("\"'=HYPERLINK(\"\"h\"\")\"");
        QTest::newRow("sign inside") << QStringLiteral("a=-b") << QStringLiteral("\"a=-b\"");
        QTest::newRow("empty") << QString() << QStringLiteral("\"\"");
    }

    void commentIsOneTextCell()
    {
        QFETCH(QString, comment);
        QFETCH(QString, cell);
        FakeLogger logger;
        logger.fields.comment = comment;
        const QString text = table(logger);
        QVERIFY2(text.contains(QStringLiteral("\nКомментарий;") + cell + QStringLiteral("\n\n// Миссия")),
                 qPrintable(text.left(400)));
        // Everything else is as with a plain comment: the comment added no row.
        logger.fields.comment = QStringLiteral("Склад 3");
        QCOMPARE(text.count(QLatin1Char('\n')) - comment.count(QLatin1Char('\n')),
                 table(logger).count(QLatin1Char('\n')));
    }

    // Numbers, negative ones included, are written as they are.
    void negativeValuesStayNumbers()
    {
        FakeLogger logger;
        logger.channels[0].values = {-12.5, 3.0, -0.5};
        const QString text = table(logger);
        QVERIFY2(text.contains(QStringLiteral("\n30.08.2021 10:00:00;-12,5\n")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("\n30.08.2021 10:20:00;-0,5\n")));
    }

    void loggerWithoutLogHasFileLoggerAndMissionOnly()
    {
        FakeLogger logger;
        logger.fields.isLogValid = false;
        logger.fields.logsTemperature = false;
        logger.fields.logsHumidity = false;
        logger.fields.hasStatistics = false;
        const QStringList rows = lines(logger);
        QCOMPARE(rows.size(), 18); // 17 rows and the empty text after the last line feed
        QCOMPARE(rows.at(12), section(QStringLiteral("Миссия")));
        QCOMPARE(rows.at(16), QString());
    }

    void withoutStatisticsTheQuantityHasNoStatisticsRows()
    {
        FakeLogger logger;
        logger.fields.logsHumidity = false;
        logger.fields.hasStatistics = false;
        const QStringList rows = lines(logger);
        const int start = rows.indexOf(section(QStringLiteral("Результаты измерения температуры")));
        QVERIFY(start > 0);
        QCOMPARE(rows.mid(start + 1),
                 (QStringList{QStringLiteral("Точность измерений;0.5 °C"),
                              QStringLiteral("Температурный диапазон;-40.0 / 85.0 °C"),
                              QStringLiteral("Температурные пороги;2.0 / 30.0 °C"), QString(), QString()}));
    }

    // Statistics rows are written only for a channel of the quantity's kind at its place.
    void statisticsFollowTheChannelKinds()
    {
        FakeLogger logger;
        logger.fields.logsTemperature = false;
        std::swap(logger.channels[0], logger.channels[1]);
        const QString text = table(logger);
        QVERIFY(text.contains(QStringLiteral("Средняя влажность;50.2 %")));
        QVERIFY(!text.contains(QStringLiteral("Средняя температура")));
    }

    // A mission without samples has no extremes and no average: dashes in their rows, the rows in
    // their places.
    void noSampleHasNoAverage()
    {
        FakeLogger logger;
        logger.fields.missionSampleCount = 0;
        logger.channels[0].values.clear();
        TabletDevice::computeStatistics(logger.channels[0]);
        const QStringList rows = lines(logger);
        const int start = rows.indexOf(section(QStringLiteral("Результаты измерения температуры")));
        QVERIFY(start > 0);
        QCOMPARE(rows.value(start + 4), QStringLiteral("Предельные зафиксированные значения;-"));
        QCOMPARE(rows.value(start + 5), QStringLiteral("Средняя температура;-"));
        QCOMPARE(rows.value(start + 6).section(';', 0, 0), QStringLiteral("Нарушение порога"));
    }

    void oneSampleMission()
    {
        FakeLogger logger;
        logger.fields.missionSampleCount = 1;
        logger.channels[0].values = {31.0};
        TabletDevice::computeStatistics(logger.channels[0]);
        const QString text = table(logger);
        QVERIFY(text.contains(QStringLiteral("\nПродолжительность измерений;00с\n")));
        QVERIFY(text.contains(QStringLiteral("\nОбщее время нарушений;00с (0.0 %)/ 00с (0.0 %)\n")));
        QVERIFY(text.contains(QStringLiteral("\n30.08.2021 10:00:00;31,0\n\n")));
    }

    void unitsFollowTheDisplayFormat()
    {
        temperatureFormat().setUnit(1);
        const QString text = table(FakeLogger());
        // A step is a difference: no 32 °F offset.
        QVERIFY(text.contains(QStringLiteral("\nТочность измерений;0.9 °F\n")));
        QVERIFY(text.contains(QStringLiteral("\nТемпературный диапазон;-40.0 / 185.0 °F\n")));
        QVERIFY(text.contains(QStringLiteral("\n---Время---;---Значение[°F]---\n30.08.2021 10:00:00;74,3\n")));
        QVERIFY(text.contains(QStringLiteral("\nТочность измерений;0.1 %\n")));
    }

    void saveCsvWritesWindows1251()
    {
        const FakeLogger logger;
        const TabletDevice_Data snapshot(&logger);
        const QString file = m_dir.filePath(QStringLiteral("table.csv"));
        QCOMPARE(snapshot.saveCsv(file), QString());

        QFile written(file);
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QByteArray bytes = written.readAll();
        QVERIFY(bytes.startsWith("\n// \xC8\xED\xF4\xEE\xF0\xEC\xE0\xF6\xE8\xFF")); // "Информация" in Windows-1251
        QVERIFY(bytes.contains("0.5 \xB0"
                               "C\n"));
        QVERIFY(!bytes.contains('\r'));

        // Apart from the save date the file is the table.
        QStringList expected = CsvTable::text(snapshot, saveTime()).split(QLatin1Char('\n'));
        QStringList actual = fromWindows1251(bytes).split(QLatin1Char('\n'));
        QCOMPARE(actual.size(), expected.size());
        QVERIFY(actual.at(4).startsWith(QStringLiteral("Дата сохранения;")));
        actual.removeAt(4);
        expected.removeAt(4);
        QCOMPARE(actual, expected);
    }

    void failedSaveSaysSoAndKeepsTheOldFile()
    {
        FakeLogger logger;
        logger.channels[0].values = QVector<double>(2000, 20.0);
        const TabletDevice_Data snapshot(&logger);

        QCOMPARE(snapshot.saveCsv(m_dir.filePath(QStringLiteral("missing/table.csv"))),
                 QStringLiteral("Ошибка при записи файла: не удаётся создать файл"));

        const QString file = m_dir.filePath(QStringLiteral("kept.csv"));
        QFile old(file);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old table\n");
        old.close();
        QString error;
        {
            const FileSizeLimit limit(4096);
            error = snapshot.saveCsv(file);
        }
        QCOMPARE(error, QStringLiteral("Ошибка при записи файла: не удаётся произвести запись в файл"));
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("old table\n"));
    }
};

QTEST_GUILESS_MAIN(tst_CsvTable)
#include "tst_CsvTable.moc"
