#include "serial/Ds2480bAdapter.h"

#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(serialLog, "kv.onewire", QtWarningMsg)

// Reserved codes: to data mode, to command mode, end of a pulse.
constexpr char dataMode = char(0xE1);
constexpr char commandMode = char(0xE3);
constexpr char endPulse = char(0xF1);

// Communication commands (bit 7 and bit 0 set), speed in bits 3..2.
constexpr quint8 resetCommand = 0xC1;
constexpr quint8 bitCommand = 0x81;
constexpr quint8 bitValueOne = 0x10;
constexpr quint8 bitPullupAfter = 0x02;
constexpr quint8 acceleratorOn = 0xB1;
constexpr quint8 acceleratorOff = 0xA1;
constexpr quint8 flexibleSpeed = 0x04;
constexpr quint8 overdriveSpeed = 0x08;

// Configuration: flexible timing (slew 1.37 V/us, write-1 low 10 us, sample offset 8 us), read
// back the baud rate, one bit slot; then the strong pull-up held until F1h.
const QByteArray detectionBytes = QByteArray::fromHex("e3f117455b0f913f");
constexpr int detectionAnswerSize = 6;
constexpr quint8 readBaudCommand = 0x0F;
constexpr quint8 writeBaudCommand = 0x71;

constexpr int detectionAttempts = 3;
// The last detection attempt starts from power-up: DTR and RTS low long enough to drain the
// adapter's supply, then time for it to start.
constexpr int powerOffMs = 100;
constexpr int powerUpMs = 100;
// Before and after the host changes its rate: a USB-serial bridge may still hold the baud
// command when tcdrain returns, and the chip needs time to change its rate.
constexpr int baudSwitchWaitMs = 5;
constexpr int blockSize = 64;
constexpr int searchPathBytes = 16;

int baudCode(int baud)
{
    switch (baud) {
    case 19200:
        return 1;
    case 57600:
        return 2;
    case 115200:
        return 3;
    default:
        return 0;
    }
}

/// Bits 7..6 of a reset answer are set; bits 4..2 carry the chip revision, which varies
/// (DS2480, DS2480B and the chips that emulate one), bits 1..0 the presence.
bool isResetAnswer(quint8 answer)
{
    return (answer & 0xC0) == 0xC0;
}

bool romBit(const std::array<quint8, 8>& rom, int bit)
{
    return (rom[size_t(bit / 8)] >> (bit % 8)) & 1;
}

QByteArray escaped(const QByteArray& data)
{
    QByteArray out;
    out.reserve(data.size() + 4);
    for (char byte : data) {
        out.append(byte);
        // In data mode E3h switches to command mode unless it is sent twice.
        if (byte == commandMode)
            out.append(byte);
    }
    return out;
}

} // namespace

Ds2480bAdapter::Ds2480bAdapter(std::unique_ptr<ByteChannel> channel, const QString& name)
    : m_channel(std::move(channel))
    , m_name(name)
{ }

Ds2480bAdapter::~Ds2480bAdapter()
{
    if (m_pullupOn)
        endPullup();
}

QString Ds2480bAdapter::description() const
{
    return QStringLiteral("DS2480B, %1").arg(m_name);
}

quint8 Ds2480bAdapter::speedBits() const
{
    return m_speed == Speed::Overdrive ? overdriveSpeed : flexibleSpeed;
}

bool Ds2480bAdapter::failed(Status status)
{
    setStatus(status);
    return false;
}

bool Ds2480bAdapter::detectOnce()
{
    // A break is a master reset; the chip then takes one reset command at 9600 bit/s to
    // calibrate its timing and answers nothing to it.
    m_channel->setBaud(9600);
    m_baud = 9600;
    m_channel->sendBreak();
    m_channel->sleep(2);
    m_channel->discardInput();
    m_channel->write(QByteArray(1, char(resetCommand)));
    m_channel->drain();
    m_channel->sleep(4);
    m_channel->discardInput();
    m_mode = Mode::Command;
    m_speed = Speed::Standard;
    m_pullupArmed = m_pullupOn = false;
    // E3h F1h first: a chip that missed the break leaves data mode and any pull-up.
    if (!m_channel->write(detectionBytes))
        return false;
    const QByteArray answer = m_channel->read(detectionAnswerSize, m_timeoutMs);
    return answer.size() == detectionAnswerSize && (quint8(answer.at(3)) & 0xF1) == 0
        && ((quint8(answer.at(3)) >> 1) & 3) == 0 && (quint8(answer.at(4)) & 0xF0) == 0x90
        && quint8(answer.at(5)) == 0x3E;
}

bool Ds2480bAdapter::detect()
{
    for (int attempt = 0; attempt < detectionAttempts && !m_channel->isGone(); ++attempt) {
        // A chip the break does not reach (a bridge that sends none, a chip left wedged) starts
        // afresh from power-up.
        if (attempt == detectionAttempts - 1) {
            m_channel->powerCycle(powerOffMs);
            m_channel->sleep(powerUpMs);
        }
        if (detectOnce()) {
            m_detected = true;
            return true;
        }
    }
    m_detected = false;
    return failed(m_channel->isGone() ? Status::AdapterGone : Status::Timeout);
}

bool Ds2480bAdapter::setup()
{
    return m_detected || detect();
}

bool Ds2480bAdapter::exchange(const QByteArray& bytes, int answerSize, QByteArray* answer)
{
    if (m_pullupOn && !endPullup())
        return false;
    // An adapter that stopped answering, and was not found again, counts as gone until it is
    // set up afresh: nothing waits for it any more.
    if (m_channel->isGone() || !m_detected)
        return failed(Status::AdapterGone);
    // Stray bytes (a device arriving answers on its own) must not pass for answers.
    m_channel->discardInput();
    const int transferMs = (bytes.size() + answerSize) * 10 * 1000 / m_baud + 1;
    QByteArray read;
    if (m_channel->write(bytes))
        read = m_channel->read(answerSize, m_timeoutMs + transferMs);
    if (read.size() == answerSize) {
        if (answer)
            *answer = read;
        return true;
    }
    if (m_channel->isGone() || !detect())
        return failed(Status::AdapterGone);
    return failed(Status::Timeout);
}

QByteArray Ds2480bAdapter::inMode(Mode wanted, const QByteArray& bytes)
{
    QByteArray out;
    if (m_mode != wanted)
        out.append(wanted == Mode::Data ? dataMode : commandMode);
    m_mode = wanted;
    return out + bytes;
}

OneWireAdapter::ResetResult Ds2480bAdapter::reset()
{
    m_pullupArmed = false;
    QByteArray answer;
    if (!exchange(inMode(Mode::Command, QByteArray(1, char(resetCommand | speedBits()))), 1, &answer))
        return ResetResult::Failed;
    const quint8 r = quint8(answer.at(0));
    if (!isResetAnswer(r)) {
        failed(detect() ? Status::Timeout : Status::AdapterGone);
        return ResetResult::Failed;
    }
    noteRevision(r);
    switch (r & 0x03) {
    case 0x00:
        return resetFailed(ResetResult::Short);
    case 0x03:
        return resetFailed(ResetResult::NoPresence);
    default:
        // Presence or alarming presence: both are devices that answered.
        return ResetResult::Presence;
    }
}

int Ds2480bAdapter::touchBit(bool bit)
{
    const quint8 command = quint8(bitCommand | (bit ? bitValueOne : 0) | speedBits());
    QByteArray answer;
    if (!exchange(inMode(Mode::Command, QByteArray(1, char(command))), 1, &answer))
        return -1;
    return quint8(answer.at(0)) & 0x01;
}

int Ds2480bAdapter::touchByte(quint8 byte)
{
    if (!m_pullupArmed) {
        const QByteArray answer = touchBlock(QByteArray(1, char(byte)));
        return answer.isEmpty() ? -1 : quint8(answer.at(0));
    }
    // Byte then strong pull-up: eight single-bit slots, the last with the pull-up after it,
    // held (duration set to infinite at detection) until F1h.
    m_pullupArmed = false;
    QByteArray commands;
    for (int bit = 0; bit < 8; ++bit)
        commands.append(char(bitCommand | (((byte >> bit) & 1) ? bitValueOne : 0) | speedBits()));
    commands[7] = char(quint8(commands.at(7)) | bitPullupAfter);
    QByteArray answer;
    if (!exchange(inMode(Mode::Command, commands), 8, &answer))
        return -1;
    m_pullupOn = true;
    int read = 0;
    for (int bit = 0; bit < 8; ++bit)
        read |= (quint8(answer.at(bit)) & 0x01) << bit;
    return read;
}

QByteArray Ds2480bAdapter::touchBlock(const QByteArray& bytes)
{
    if (m_pullupArmed && bytes.size() == 1) {
        const int read = touchByte(quint8(bytes.at(0)));
        return read < 0 ? QByteArray() : QByteArray(1, char(read));
    }
    QByteArray read;
    read.reserve(bytes.size());
    for (int start = 0; start < bytes.size(); start += blockSize) {
        const QByteArray chunk = bytes.mid(start, blockSize);
        QByteArray answer;
        if (!exchange(inMode(Mode::Data, escaped(chunk)), chunk.size(), &answer))
            return QByteArray();
        read += answer;
    }
    return read;
}

bool Ds2480bAdapter::searchStep(SearchState& state, bool alarmOnly)
{
    if (state.lastDevice) {
        state = SearchState();
        return false;
    }
    // The path: below the last discrepancy the previous ROM, at it the 1 branch, above it 0.
    QByteArray path(searchPathBytes, '\0');
    for (int n = 0; n < 64; ++n) {
        const int bitNumber = n + 1;
        const bool direction
            = bitNumber < state.lastDiscrepancy ? romBit(state.rom, n) : bitNumber == state.lastDiscrepancy;
        if (direction)
            path[n / 4] = char(quint8(path.at(n / 4)) | (1u << ((n % 4) * 2 + 1)));
    }
    const char command = char(alarmOnly ? 0xEC : 0xF0);
    QByteArray out = inMode(Mode::Command, QByteArray(1, char(resetCommand | speedBits())));
    out.append(dataMode);
    out.append(command);
    out.append(commandMode);
    out.append(char(acceleratorOn | speedBits()));
    out.append(dataMode);
    out.append(escaped(path));
    out.append(commandMode);
    out.append(char(acceleratorOff | speedBits()));
    m_mode = Mode::Command;

    QByteArray answer;
    if (!exchange(out, 2 + searchPathBytes, &answer)) {
        state = SearchState();
        return false;
    }
    const quint8 presence = quint8(answer.at(0));
    if (!isResetAnswer(presence) || (presence & 0x03) == 0x03 || (presence & 0x03) == 0x00) {
        resetFailed((presence & 0x03) == 0x00 ? ResetResult::Short : ResetResult::NoPresence);
        state = SearchState();
        return false;
    }
    std::array<quint8, 8> rom{};
    int lastZero = 0;
    for (int n = 0; n < 64; ++n) {
        const quint8 result = quint8(answer.at(2 + n / 4));
        const bool discrepancy = (result >> ((n % 4) * 2)) & 1;
        const bool bit = (result >> ((n % 4) * 2 + 1)) & 1;
        if (bit)
            rom[size_t(n / 8)] |= quint8(1u << (n % 8));
        if (discrepancy && !bit)
            lastZero = n + 1;
        // Nobody answered the last bit: the device left during the search.
        if (n == 63 && discrepancy && bit) {
            setStatus(Status::NoPresence);
            state = SearchState();
            return false;
        }
    }
    state.rom = rom;
    state.lastDiscrepancy = lastZero;
    state.lastDevice = lastZero == 0;
    return true;
}

bool Ds2480bAdapter::switchBaud(int target)
{
    // The chip answers a baud change at the new rate: switch the port, drop that answer and
    // read the rate back instead. The speed bits of a search-accelerator-off command set the
    // chip's 1-Wire speed for the data bytes to come, without any 1-Wire activity.
    if (m_pullupOn && !endPullup())
        return false;
    const quint8 code = quint8(baudCode(target));
    if (!m_channel->write(inMode(Mode::Command, QByteArray(1, char(writeBaudCommand | (code << 1))))))
        return failed(m_channel->isGone() ? Status::AdapterGone : Status::Timeout);
    m_channel->drain();
    m_channel->sleep(baudSwitchWaitMs);
    m_channel->setBaud(target);
    m_baud = target;
    m_channel->sleep(baudSwitchWaitMs);
    m_channel->discardInput();
    QByteArray answer;
    if (!exchange(QByteArray(1, char(acceleratorOff | speedBits())) + char(readBaudCommand), 1, &answer))
        return false;
    if (quint8(answer.at(0)) != quint8(code << 1))
        return failed(detect() ? Status::Timeout : Status::AdapterGone);
    return true;
}

void Ds2480bAdapter::setSpeed(Speed speed)
{
    if (speed == m_speed)
        return;
    m_speed = speed;
    // A failed switch has detected the adapter again, back at standard speed.
    switchBaud(speed == Speed::Overdrive ? 115200 : 9600);
}

void Ds2480bAdapter::setStrongPullup(bool on)
{
    m_pullupArmed = on;
    if (!on && m_pullupOn)
        endPullup();
}

bool Ds2480bAdapter::endPullup()
{
    m_pullupOn = false;
    QByteArray answer;
    if (!exchange(inMode(Mode::Command, QByteArray(1, endPulse)), 1, &answer))
        return false;
    if ((quint8(answer.at(0)) & 0xE0) != 0xE0)
        return failed(detect() ? Status::Timeout : Status::AdapterGone);
    return true;
}

void Ds2480bAdapter::noteRevision(quint8 resetAnswer)
{
    const int revision = (resetAnswer >> 2) & 7;
    if (revision == m_revision)
        return;
    m_revision = revision;
    qCDebug(serialLog).noquote() << "Info: DS2480B chip revision" << revision << "on" << m_name;
}

void Ds2480bAdapter::wait(int ms)
{
    m_channel->sleep(ms);
}
