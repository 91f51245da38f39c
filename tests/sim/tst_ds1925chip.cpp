// The DS1925 emulator fed byte by byte, the way a master drives the function layer after a
// select. Expected bytes come from the chip notes (CRC vectors, frame layouts).
#include "sim/SimScenario.h"

#include "core/Crc16.h"
#include "line/OneWireCrc.h"
#include "sim/SimClock.h"
#include "sim/chips/Ds1925Chip.h"

#include <QtTest>

namespace {

// With the read password below, every password test drives passwords through setPasswords or a
// register write and never relies on the chip's defaults.
const QByteArray fullPassword = QByteArrayLiteral("FULL-PW!");
const QByteArray readPassword = QByteArrayLiteral("read-pw1");
// Eight 0xFF bytes serve as the password whenever a frame needs one but the chip is meant to
// accept it with no password set, or to refuse it.
const QByteArray blankPassword(8, char(0xFF));

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

// A master on a line with only this chip, selected before every command.
struct Master
{
    SimClock& clock;
    Ds1925Chip& chip;

    // Each byte costs one exchange without strong pull-up, so the result holds exactly as many
    // bytes as were sent; what the chip returns while the master writes is simply collected.
    QByteArray send(const QByteArray& out)
    {
        QByteArray in;
        for (char c : out)
            in.append(char(chip.exchange(quint8(c), false)));
        return in;
    }
    // Reading means writing 0xFF and keeping what comes back, as a 1-Wire master does.
    QByteArray read(int count) { return send(QByteArray(count, char(0xFF))); }

    // Sends a command frame and checks the chip's CRC over it; false when the CRC is wrong.
    bool frame(quint8 sub, const QByteArray& parameters)
    {
        // Every frame starts from a reset, matching the Master comment that the chip is selected
        // before each command, so a frame never continues where an earlier one stopped.
        chip.reset();
        // The length byte counts the sub-command plus its parameters, e.g. stop mission with an
        // 8-byte password gives 0x66, 0x09, 0xBB, the first vector in frameCrcMatchesNoteVectors.
        const QByteArray header = bytes({0x66, 1 + parameters.size(), sub}) + parameters;
        send(header);
        // When the two CRC bytes the chip sends back match, the CRC-16 over the header plus those
        // bytes comes out at the fixed residue 0xB001.
        return crc16(header + read(2), 0) == 0xB001;
    }
    // Release byte with (or without) strong pull-up, the pulse, then the result byte.
    quint8 release(int pulseMs, bool strongPullup = true)
    {
        // Only this exchange carries the strong pull-up flag. The pulse then elapses on the shared
        // clock, so the chip can judge both whether the pull-up was held and how long the pulse
        // lasted.
        chip.exchange(0xFF, strongPullup);
        clock.advanceMs(pulseMs);
        return quint8(read(1)[0]);
    }
    quint8 command(quint8 sub, const QByteArray& parameters, int pulseMs)
    {
        // A frame that fails its CRC yields 0, which none of the result bytes compared below uses,
        // so a CRC failure shows up as a plain mismatch.
        return frame(sub, parameters) ? release(pulseMs) : 0;
    }

    // One page of a read memory frame: data and its CRC; empty when the CRC is wrong.
    QByteArray page(int length)
    {
        const QByteArray data = read(length);
        // An empty array on CRC failure makes a following QCOMPARE against real data fail instead
        // of matching garbage.
        return crc16(data + read(2), 0) == 0xB001 ? data : QByteArray();
    }
    QByteArray readMemory(int ta1, int ta2, const QByteArray& password, int length, quint8* result = nullptr)
    {
        // When the frame CRC fails, *result is left as the caller set it.
        if (!frame(0x44, bytes({ta1, ta2}) + password))
            return {};
        const quint8 r = release(5);
        if (result)
            *result = r;
        // After a refused read (0x77 or 0x11 in the tests), the bytes read here are expected to
        // fail the CRC, so the call returns empty.
        return page(length);
    }

    void writeScratchpad(int address, const QByteArray& data)
    {
        chip.reset();
        // The target address goes low byte first, then high byte, ahead of the data.
        send(bytes({0x0F, address & 0xFF, address >> 8}) + data);
        // Two CRC bytes are read only when the data runs up to the end of a 32-byte page, e.g.
        // 0x80 with 32 bytes gives 0 + 32 = 32. A 17-byte write at 0x227 gives 7 + 17 = 24 and
        // reads none.
        if (((address & 0x1F) + data.size()) == 32)
            read(2);
    }
    // Reads the scratchpad back and copies it with the authorization it reports.
    quint8 copy(const QByteArray& password)
    {
        chip.reset();
        send(bytes({0xAA}));
        // Whatever three authorization bytes the chip reports are passed unchanged into the copy
        // frame, so a copy made through this helper always echoes the scratchpad's own
        // authorization.
        const QByteArray authorization = read(3);
        return command(0x99, authorization + password, 5);
    }
    quint8 write(int address, const QByteArray& data, const QByteArray& password)
    {
        writeScratchpad(address, data);
        return copy(password);
    }
};

} // namespace

class TestDs1925Chip : public QObject
{
    Q_OBJECT

private:
    // QtTest runs every slot on one object, so pulses that tests advance on this clock carry over
    // into later tests. Tests that need exact timing build their own SimClock.
    SimClock m_clock{QDateTime(QDate(2024, 3, 1), QTime(12, 0), Qt::UTC)};

private slots:
    void romCarriesFamilyAndCrc()
    {
        Ds1925Chip chip(m_clock, 0x0000123456789AULL);
        const QByteArray rom = chip.rom();
        QCOMPARE(rom.size(), 8);
        QCOMPARE(quint8(rom[0]), quint8(0x53));
        // The serial's low byte 0x9A follows the family byte, so the 56-bit number is stored
        // little-endian after it.
        QCOMPARE(quint8(rom[1]), quint8(0x9A));
        // With the CRC as the last byte, the CRC-8 over all eight bytes comes out as zero.
        QCOMPARE(OneWireCrc::crc8(rom), quint8(0));
    }

    void frameCrcMatchesNoteVectors_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<QByteArray>("crc");
        QTest::newRow("stop mission") << bytes({0x66, 0x09, 0xBB}) + blankPassword << bytes({0xC8, 0x2A});
        QTest::newRow("forced conversion") << bytes({0x66, 0x01, 0x4B}) << bytes({0x5E, 0x47});
    }
    void frameCrcMatchesNoteVectors()
    {
        QFETCH(QByteArray, frame);
        QFETCH(QByteArray, crc);
        Ds1925Chip chip(m_clock, 1);
        Master master{m_clock, chip};
        // No reset and no master CRC check here: the raw frame is sent and the two bytes the chip
        // returns are compared directly with the vectors.
        master.send(frame);
        QCOMPARE(master.read(2), crc);
    }

    void readsRegisterPagesByAddressAndLogByPage()
    {
        Ds1925Chip chip(m_clock, 1);
        chip.setPasswords(readPassword, fullPassword, false);
        chip.pokeMemory(0x1000, QByteArray(64, char(0x5A)) + QByteArray(64, char(0x6B)));
        Master master{m_clock, chip};

        quint8 result = 0;
        // TA1 0x00 with TA2 0x02 addresses memory offset 0x200, the register page compared on the
        // next lines.
        const QByteArray registers = master.readMemory(0x00, 0x02, blankPassword, 32, &result);
        QCOMPARE(result, quint8(0xAA));
        QCOMPARE(registers, chip.memory().mid(0x200, 32));
        // Register bytes 0 to 3 are assembled low byte first into a 32-bit value that must equal
        // the chip's clock count.
        QCOMPARE(quint32(quint8(registers[0]) | quint8(registers[1]) << 8 | quint8(registers[2]) << 16
                         | quint32(quint8(registers[3])) << 24),
                 chip.clockCount());
        QCOMPARE(quint8(registers[0x15]), quint8(0x08)); // memory cleared

        // Continuing the read: release, pulse, result, next page; passwords read as 00h.
        QCOMPARE(master.release(5), quint8(0xAA));
        const QByteArray second = master.page(32);
        // The continuation is the page at 0x220, so index 0x06 is memory 0x226 and mid(0x08, 16)
        // covers the two 8-byte passwords at 0x228 to 0x237.
        QCOMPARE(quint8(second[0x06]), quint8(0x00)); // configuration byte
        QCOMPARE(second.mid(0x08, 16), QByteArray(16, char(0)));

        // Log pages: 32-byte page number 128 with 0xC0 in TA2, 64 bytes each.
        QCOMPARE(master.readMemory(0x80, 0xC0, blankPassword, 64), QByteArray(64, char(0x5A)));
        QCOMPARE(master.release(5), quint8(0xAA));
        QCOMPARE(master.page(64), QByteArray(64, char(0x6B)));
        // Two 64-byte log pages from 0x1000 end the read at 0x1000 + 128 = 0x1080.
        QCOMPARE(chip.readExtent(), 0x1080);
        QVERIFY(chip.violations().isEmpty());
    }

    void refusesBadAddresses_data()
    {
        QTest::addColumn<int>("ta1");
        QTest::addColumn<int>("ta2");
        QTest::newRow("byte address past the registers") << 0x40 << 0x02;
        QTest::newRow("64-byte page below the log") << 0x10 << 0xC0;
        QTest::newRow("page past the log") << 0xD0 << 0x8F;
    }
    void refusesBadAddresses()
    {
        QFETCH(int, ta1);
        QFETCH(int, ta2);
        Ds1925Chip chip(m_clock, 1);
        Master master{m_clock, chip};
        quint8 result = 0;
        QVERIFY(master.readMemory(ta1, ta2, blankPassword, 32, &result).isEmpty());
        QCOMPARE(result, quint8(0x77));
    }

    void strongPullupIsRequired()
    {
        Ds1925Chip chip(m_clock, 1);
        chip.startMission({});
        Master master{m_clock, chip};

        // Released without strong pull-up: a violation, and the mission goes on.
        QVERIFY(master.frame(0xBB, blankPassword));
        // Released without pull-up, the result reads as 0xFF and bit 0x02 of status byte 0x215
        // stays set, so the mission is still running.
        QCOMPARE(master.release(10, false), quint8(0xFF));
        QCOMPARE(chip.violations().size(), 1);
        QVERIFY(chip.memory()[0x215] & 0x02);

        // Pull-up dropped before the command finished.
        chip.clearViolations();
        QVERIFY(master.frame(0xBB, blankPassword));
        QCOMPARE(master.release(2), quint8(0xFF));
        QCOMPARE(chip.violations().size(), 1);
        QVERIFY(chip.memory()[0x215] & 0x02);

        chip.clearViolations();
        QCOMPARE(master.command(0xBB, blankPassword, 5), quint8(0xAA));
        QVERIFY(!(chip.memory()[0x215] & 0x02));
        QVERIFY(chip.violations().isEmpty());
    }

    void passwordsGuardReadsAndCommands()
    {
        Ds1925Chip chip(m_clock, 1);
        chip.setPasswords(readPassword, fullPassword, true);
        chip.startMission({});
        Master master{m_clock, chip};

        quint8 result = 0;
        // The third setPasswords argument is true here, so the blank password is refused with 0x11
        // and logged as one violation.
        QVERIFY(master.readMemory(0x00, 0x02, blankPassword, 32, &result).isEmpty());
        QCOMPARE(result, quint8(0x11));
        QCOMPARE(chip.violations().size(), 1);
        QCOMPARE(master.readMemory(0x00, 0x02, readPassword, 32), chip.memory().mid(0x200, 32));
        QCOMPARE(master.readMemory(0x00, 0x02, fullPassword, 32), chip.memory().mid(0x200, 32));

        // The read password does not stop a mission; the full one does.
        QCOMPARE(master.command(0xBB, readPassword, 5), quint8(0x11));
        QCOMPARE(master.command(0xBB, fullPassword, 5), quint8(0xAA));
        QVERIFY(!(chip.memory()[0x215] & 0x02));
    }

    void userMemoryIsFlash()
    {
        Ds1925Chip chip(m_clock, 1);
        Master master{m_clock, chip};
        // Padding with 0xFF fills a whole 32-byte page, so writeScratchpad also reads the page
        // CRC.
        const QByteArray first = QByteArrayLiteral("first comment").leftJustified(32, char(0xFF));
        const QByteArray second = QByteArrayLiteral("other text").leftJustified(32, char(0xFF));

        QCOMPARE(master.write(0x80, first, blankPassword), quint8(0xAA));
        QCOMPARE(chip.memory().mid(0x80, 32), first);
        // A copy whose authorization differs from the scratchpad's is refused.
        QCOMPARE(master.command(0x99, bytes({0x80, 0x00, 0x10}) + blankPassword, 5), quint8(0x33));

        // Programming over written bytes only clears bits: a write error until cleared.
        QCOMPARE(master.write(0x80, second, blankPassword), quint8(0x44));
        // This clear (parameter 0x00, 15 ms pulse) is expected to leave all of memory below 0x200
        // at 0xFF, after which the same write succeeds.
        QCOMPARE(master.command(0x96, bytes({0x00}) + blankPassword, 15), quint8(0xAA));
        QCOMPARE(chip.memory().left(0x200), QByteArray(0x200, char(0xFF)));
        QCOMPARE(master.write(0x80, second, blankPassword), quint8(0xAA));
        QCOMPARE(chip.memory().mid(0x80, 32), second);
    }

    void registersAreWritableOnlyBetweenMissions()
    {
        Ds1925Chip chip(m_clock, 1);
        Master master{m_clock, chip};
        // Bytes 0x20C (latest temperature) and 0x215 (status) are read-only.
        QByteArray page = chip.memory().mid(0x200, 32);
        page[0x08] = char(0x40);
        page[0x09] = char(0x90);
        page[0x0C] = char(0x12);
        page[0x15] = char(0x02);
        QCOMPARE(master.write(0x200, page, blankPassword), quint8(0xAA));
        const QByteArray now = chip.memory();
        QCOMPARE(quint8(now[0x208]), quint8(0x40));
        QCOMPARE(quint8(now[0x209]), quint8(0x90));
        // The written 0x12 and 0x02 are dropped: 0x20C stays 0 and 0x215 keeps only its
        // memory-cleared bit 0x08.
        QCOMPARE(quint8(now[0x20C]), quint8(0x00));
        QCOMPARE(quint8(now[0x215]), quint8(0x08));

        chip.startMission({});
        page[0x08] = char(0x41);
        QCOMPARE(master.write(0x200, page, blankPassword), quint8(0x22));
        // The refused write leaves 0x208 at the low code that startMission({}) set from a default
        // MissionSetup.
        QCOMPARE(quint8(chip.memory()[0x208]), quint8(Ds1925Chip::MissionSetup().lowCode));
    }

    void passwordsAreWrittenWithTheControlByteAndReadAsZero()
    {
        Ds1925Chip chip(m_clock, 1);
        Master master{m_clock, chip};
        QCOMPARE(master.write(0x227, bytes({0xAA}) + readPassword + fullPassword, blankPassword), quint8(0xAA));
        // The control byte 0xAA is stored, but the 16 password bytes read back as zeros.
        QCOMPARE(chip.memory().mid(0x227, 17), bytes({0xAA}) + QByteArray(16, char(0)));

        quint8 result = 0;
        master.readMemory(0x00, 0x02, blankPassword, 32, &result);
        // After the passwords are set by a register write, the blank password is refused just as
        // after setPasswords with true.
        QCOMPARE(result, quint8(0x11));
        QCOMPARE(master.readMemory(0x00, 0x02, readPassword, 32).size(), 32);
    }

    void missionStartedByFramesLogsWithoutWrapping()
    {
        // A private clock keeps the two-day advance below from moving the shared m_clock.
        SimClock virtualClock(QDateTime(QDate(2024, 3, 1), QTime(12, 0), Qt::UTC));
        Ds1925Chip chip(virtualClock, 1);
        Master master{virtualClock, chip};
        chip.queueTemperatures({-41.0, 20.0, 24.5, 90.0});

        // Registers: every 2 s (seconds sampling), 16-bit, thresholds, both alarms, 1 minute delay.
        QByteArray page = chip.memory().mid(0x200, 32);
        page[0x06] = 2;
        page[0x07] = 0;
        page[0x08] = char(82 + 2 * 0); // low alarm at 0 °C
        // Codes follow 82 + 2 × °C, so 0 °C gives 82 and 30 °C gives 142.
        page[0x09] = char(82 + 2 * 30); // high alarm at 30 °C
        page[0x10] = 0x03;
        page[0x12] = 0x03;
        page[0x13] = 0x05;
        page[0x16] = 1;
        QCOMPARE(master.write(0x200, page, blankPassword), quint8(0xAA));
        QCOMPARE(master.command(0xDD, blankPassword, 5), quint8(0xAA));

        const QByteArray started = chip.memory();
        QCOMPARE(quint8(started[0x215]) & 0x0A, 0x02); // in progress, no longer cleared
        QCOMPARE(started.mid(0x219, 4), started.mid(0x200, 4)); // stamped at the start command
        QCOMPARE(started.mid(0x260, 0x20), started.mid(0x200, 0x20)); // backup copy

        // Nothing before the delay; then a sample every 2 s.
        virtualClock.advanceMs(59000);
        QCOMPARE(chip.memory().mid(0x220, 3), QByteArray(3, char(0)));
        // The total reaches 66 s, giving samples at 60, 62, 64 and 66 s: count 4, stored low byte
        // first.
        virtualClock.advanceMs(1000 + 3 * 2000);
        const QByteArray logged = chip.memory();
        QCOMPARE(logged.mid(0x220, 3), bytes({4, 0, 0}));
        // Each entry puts its 82 + 2 × °C byte first: 20.0 gives 0x7A and 24.5 gives 0x83. −41.0
        // and 90.0 land at 0x00 0x00 and 0xFF 0xE0. The ninth byte is the untouched 0xFF after the
        // four entries.
        QCOMPARE(logged.mid(0x1000, 9), bytes({0x00, 0x00, 0x7A, 0x00, 0x83, 0x00, 0xFF, 0xE0, 0xFF}));
        QCOMPARE(quint8(logged[0x214]) & 0x03, 0x03); // both alarm flags
        // The latest temperature is held with the byte order reversed from the log, 0xE0 then
        // 0xFF.
        QCOMPARE(quint8(logged[0x20C]), quint8(0xE0));
        QCOMPARE(quint8(logged[0x20D]), quint8(0xFF));

        // Voltage is refused while the mission runs.
        QCOMPARE(master.command(0x33, {}, 15), quint8(0x22));

        // The log fills up and the mission ends there: 62720 16-bit entries, nothing further.
        virtualClock.advanceMs(qint64(62720) * 2000);
        const QByteArray full = chip.memory();
        // The count stops at 62720 = 0xF500, stored as 00 F5 00, even though the last advance
        // alone covers 62720 more samples after the four already taken. The log never wraps.
        QCOMPARE(full.mid(0x220, 3), bytes({0x00, 0xF5, 0x00}));
        QVERIFY(!(full[0x215] & 0x02));
        QCOMPARE(full.size(), Ds1925Chip::memorySize);
    }

    void clearMemoryResetsTheMission()
    {
        Ds1925Chip chip(m_clock, 1);
        Master master{m_clock, chip};
        chip.startMission({});
        // A 1500 ms clear is refused with 0x22 while the mission runs; it must be stopped first.
        QCOMPARE(master.command(0x96, bytes({0x01}) + blankPassword, 1500), quint8(0x22));
        QCOMPARE(master.command(0xBB, blankPassword, 5), quint8(0xAA));
        // A start on an uncleared memory is refused.
        QCOMPARE(master.command(0xDD, blankPassword, 5), quint8(0x77));
        QCOMPARE(master.command(0x96, bytes({0x01}) + blankPassword, 1500), quint8(0xAA));
        const QByteArray cleared = chip.memory();
        QCOMPARE(quint8(cleared[0x215]) & 0x0A, 0x08);
        // Clearing sets the 0x219 stamp back to 0xFF bytes and zeroes the sample count at 0x220.
        QCOMPARE(cleared.mid(0x219, 4), QByteArray(4, char(0xFF)));
        QCOMPARE(cleared.mid(0x220, 3), QByteArray(3, char(0)));
        QCOMPARE(quint8(cleared[0x213]), quint8(0));
    }

    void reportsSupplyVoltage()
    {
        Ds1925Chip chip(m_clock, 1);
        chip.setSupplyVoltage(3.3);
        Master master{m_clock, chip};
        QCOMPARE(master.command(0x33, {}, 15), quint8(0xAA));
        const QByteArray value = master.page(2);
        // The reading arrives low byte first, with its CRC checked by page(2).
        QCOMPARE(value, bytes({3379 & 0xFF, 3379 >> 8}));
    }

    void scenarioEntryBuildsARunningProtectedMission()
    {
        const QByteArray json = R"({
            "clock": "2024-03-01T12:00:00Z",
            "loggers": [ { "model": "DS1925", "serial": "0000000000A1", "voltage": 2.9,
                "passwords": { "full": "1925" },
                "temperature": { "mean": 5.0, "swing": 0.0 },
                "mission": { "started": -3600, "rate": 10, "temperatureHighResolution": true, "low": 2.0, "high": 8.0 },
                "memory": { "0x80": "41 42 00" } } ] })";
        QString error;
        const std::shared_ptr<SimLine> line = SimScenario::fromJson(json, &error);
        QVERIFY2(line, qPrintable(error));
        // The DS1925 is expected to be the last chip added to the bus; the reference dynamic_cast
        // throws std::bad_cast if it is not.
        auto& chip = dynamic_cast<Ds1925Chip&>(line->bus().chip(line->bus().chipCount() - 1));
        QCOMPARE(quint8(chip.rom()[0]), quint8(0x53));

        const QByteArray memory = chip.memory();
        QVERIFY(memory[0x215] & 0x02);
        // The scenario's full password turns on enforcement, which shows up as control byte 0xAA
        // at 0x227.
        QCOMPARE(quint8(memory[0x227]), quint8(0xAA));
        QCOMPARE(memory.mid(0x220, 3), bytes({7, 0, 0})); // an hour of 10-minute samples, both ends
        QCOMPARE(memory.mid(0x1000, 2), bytes({0x5C, 0x00})); // 5.0 °C in 16 bits
        // The low and high limits 2.0 and 8.0 °C map to 82 + 4 = 86 and 82 + 16 = 98.
        QCOMPARE(quint8(memory[0x208]), quint8(86));
        QCOMPARE(quint8(memory[0x209]), quint8(98));
        QCOMPARE(memory.mid(0x80, 3), bytes({0x41, 0x42, 0x00}));

        // The blank read password reads; stopping needs the full one.
        Master master{line->bus().clock(), chip};
        QCOMPARE(master.readMemory(0x00, 0x02, blankPassword, 32).size(), 32);
        QCOMPARE(master.command(0xBB, blankPassword, 5), quint8(0x11));
        // The four-character password only matches once padded with 00h to eight bytes.
        QCOMPARE(master.command(0xBB, QByteArrayLiteral("1925").leftJustified(8, char(0)), 5), quint8(0xAA));
    }

    void builtInLineHoldsARunningDs1925()
    {
        QString error;
        const std::shared_ptr<SimLine> line = SimScenario::loadLine(SimScenario::builtInFile(), &error);
        QVERIFY2(line, qPrintable(error));
        bool found = false;
        for (int i = 0; i < line->bus().chipCount(); ++i) {
            if (auto* chip = dynamic_cast<Ds1925Chip*>(&line->bus().chip(i))) {
                const QByteArray memory = chip->memory();
                QVERIFY(memory[0x215] & 0x02);
                QCOMPARE(quint8(memory[0x227]), quint8(0xAA));
                // A nonzero low or high byte of the sample count at 0x220 shows the built-in
                // mission has already logged.
                QVERIFY(memory[0x220] || memory[0x221]);
                found = true;
            }
        }
        // The loop checks every DS1925 on the line; this fails only when none is present.
        QVERIFY(found);
    }
};

QTEST_GUILESS_MAIN(TestDs1925Chip)
#include "tst_ds1925chip.moc"
