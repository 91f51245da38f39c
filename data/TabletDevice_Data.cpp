/*
 * Builds a snapshot logger by copying another device's values once, then writes it out as KVL or
 * CSV through one helper that saves via MyStream. The copy fills m_fields through the shared field
 * macros and pads the memory image with KvlFormat::toWholeBlocks. Channels are copied only when
 * statistics are present. The header's getters then answer from these copies.
 */
#include "data/TabletDevice_Data.h"

#include "core/SettingsSource.h"
#include "data/CsvTable.h"
#include "data/KvlFormat.h"
#include "format/MyStream.h"
#include "format/Windows1251.h"

namespace {

// Length of the all-zero ROM code used when there is no source.
constexpr int RomWords = 8;

// The target is replaced only once every byte is written, so a failed save keeps the old file.
// `reason` gets the system's reason of a failure.
QString saveFile(const QString& fileName, const QByteArray& bytes, QString* reason)
{
    MyStream stream;
    // Reads the error after the failure has happened, so the text describes that failure; `reason`
    // is left untouched on success.
    const auto fail = [&](const QString& text) {
        if (reason)
            *reason = stream.errorString();
        return text;
    };
    if (!stream.open(fileName))
        return fail(QStringLiteral("Ошибка при записи файла: не удаётся создать файл"));
    // The result of write is not checked. MyStream records any failed store and close reports it,
    // so one check at the end covers every byte.
    stream.write(bytes.constData(), bytes.size());
    if (!stream.close())
        return fail(QStringLiteral("Ошибка при записи файла: не удаётся произвести запись в файл"));
    return QString();
}

// A list is copied while the flag it depends on holds; a source that does not hand it out
// clears the flag.
template <typename List>
void copyList(bool& flag, List& list, const List* source)
{
    if (!flag)
        return;
    if (source)
        list = *source;
    else
        flag = false;
}

} // namespace

TabletDevice_Data::TabletDevice_Data(const TabletDevice* source)
    : TabletDevice(source ? source->rom : RomCode(RomWords, 0), nullptr)
{
    if (source)
        copyFrom(*source);
}

void TabletDevice_Data::copyFrom(const TabletDevice& source)
{
    using LoggerFields::Always;
#define KV_COPY_VALUE(Type, getter, guard)                                                                             \
    if (LoggerFields::holds(source, guard))                                                                            \
        m_fields.getter = source.getter();
#define KV_COPY_LIST(Type, getter, flag) copyList(m_fields.flag, m_fields.getter, source.getter());
    // Each value field is copied only when the source holds it under its guard. Each list goes
    // through copyList, which clears its flag when the source hands out no list.
    KV_LOGGER_FIELDS(KV_COPY_VALUE, KV_COPY_LIST, KV_LOGGER_SKIP)
#undef KV_COPY_VALUE
#undef KV_COPY_LIST

    m_memoryImage = KvlFormat::toWholeBlocks(source.memoryImage());
    // Null channels are skipped. If none remain, the statistics flag is dropped so that statistics
    // never come with zero channels.
    if (m_fields.hasStatistics) {
        const int count = source.channelCount();
        for (int i = 0; i < count; ++i) {
            if (const Channel* channel = source.channel(i))
                m_channels.append(*channel);
        }
        m_fields.hasStatistics = !m_channels.isEmpty();
    }
}

const TabletDevice::Channel* TabletDevice_Data::channel(int index) const
{
    return index >= 0 && index < m_channels.size() ? &m_channels.at(index) : nullptr;
}

QString TabletDevice_Data::saveKvl(const QString& fileName) const
{
    // The KVL key comes from the current settings. No reason pointer is passed, so only the error
    // text comes back.
    return saveFile(fileName, KvlFormat::encode(m_memoryImage, rom, SettingsSource::current().kvlKey()), nullptr);
}

QString TabletDevice_Data::saveCsv(const QString& fileName, QString* reason) const
{
    return saveFile(fileName, toWindows1251(CsvTable::text(*this, QDateTime::currentDateTime())), reason);
}
