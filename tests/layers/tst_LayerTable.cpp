// HACKING.md's layer table is the rule: every source of a library includes headers only of the
// libraries its row allows (and theirs), every entry file only of what its executable links, and
// no CMake file links a library above the one it builds.
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

namespace {

// Holds what readTable finds in HACKING.md. A folder maps to the library it builds, a library maps
// to the libraries its row names, and an entry file maps to the libraries its executable links.
struct LayerTable
{
    QMap<QString, QString> folderLibrary; ///< "core" -> "kv_core"
    QMap<QString, QStringList> uses; ///< library -> libraries named in its row
    QMap<QString, QStringList> entryLinks; ///< "app/main.cpp" -> libraries the executable links
};

QString sourceDir()
{
    return QStringLiteral(KV_SOURCE_DIR);
}

// Returns an empty string when the file cannot be opened. A missing CMakeLists.txt then fails the
// contains check instead of stopping the test.
QString readText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Collects every back-quoted kv_ name in the text, in order of appearance; duplicates are kept.
QStringList libraryNames(const QString& text)
{
    QStringList names;
    QRegularExpressionMatchIterator it = QRegularExpression(QStringLiteral("`(kv_\\w+)`")).globalMatch(text);
    while (it.hasNext())
        names.append(it.next().captured(1));
    return names;
}

// A table row split on '|' gives five cells: an empty one on each side of the three columns. The
// header and separator rows have no back-quoted first column and are skipped. The first word of
// the second column is the place: a .cpp name is an entry file, and anything else names a folder.
LayerTable readTable()
{
    LayerTable table;
    const QStringList lines = readText(sourceDir() + QStringLiteral("/HACKING.md")).split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        const QStringList cells = line.split(QLatin1Char('|'));
        if (cells.size() != 5 || !cells[1].trimmed().startsWith(QLatin1Char('`')))
            continue;
        const QString name = cells[1].trimmed().remove(QLatin1Char('`'));
        const QString place = cells[2].trimmed().section(QLatin1Char(' '), 0, 0);
        if (place.endsWith(QLatin1String(".cpp"))) {
            table.entryLinks[place] = libraryNames(cells[3]);
        } else {
            // "sim/, sim/chips/" names one library's folder and its subfolder.
            table.folderLibrary[place.section(QLatin1Char('/'), 0, 0)] = name;
            table.uses[name] = libraryNames(cells[3]);
        }
    }
    return table;
}

// Follows the uses rows from the start libraries and returns every library reached, the start ones
// included, so a library may include its own headers. The reached check ends the walk on cycles
// and shared rows. A library with no row adds nothing.
QSet<QString> closure(const LayerTable& table, const QStringList& start)
{
    QSet<QString> reached;
    QStringList pending = start;
    while (!pending.isEmpty()) {
        const QString library = pending.takeLast();
        if (reached.contains(library))
            continue;
        reached.insert(library);
        pending += table.uses.value(library);
    }
    return reached;
}

} // namespace

class TestLayerTable : public QObject
{
    Q_OBJECT

private slots:
    // A table that yields too few folders, or no entry files at all, means the parse itself has
    // gone wrong. The trailing space in "add_library(name " keeps kv_core from matching
    // kv_core_extra.
    void tableNamesEveryLibraryFolder()
    {
        const LayerTable table = readTable();
        QVERIFY(table.folderLibrary.size() >= 10);
        QVERIFY(!table.entryLinks.isEmpty());
        for (auto it = table.folderLibrary.cbegin(); it != table.folderLibrary.cend(); ++it) {
            const QString cmake
                = readText(sourceDir() + QLatin1Char('/') + it.key() + QStringLiteral("/CMakeLists.txt"));
            QVERIFY2(cmake.contains(QStringLiteral("add_library(") + it.value() + QLatin1Char(' ')),
                     qPrintable(it.key() + QStringLiteral("/CMakeLists.txt does not build ") + it.value()));
        }
        for (const QStringList& used : table.uses)
            for (const QString& library : used)
                QVERIFY2(table.uses.contains(library), qPrintable(library + QStringLiteral(" has no row")));
    }

    // The regex takes the first folder of each quoted include that contains a '/'. Angle-bracket
    // includes, and quoted ones without a folder, are not checked. An entry file is held to what
    // its executable links, not to its folder's row. All faults are gathered, so one failure lists
    // them all.
    void sourcesIncludeOnlyTheirLayerAndBelow()
    {
        const LayerTable table = readTable();
        const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s*\"([^/\"]+)/[^\"]+\""),
                                         QRegularExpression::MultilineOption);
        QStringList faults;
        int checked = 0;
        for (auto it = table.folderLibrary.cbegin(); it != table.folderLibrary.cend(); ++it) {
            QDirIterator files(sourceDir() + QLatin1Char('/') + it.key(),
                               {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                               QDirIterator::Subdirectories);
            while (files.hasNext()) {
                const QString path = files.next();
                // This gives a path relative to the source root, such as "app/main.cpp", which is
                // the form entryLinks uses as its keys.
                const QString relative = path.mid(sourceDir().size() + 1);
                const bool entry = table.entryLinks.contains(relative);
                const QSet<QString> allowed
                    = closure(table, entry ? table.entryLinks.value(relative) : QStringList{it.value()});
                QRegularExpressionMatchIterator found = include.globalMatch(readText(path));
                while (found.hasNext()) {
                    const QString folder = found.next().captured(1);
                    const QString library = table.folderLibrary.value(folder);
                    if (library.isEmpty())
                        faults << relative + QStringLiteral(": includes from ") + folder
                                + QStringLiteral("/, which is no library");
                    else if (!allowed.contains(library))
                        faults << relative + QStringLiteral(": includes ") + folder + QStringLiteral("/ (") + library
                                + QStringLiteral("), above its layer");
                }
                ++checked;
            }
        }
        // Guards against a scan that finds almost no files and so passes without checking
        // anything.
        QVERIFY(checked > 100);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    // For each target_link_libraries call whose first argument is a library with a row, every kv_
    // name among its other arguments must be reachable from that row. Calls for other targets are
    // skipped.
    void cmakeLinksOnlyTheLayersBelow()
    {
        const LayerTable table = readTable();
        const QRegularExpression link(QStringLiteral("target_link_libraries\\((kv_\\w+)([^)]*)\\)"));
        QStringList faults;
        for (auto it = table.folderLibrary.cbegin(); it != table.folderLibrary.cend(); ++it) {
            const QString cmake
                = readText(sourceDir() + QLatin1Char('/') + it.key() + QStringLiteral("/CMakeLists.txt"));
            QRegularExpressionMatchIterator found = link.globalMatch(cmake);
            while (found.hasNext()) {
                const QRegularExpressionMatch match = found.next();
                const QString library = match.captured(1);
                if (!table.uses.contains(library))
                    continue;
                const QSet<QString> allowed = closure(table, {library});
                QRegularExpressionMatchIterator names
                    = QRegularExpression(QStringLiteral("\\b(kv_\\w+)")).globalMatch(match.captured(2));
                while (names.hasNext()) {
                    const QString used = names.next().captured(1);
                    if (!allowed.contains(used))
                        faults << library + QStringLiteral(" links ") + used + QStringLiteral(", outside its row");
                }
            }
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }
};

QTEST_GUILESS_MAIN(TestLayerTable)
#include "tst_LayerTable.moc"
