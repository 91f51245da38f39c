#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

/// The items of the "Параметры → Адаптер" menu, decided without a display: the automatic
/// choice, each adapter port found, the demonstration line and a port typed by the user, with
/// the one stored in the program settings marked.
struct AdapterChoice
{
    enum Kind { Automatic, Port, Demonstration, Other };

    Kind kind;
    QString text;
    /// The port text stored for this item (empty for the automatic choice).
    QString port;
    bool checked = false;
};

namespace AdapterChoices {

/// `attached` are the port texts found now, `stored` the stored choice (empty: automatic).
QVector<AdapterChoice> make(const QStringList& attached, const QString& stored);

} // namespace AdapterChoices
