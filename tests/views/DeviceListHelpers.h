#pragma once

#include "views/DeviceForm.h"
#include "widgets/MessageRecorder.h"

#include <QLineEdit>
#include <QListWidget>
#include <QStringList>
#include <QtTest>

// What the view tests share: a field's text, the device list's rows and the recorded messages.

inline QString text(QWidget& form, const char* name)
{
    auto* edit = form.findChild<QLineEdit*>(QLatin1String(name));
    if (!edit)
        qFatal("no field %s", name);
    return edit->text();
}

inline QListWidget* list(DeviceForm& form)
{
    return form.findChild<QListWidget*>(QStringLiteral("list_deviceList"));
}

inline void clickRow(DeviceForm& form, int row)
{
    QListWidget* rows = list(form);
    const QRect rect = rows->visualItemRect(rows->item(row));
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rect.center());
}

// The row of the first logger whose model starts with `modelPrefix`.
inline int rowOf(DeviceForm& form, const QString& modelPrefix)
{
    QListWidget* rows = list(form);
    for (int i = 0; i < rows->count(); ++i) {
        if (rows->item(i)->text().section(QLatin1Char(' '), 1).startsWith(modelPrefix))
            return i;
    }
    qFatal("no row for %s", qPrintable(modelPrefix));
    return -1;
}

inline QStringList texts(const MessageRecorder& recorder)
{
    QStringList result;
    for (const MessageRecorder::Message& message : recorder.messages())
        result << message.text;
    return result;
}
