// Time and memory of the PDF report and the CSV table of full logger logs. Each log is read in
// full from an emulated logger through its model, as the program reads a live one, and made
// into a snapshot; each report and table is then written in a process of its own, so the peak
// memory printed is that process's alone. Beside the report's wall time the benchmark prints the
// bytes of drawing operators the report produced and the time zlib alone needs to compress those
// same bytes, load by load, at the same level: the report should take at most 1.5 times that.

#include "data/TabletDevice_Data.h"
#include "onewire/OneWireSession.h"
#include "onewire/TabletDevice.h"
#include "onewire/TabletDeviceFactory.h"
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
#include <ctime>
#include <memory>
#include <vector>

namespace {

constexpr int runs = 3;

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
    std::unique_ptr<SimChip> chip =
        entry->factory(SimRom::make(entry->family, 1), scenario, test.clock(), &error);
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
template<typename Use>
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
                       reinterpret_cast<const Bytef*>(pdf.constData() + at + marker.size()),
                       uLong(compressedLength))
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

void benchReport(const LogCase& log, const QString& folder)
{
    std::unique_ptr<TabletDevice_Data> snapshot = readSnapshot(log);
    if (!snapshot)
        return;
    const double before = peakMiB();
    const QString path = folder + QStringLiteral("/%1.pdf").arg(QString::fromLatin1(log.name));
    qint64 best = 0;
    qint64 bestCpu = 0;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        const qint64 cpuStart = cpuNs();
        const QString failure = snapshot->savePdf(path);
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
    std::vector<unsigned char> compressed;
    qint64 operatorBytes = 0;
    qint64 zlibBest = 0;
    qint64 zlibBestCpu = 0;
    for (int run = 0; run < runs; ++run) {
        qint64 zlibNs = 0;
        qint64 zlibCpu = 0;
        operatorBytes = 0;
        const bool read = forEachContentLoad(pdf, [&](const QByteArray& load) {
            compressed.resize(compressBound(uLong(load.size())));
            uLongf length = uLongf(compressed.size());
            QElapsedTimer timer;
            timer.start();
            const qint64 cpuStart = cpuNs();
            compress(compressed.data(), &length, reinterpret_cast<const Bytef*>(load.constData()),
                     uLong(load.size()));
            zlibCpu += cpuNs() - cpuStart;
            zlibNs += timer.nsecsElapsed();
            operatorBytes += load.size();
        });
        if (!read) {
            std::printf("%-24s the report's content streams do not read back\n", log.name);
            return;
        }
        zlibBest = run == 0 ? zlibNs : qMin(zlibBest, zlibNs);
        zlibBestCpu = run == 0 ? zlibCpu : qMin(zlibBestCpu, zlibCpu);
    }
    std::printf("%-24s report %4d pages %7.1f KiB, peak %5.1f MiB (%5.1f before the report), "
                "operators %lld bytes\n"
                "%-24s   wall %7.1f ms, zlib alone %7.1f ms, ratio %.2f; "
                "CPU %7.1f ms, zlib alone %7.1f ms, ratio %.2f\n",
                log.name, pageCount(pdf), pdf.size() / 1024.0, peak, before, operatorBytes, "",
                best / 1e6, zlibBest / 1e6, double(best) / double(zlibBest), bestCpu / 1e6,
                zlibBestCpu / 1e6, double(bestCpu) / double(zlibBestCpu));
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
    std::printf("%-24s table  %7.1f KiB, peak %5.1f MiB (%5.1f before the table), wall %7.1f ms\n",
                log.name, QFile(path).size() / 1024.0, peakMiB(), before, best / 1e6);
}

// Runs one measurement in a child process of its own.
template<typename Bench>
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

}

int main(int argc, char** argv)
{
    const QJsonObject sine{{QStringLiteral("mean"), 21.0},
                           {QStringLiteral("swing"), 6.0},
                           {QStringLiteral("periodHours"), 2.0}};
    // Missions sampling every second, started as many seconds ago as the log holds samples.
    const auto fullLog = [&sine](double samples, bool highResolution) {
        return QJsonObject{{QStringLiteral("temperature"), sine},
                           {QStringLiteral("mission"),
                            QJsonObject{{QStringLiteral("started"), -samples},
                                        {QStringLiteral("rate"), 1},
                                        {QStringLiteral("seconds"), true},
                                        {QStringLiteral("temperatureHighResolution"),
                                         highResolution}}}};
    };
    const LogCase logs[] = {
        // A DS1925 log holds 125,440 samples at 8 bits or 62,720 at 16 bits.
        {"DS1925L 125440 x 8-bit", "DS1925", fullLog(125440, false)},
        {"DS1925L 62720 x 16-bit", "DS1925", fullLog(62720, true)},
        {"DS1922L 8192 x 8-bit", "DS1922L", fullLog(8192, false)},
    };

    // bench_report [FOLDER]: keeps the files written in FOLDER, to look at them.
    QTemporaryDir temporary;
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
