#include "data/TabletDevice_Data.h"

#include "app/SettingsSource.h"
#include "data/CsvTable.h"
#include "data/KvlFormat.h"
#include "data/MyStream.h"
#include "data/Windows1251.h"

namespace {

constexpr int RomWords = 8;

// The target is replaced only once every byte is written, so a failed save keeps the old file.
QString saveFile(const QString& fileName, const QByteArray& bytes)
{
    MyStream stream;
    if (!stream.open(fileName))
        return QStringLiteral("Ошибка при записи файла: не удаётся создать файл");
    stream.write(bytes.constData(), bytes.size());
    if (!stream.close())
        return QStringLiteral("Ошибка при записи файла: не удаётся произвести запись в файл");
    return QString();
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
    m_memoryImage = KvlFormat::toWholeBlocks(source.memoryImage());
    m_familyName = source.familyName();
    m_modelName = source.modelName();
    m_deviceTime = source.deviceTime();
    m_missionStateText = source.missionStateText();
    m_missionRunning = source.isMissionRunning();
    m_missionStart = source.missionStartTime();
    m_missionEnd = source.missionEndTime();

    m_logsTemperature = source.logsTemperature();
    if (m_logsTemperature) {
        m_temperatureRange = source.temperatureRange();
        m_temperatureThresholds = source.temperatureThresholds();
        m_temperatureHighAlarm = source.temperatureHighAlarm();
        m_temperatureLowAlarm = source.temperatureLowAlarm();
    }

    m_logsHumidity = source.logsHumidity();
    if (m_logsHumidity) {
        m_humidityRange = source.humidityRange();
        m_humidityThresholds = source.humidityThresholds();
        m_humidityHighAlarm = source.humidityHighAlarm();
        m_humidityLowAlarm = source.humidityLowAlarm();
    }

    m_logValid = source.isLogValid();
    m_calibrationDamaged = source.isCalibrationDamaged();
    if (m_logValid) {
        m_logOverflowed = source.isLogOverflowed();
        m_logCapacity = source.logCapacity();
        m_missionSampleCount = source.missionSampleCount();
        m_deviceSampleCount = source.deviceSampleCount();
        m_sampleInterval = source.sampleInterval();
        m_startDelay = source.startDelay();
        m_rollover = source.isRollover();
        m_firstSampleTime = source.firstSampleTime();
        m_lastSampleTime = source.lastSampleTime();
    }

    if (source.hasStatistics()) {
        m_logStartTime = source.logStartTime();
        m_logInterval = source.logInterval();
        const int count = source.channelCount();
        for (int i = 0; i < count; ++i) {
            if (const Channel* channel = source.channel(i))
                m_channels.append(*channel);
        }
        m_hasStatistics = !m_channels.isEmpty();
    }

    if (source.hasHistogram()) {
        m_histogramName = source.histogramName();
        m_histogramKind = source.histogramKind();
        const QVector<double>* histogram = source.histogram();
        const QVector<QPair<double, double>>* bins = source.histogramBins();
        if (histogram && bins) {
            m_histogram = *histogram;
            m_histogramBins = *bins;
            m_hasHistogram = true;
        }
    }

    if (source.hasAlarmList()) {
        if (const QStringList* stamps = source.alarmStamps()) {
            m_alarmStamps = *stamps;
            m_hasAlarmList = true;
        }
    }

    m_writable = source.isWritable();
    if (m_writable)
        m_comment = source.comment();
}

const TabletDevice::Channel* TabletDevice_Data::channel(int index) const
{
    return index >= 0 && index < m_channels.size() ? &m_channels.at(index) : nullptr;
}

const QVector<double>* TabletDevice_Data::histogram() const
{
    return m_hasHistogram ? &m_histogram : nullptr;
}

const QVector<QPair<double, double>>* TabletDevice_Data::histogramBins() const
{
    return m_hasHistogram ? &m_histogramBins : nullptr;
}

const QStringList* TabletDevice_Data::alarmStamps() const
{
    return m_hasAlarmList ? &m_alarmStamps : nullptr;
}

QString TabletDevice_Data::saveKvl(const QString& fileName) const
{
    return saveFile(fileName, KvlFormat::encode(m_memoryImage, rom, SettingsSource::current().kvlKey()));
}

QString TabletDevice_Data::saveCsv(const QString& fileName) const
{
    return saveFile(fileName, toWindows1251(CsvTable::text(*this, QDateTime::currentDateTime())));
}
