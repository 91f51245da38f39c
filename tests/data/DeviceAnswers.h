#pragma once

#include "data/KvlFormat.h"
#include "onewire/LoggerFields.h"
#include "onewire/TabletDevice.h"

#include <QtTest>

// Comparisons of what two devices answer, for tests of snapshots. They report through QCOMPARE,
// so a caller checks QTest::currentTestFailed() afterwards.

namespace DeviceAnswers {

inline void compareRanges(const TabletDevice::Range& a, const TabletDevice::Range& b)
{
    QCOMPARE(a.min, b.min);
    QCOMPARE(a.max, b.max);
    QCOMPARE(a.step, b.step);
    QCOMPARE(a.clamp, b.clamp);
    QCOMPARE(a.rawMin, b.rawMin);
    QCOMPARE(a.rawMax, b.rawMax);
    QCOMPARE(a.thresholdShift, b.thresholdShift);
    QCOMPARE(bool(a.toValue), bool(b.toValue));
    QCOMPARE(bool(a.toRaw), bool(b.toRaw));
    if (a.toValue) {
        for (int raw : {a.rawMin, (a.rawMin + a.rawMax) / 2, a.rawMax})
            QCOMPARE(a.toValue(raw), b.toValue(raw));
        QCOMPARE(a.toRaw(a.max), b.toRaw(b.max));
    }
}

inline void compareChannels(const TabletDevice::Channel& a, const TabletDevice::Channel& b)
{
    QCOMPARE(a.name, b.name);
    QCOMPARE(a.kind, b.kind);
    QCOMPARE(a.values, b.values);
    QCOMPARE(a.hasThresholds, b.hasThresholds);
    QCOMPARE(a.lowThreshold, b.lowThreshold);
    QCOMPARE(a.highThreshold, b.highThreshold);
    QCOMPARE(a.minimum, b.minimum);
    QCOMPARE(a.maximum, b.maximum);
    QCOMPARE(a.average, b.average);
    QCOMPARE(a.lowViolations, b.lowViolations);
    QCOMPARE(a.highViolations, b.highViolations);
    QCOMPARE(a.longestLowRun, b.longestLowRun);
    QCOMPARE(a.longestHighRun, b.longestHighRun);
    QCOMPARE(a.totalLowRun, b.totalLowRun);
    QCOMPARE(a.totalHighRun, b.totalHighRun);
}

// How a field is compared follows from its type.
template <typename T>
void compareField(const T& a, const T& b, const char* name)
{
    QTest::qCompare(a, b, name, name, __FILE__, __LINE__);
}

inline void compareField(const TabletDevice::Range& a, const TabletDevice::Range& b, const char*)
{
    compareRanges(a, b);
}

inline void compareField(const TabletDevice::Thresholds& a, const TabletDevice::Thresholds& b, const char*)
{
    QCOMPARE(a.low, b.low);
    QCOMPARE(a.high, b.high);
}

// An optional list: both there and equal, or both absent.
template <typename List>
void compareField(const List* a, const List* b, const char* name)
{
    QCOMPARE(bool(a), bool(b));
    if (a)
        compareField(*a, *b, name);
}

// The fields with an access of their own.
namespace Special {

inline void rom(const TabletDevice& a, const TabletDevice& b)
{
    QCOMPARE(a.rom, b.rom);
}

inline void channels(const TabletDevice& a, const TabletDevice& b)
{
    QCOMPARE(a.channelCount(), b.channelCount());
    for (int i = 0; i < a.channelCount() && !QTest::currentTestFailed(); ++i)
        compareChannels(*a.channel(i), *b.channel(i));
}

inline void memoryImage(const TabletDevice& a, const TabletDevice& b)
{
    // A snapshot keeps the image lengthened to whole cipher blocks.
    QCOMPARE(KvlFormat::toWholeBlocks(a.memoryImage()), KvlFormat::toWholeBlocks(b.memoryImage()));
}

} // namespace Special

/// Every field of the logger, compared between two devices; stops at the first difference.
inline void compareAnswers(const TabletDevice& a, const TabletDevice& b)
{
#define KV_COMPARE(Type, getter, ...)                                                                                  \
    compareField(a.getter(), b.getter(), #getter "()");                                                                \
    if (QTest::currentTestFailed())                                                                                    \
        return;
#define KV_COMPARE_SPECIAL(name)                                                                                       \
    Special::name(a, b);                                                                                               \
    if (QTest::currentTestFailed())                                                                                    \
        return;
    KV_LOGGER_FIELDS(KV_COMPARE, KV_COMPARE, KV_COMPARE_SPECIAL)
#undef KV_COMPARE
#undef KV_COMPARE_SPECIAL
}

} // namespace DeviceAnswers
