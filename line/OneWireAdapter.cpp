#include "line/OneWireAdapter.h"

#include <QThread>

namespace {
constexpr quint8 searchRomCommand = 0xF0;
constexpr quint8 conditionalSearchCommand = 0xEC;
} // namespace

QByteArray OneWireAdapter::touchBlock(const QByteArray& bytes)
{
    QByteArray answer;
    answer.reserve(bytes.size());
    for (char c : bytes) {
        const int read = touchByte(quint8(c));
        if (read < 0)
            return QByteArray();
        answer.append(char(read));
    }
    return answer;
}

OneWireAdapter::Triplet OneWireAdapter::searchTriplet(bool preferred)
{
    Triplet triplet;
    const int idBit = touchBit(true);
    const int complementBit = touchBit(true);
    if (idBit < 0 || complementBit < 0)
        return triplet;
    triplet.idBit = idBit != 0;
    triplet.complementBit = complementBit != 0;
    triplet.direction = triplet.idBit != triplet.complementBit ? triplet.idBit : preferred;
    triplet.ok = touchBit(triplet.direction) >= 0;
    return triplet;
}

bool OneWireAdapter::searchStep(SearchState& state, bool alarmOnly)
{
    if (state.lastDevice || reset() != ResetResult::Presence
        || touchByte(alarmOnly ? conditionalSearchCommand : searchRomCommand) < 0) {
        state = SearchState();
        return false;
    }

    int lastZero = 0;
    for (int bitNumber = 1; bitNumber <= 64; ++bitNumber) {
        quint8& romByte = state.rom[size_t((bitNumber - 1) / 8)];
        const quint8 mask = quint8(1u << ((bitNumber - 1) % 8));
        // Below the last discrepancy follow the previous ROM; at it take the 1 branch this time.
        const bool preferred
            = bitNumber < state.lastDiscrepancy ? (romByte & mask) != 0 : bitNumber == state.lastDiscrepancy;
        const Triplet triplet = searchTriplet(preferred);
        if (!triplet.ok || (triplet.idBit && triplet.complementBit)) {
            // Both bits 1: the device that was there has left in the middle of the search.
            if (triplet.ok)
                setStatus(Status::NoPresence);
            state = SearchState();
            return false;
        }
        if (!triplet.idBit && !triplet.complementBit && !triplet.direction)
            lastZero = bitNumber;
        romByte = triplet.direction ? quint8(romByte | mask) : quint8(romByte & ~mask);
    }
    state.lastDiscrepancy = lastZero;
    state.lastDevice = lastZero == 0;
    return true;
}

void OneWireAdapter::wait(int ms)
{
    if (ms > 0)
        QThread::msleep(ulong(ms));
}

QString OneWireAdapter::statusText(Status status)
{
    switch (status) {
    case Status::Ok:
        return QStringLiteral("ok");
    case Status::NoPresence:
        return QStringLiteral("no presence");
    case Status::Short:
        return QStringLiteral("line short");
    case Status::Crc:
        return QStringLiteral("CRC error");
    case Status::Timeout:
        return QStringLiteral("adapter timeout");
    case Status::AdapterGone:
        return QStringLiteral("adapter gone");
    case Status::Busy:
        return QStringLiteral("line busy");
    }
    return QString();
}

OneWireAdapter::ResetResult OneWireAdapter::resetFailed(ResetResult result)
{
    if (result == ResetResult::NoPresence)
        setStatus(Status::NoPresence);
    else if (result == ResetResult::Short)
        setStatus(Status::Short);
    return result;
}
