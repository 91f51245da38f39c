// Time and memory of the PDF report and the CSV table of full logger logs. Each log is read in
// full from an emulated logger through its model, as the program reads a live one, and made
// into a snapshot; each report and table is then written in a process of its own, so the peak
// memory printed is that process's alone. The report is also made the way a user makes it, by
// a whole `kvltool convert --pdf` process from the log's KVL file, timed from start to exit.
//
// The yardstick is zlib alone: the report's drawing operators, decompressed beforehand, are
// compressed load by load through one deflate stream reset between loads, at the same level,
// and only the compression is timed. The whole kvltool process should take at most 1.0 times
// that, with a peak memory under 64 MiB.

#include "data/TabletDevice_Data.h"
#include "onewire/OneWireSession.h"
#include "onewire/TabletDevice.h"
#include "onewire/TabletDeviceFactory.h"
#include "report/SnapshotReport.h"
#include "sim/SimChipRegistry.h"
#include "sim/SimRom.h"
#include "tests/support/SimTestLine.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <vector>

namespace {

constexpr int runs = 5;

struct LogCase
{
    const char* name;
    const char* model;
    QJsonObject scenario;
};

// CPU time of this process: steadier than wall time on a busy machine.
qint64 cpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

double peakMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// Reads the emulated logger in full and returns its snapshot, or null with a reason printed.
std::unique_ptr<TabletDevice_Data> readSnapshot(const LogCase& log)
{
    const SimChipRegistry::Entry* entry = SimChipRegistry::find(QString::fromLatin1(log.model));
    if (!entry || !TabletDeviceFactory::families().contains(entry->family)) {
        std::printf("%-24s no emulator or no model for %s\n", log.name, log.model);
        return nullptr;
    }
    SimTestLine test;
    QJsonObject scenario = log.scenario;
    scenario.insert(QStringLiteral("model"), QString::fromLatin1(log.model));
    QString error;
    std::unique_ptr<SimChip> chip = entry->factory(SimRom::make(entry->family, 1), scenario, test.clock(), &error);
    if (!chip) {
        std::printf("%-24s emulator refused the log: %s\n", log.name, qPrintable(error));
        return nullptr;
    }
    test.addChip(std::move(chip));
    TabletDevice* device = test.session().device(0);
    bool finished = false;
    int percent = 0;
    while (device && !finished) {
        if (!device->readNext(&finished, &percent))
            device = nullptr;
    }
    if (!device) {
        std::printf("%-24s reading the logger failed\n", log.name);
        return nullptr;
    }
    device->decode();
    return std::make_unique<TabletDevice_Data>(device);
}

// The content streams of a written report, decompressed one at a time, handed to `use`.
template <typename Use>
bool forEachContentLoad(const QByteArray& pdf, Use use)
{
    const QByteArray marker = ">> \nstream\n";
    for (int at = pdf.indexOf(marker); at >= 0; at = pdf.indexOf(marker, at + 1)) {
        const int header = pdf.lastIndexOf("<</Length ", at);
        const QList<QByteArray> fields = pdf.mid(header + 10, at - header - 10).split(' ');
        const int compressedLength = fields.value(0).split('/').value(0).toInt();
        const int length = fields.value(1).toInt();
        QByteArray load(length, '\0');
        uLongf loadLength = uLongf(length);
        if (uncompress(reinterpret_cast<Bytef*>(load.data()), &loadLength,
                       reinterpret_cast<const Bytef*>(pdf.constData() + at + marker.size()), uLong(compressedLength))
                != Z_OK
            || loadLength != uLongf(length))
            return false;
        use(load);
    }
    return true;
}

int pageCount(const QByteArray& pdf)
{
    const int tree = pdf.lastIndexOf("/Type /Pages\n");
    const int count = pdf.indexOf("/Count ", tree);
    return tree < 0 || count < 0 ? 0 : pdf.mid(count + 7, 12).split('\n').value(0).toInt();
}

// Wall and CPU time of zlib alone compressing `loads` through one deflate stream, best of runs.
struct Yardstick
{
    qint64 wallNs = 0;
    qint64 cpuNs = 0;
};

Yardstick zlibAlone(const std::vector<QByteArray>& loads)
{
    Yardstick best;
    z_stream stream{};
    if (deflateInit(&stream, Z_DEFAULT_COMPRESSION) != Z_OK)
        return best;
    std::vector<unsigned char> compressed;
    for (const QByteArray& load : loads)
        compressed.resize(qMax<size_t>(compressed.size(), deflateBound(&stream, uLong(load.size()))));
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        const qint64 cpuStart = cpuNs();
        for (const QByteArray& load : loads) {
            deflateReset(&stream);
            stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(load.constData()));
            stream.avail_in = uInt(load.size());
            stream.next_out = compressed.data();
            stream.avail_out = uInt(compressed.size());
            deflate(&stream, Z_FINISH);
        }
        const qint64 cpu = cpuNs() - cpuStart;
        const qint64 wall = timer.nsecsElapsed();
        best.wallNs = run == 0 ? wall : qMin(best.wallNs, wall);
        best.cpuNs = run == 0 ? cpu : qMin(best.cpuNs, cpu);
    }
    deflateEnd(&stream);
    return best;
}

struct ProcessRun
{
    qint64 wallNs = 0;
    qint64 cpuNs = 0;
    double peakMiB = 0;
    bool ok = false;
};

// `kvltool convert --pdf` of one KVL file, from the process's start to its exit, best of runs.
// The peak memory is an upper bound: it also counts the forked copy of this process before it
// turns into kvltool.
ProcessRun convertProcess(const QString& kvl, const QString& folder)
{
    const QByteArray tool = QFile::encodeName(QCoreApplication::applicationDirPath() + QStringLiteral("/kvltool"));
    const QByteArray out = QFile::encodeName(folder);
    const QByteArray file = QFile::encodeName(kvl);
    ProcessRun best;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        const pid_t child = fork();
        if (child == 0) {
            if (!std::freopen("/dev/null", "w", stdout))
                _exit(127);
            execl(tool.constData(), tool.constData(), "convert", "--pdf", "--overwrite", "--out", out.constData(),
                  file.constData(), static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        rusage usage{};
        if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            return {};
        const qint64 wall = timer.nsecsElapsed();
        const qint64 cpu = (qint64(usage.ru_utime.tv_sec) + usage.ru_stime.tv_sec) * 1000000000
            + (qint64(usage.ru_utime.tv_usec) + usage.ru_stime.tv_usec) * 1000;
        best.wallNs = run == 0 ? wall : qMin(best.wallNs, wall);
        best.cpuNs = run == 0 ? cpu : qMin(best.cpuNs, cpu);
        best.peakMiB = qMax(best.peakMiB, usage.ru_maxrss / 1024.0);
    }
    best.ok = true;
    return best;
}

void benchReport(const LogCase& log, const QString& folder)
{
    std::unique_ptr<TabletDevice_Data> snapshot = readSnapshot(log);
    if (!snapshot)
        return;
    const double before = peakMiB();
    const QString base = folder + QLatin1Char('/') + QString::fromLatin1(log.name);
    const QString path = base + QStringLiteral(".pdf");
    qint64 best = 0;
    qint64 bestCpu = 0;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        const qint64 cpuStart = cpuNs();
        const QString failure = savePdf(*snapshot, path);
        const qint64 cpu = cpuNs() - cpuStart;
        const qint64 elapsed = timer.nsecsElapsed();
        if (!failure.isEmpty()) {
            std::printf("%-24s report failed: %s\n", log.name, qPrintable(failure));
            return;
        }
        best = run == 0 ? elapsed : qMin(best, elapsed);
        bestCpu = run == 0 ? cpu : qMin(bestCpu, cpu);
    }
    const double peak = peakMiB();

    QFile file(path);
    file.open(QIODevice::ReadOnly);
    const QByteArray pdf = file.readAll();
    std::vector<QByteArray> loads;
    qint64 operatorBytes = 0;
    const bool read = forEachContentLoad(pdf, [&](const QByteArray& load) {
        loads.push_back(load);
        operatorBytes += load.size();
    });
    if (!read) {
        std::printf("%-24s the report's content streams do not read back\n", log.name);
        return;
    }
    const Yardstick zlib = zlibAlone(loads);

    const QString kvl = base + QStringLiteral(".kvl");
    const QString kvlFailure = snapshot->saveKvl(kvl);
    const ProcessRun tool = kvlFailure.isEmpty() ? convertProcess(kvl, folder) : ProcessRun{};

    std::printf("%-24s report %4d pages %7.1f KiB, peak %5.1f MiB (%5.1f before the report), "
                "operators %lld bytes\n"
                "%-24s   in process: wall %7.1f ms, CPU %7.1f ms\n"
                "%-24s   zlib alone, one reused stream: wall %7.1f ms, CPU %7.1f ms\n",
                log.name, pageCount(pdf), pdf.size() / 1024.0, peak, before, operatorBytes, "", best / 1e6,
                bestCpu / 1e6, "", zlib.wallNs / 1e6, zlib.cpuNs / 1e6);
    if (tool.ok) {
        std::printf("%-24s   kvltool convert --pdf: wall %7.1f ms, CPU %7.1f ms, peak %5.1f MiB "
                    "(%s 64 MiB)\n"
                    "%-24s   ratio to zlib alone (at most 1.00): wall %.2f, CPU %.2f\n",
                    "", tool.wallNs / 1e6, tool.cpuNs / 1e6, tool.peakMiB, tool.peakMiB < 64 ? "under" : "NOT under",
                    "", double(tool.wallNs) / double(zlib.wallNs), double(tool.cpuNs) / double(zlib.cpuNs));
    } else {
        std::printf("%-24s   kvltool convert --pdf failed (%s)\n", "",
                    kvlFailure.isEmpty() ? "see its exit status" : qPrintable(kvlFailure));
    }
}

void benchCsv(const LogCase& log, const QString& folder)
{
    std::unique_ptr<TabletDevice_Data> snapshot = readSnapshot(log);
    if (!snapshot)
        return;
    const double before = peakMiB();
    const QString path = folder + QStringLiteral("/%1.csv").arg(QString::fromLatin1(log.name));
    qint64 best = 0;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        const QString failure = snapshot->saveCsv(path);
        const qint64 elapsed = timer.nsecsElapsed();
        if (!failure.isEmpty()) {
            std::printf("%-24s table failed: %s\n", log.name, qPrintable(failure));
            return;
        }
        best = run == 0 ? elapsed : qMin(best, elapsed);
    }
    std::printf("%-24s table  %7.1f KiB, peak %5.1f MiB (%5.1f before the table), wall %7.1f ms\n", log.name,
                QFile(path).size() / 1024.0, peakMiB(), before, best / 1e6);
}

// Runs one measurement in a child process of its own.
template <typename Bench>
void inChild(Bench bench, int argc, char** argv)
{
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        QCoreApplication app(argc, argv);
        bench();
        std::fflush(stdout);
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
}

} // namespace

int main(int argc, char** argv)
{
    const QJsonObject sine{
        {QStringLiteral("mean"), 21.0}, {QStringLiteral("swing"), 6.0}, {QStringLiteral("periodHours"), 2.0}};
    // Missions sampling every second, started as many seconds ago as the log holds samples.
    const auto fullLog = [&sine](double samples, bool highResolution) {
        return QJsonObject{{QStringLiteral("temperature"), sine},
                           {QStringLiteral("mission"),
                            QJsonObject{{QStringLiteral("started"), -samples},
                                        {QStringLiteral("rate"), 1},
                                        {QStringLiteral("seconds"), true},
                                        {QStringLiteral("temperatureHighResolution"), highResolution}}}};
    };
    const LogCase logs[] = {
        // A DS1925 log holds 125,440 samples at 8 bits or 62,720 at 16 bits; 70,000 samples
        // make a report of 207 pages.
        {"DS1925L 70000 x 8-bit", "DS1925", fullLog(70000, false)},
        {"DS1925L 125440 x 8-bit", "DS1925", fullLog(125440, false)},
        {"DS1925L 62720 x 16-bit", "DS1925", fullLog(62720, true)},
        {"DS1922L 8192 x 8-bit", "DS1922L", fullLog(8192, false)},
    };

    // bench_report [FOLDER]: keeps the files written in FOLDER, to look at them.
    QTemporaryDir temporary;
    // The kvltool runs take the default settings, not the user's.
    qputenv("HOME", QFile::encodeName(temporary.path()));
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temporary.path();
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "cannot create the folder %s\n", qPrintable(folder));
        return 1;
    }
    std::printf("Best of %d runs each; files in %s.\n", runs, qPrintable(folder));
    for (const LogCase& log : logs) {
        inChild([&] { benchReport(log, folder); }, argc, argv);
        inChild([&] { benchCsv(log, folder); }, argc, argv);
    }
    return 0;
}
