#include "views/DeviceListFilter.h"

QString DeviceListFilter::allFamiliesText()
{
    return QStringLiteral("Все семейства");
}

void DeviceListFilter::choose(int index)
{
    m_currentFamily = index >= 0 && index < m_families.size() ? index : 0;
    m_chosenFamily = m_currentFamily > 0 ? m_families.at(m_currentFamily) : QString();
}

void DeviceListFilter::rebuildFamilies(const QVector<DeviceListEntry>& devices)
{
    m_families = QStringList{allFamiliesText()};
    m_currentFamily = 0;
    for (const DeviceListEntry& device : devices) {
        if (device.familyName.isEmpty() || m_families.contains(device.familyName))
            continue;
        m_families.append(device.familyName);
        if (device.familyName == m_chosenFamily)
            m_currentFamily = m_families.size() - 1;
    }
}

void DeviceListFilter::rebuildRows(const QVector<DeviceListEntry>& devices)
{
    m_rows.clear();
    m_rowMap.clear();
    const QString filter = m_currentFamily > 0 ? m_families.at(m_currentFamily) : QString();
    for (int i = 0; i < devices.size(); ++i) {
        const DeviceListEntry& device = devices.at(i);
        if (!filter.isEmpty() && device.familyName != filter)
            continue;
        m_rows.append(device.romText + QLatin1Char(' ') + device.modelName);
        m_rowMap.append(i);
    }
}

int DeviceListFilter::rowOfDevice(int deviceIndex) const
{
    return deviceIndex < 0 ? -1 : m_rowMap.indexOf(deviceIndex);
}

int DeviceListFilter::deviceOfRow(int row) const
{
    return row >= 0 && row < m_rowMap.size() ? m_rowMap.at(row) : -1;
}
