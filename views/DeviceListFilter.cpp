#include "views/DeviceListFilter.h"

QString DeviceListFilter::allFamiliesText()
{
    return QStringLiteral("Все семейства");
}

void DeviceListFilter::choose(int index)
{
    currentFamily_ = index >= 0 && index < families_.size() ? index : 0;
    chosenFamily_ = currentFamily_ > 0 ? families_.at(currentFamily_) : QString();
}

void DeviceListFilter::rebuildFamilies(const QVector<DeviceListEntry>& devices)
{
    families_ = QStringList{allFamiliesText()};
    currentFamily_ = 0;
    for (const DeviceListEntry& device : devices) {
        if (device.familyName.isEmpty() || families_.contains(device.familyName))
            continue;
        families_.append(device.familyName);
        if (device.familyName == chosenFamily_)
            currentFamily_ = families_.size() - 1;
    }
}

void DeviceListFilter::rebuildRows(const QVector<DeviceListEntry>& devices)
{
    rows_.clear();
    rowMap_.clear();
    const QString filter = currentFamily_ > 0 ? families_.at(currentFamily_) : QString();
    for (int i = 0; i < devices.size(); ++i) {
        const DeviceListEntry& device = devices.at(i);
        if (!filter.isEmpty() && device.familyName != filter)
            continue;
        rows_.append(device.romText + QLatin1Char(' ') + device.modelName);
        rowMap_.append(i);
    }
}

int DeviceListFilter::rowOfDevice(int deviceIndex) const
{
    return deviceIndex < 0 ? -1 : rowMap_.indexOf(deviceIndex);
}

int DeviceListFilter::deviceOfRow(int row) const
{
    return row >= 0 && row < rowMap_.size() ? rowMap_.at(row) : -1;
}
