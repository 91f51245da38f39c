#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

/// One logger of the session's device list, as the device view lists it.
struct DeviceListEntry
{
    QString familyName;
    QString romText;
    QString modelName;
};

/// The family filter and the logger list of the device view, kept apart from the widgets:
/// which family items the filter offers, which of them is chosen, which rows the list shows
/// and which device of the session's list each row stands for.
class DeviceListFilter
{
public:
    /// The first filter item, which shows every logger.
    static QString allFamiliesText();

    /// The user chose filter item `index`; item 0 drops the family choice.
    void choose(int index);
    /// Rebuilds the filter items from the devices in list order; the family chosen earlier
    /// becomes current again whenever a device of that family is listed.
    void rebuildFamilies(const QVector<DeviceListEntry>& devices);
    /// Rebuilds the rows: "ROM model" for every device that passes the current filter item.
    void rebuildRows(const QVector<DeviceListEntry>& devices);

    const QStringList& families() const { return m_families; }
    int currentFamily() const { return m_currentFamily; }
    const QStringList& rows() const { return m_rows; }
    /// The row showing the device at `deviceIndex` of the session's list, or -1.
    int rowOfDevice(int deviceIndex) const;
    /// The session-list index of the device shown in `row`, or -1.
    int deviceOfRow(int row) const;

private:
    QString m_chosenFamily;
    QStringList m_families{allFamiliesText()};
    int m_currentFamily = 0;
    QStringList m_rows;
    QVector<int> m_rowMap;
};
