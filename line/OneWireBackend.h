#pragma once

#include "line/OneWireAdapter.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

/// One kind of line backend as the port table knows it: the name that starts its port texts
/// ("sim", "serial"), how to open a port of it and how to list the ports attached now. The
/// executables fill the table (OneWirePort::addBackend) with the backends they link.
struct OneWireBackend
{
    /// Opens the port named by the text after "name:" (empty for the bare name); null with a
    /// clear reason in `error` when it cannot, and `busy` set when another program holds it.
    using Opener = std::function<std::shared_ptr<OneWireAdapter>(const QString& argument, QString* error, bool* busy)>;
    /// Full port texts of the ports attached now, in a stable order.
    using Lister = std::function<QStringList()>;

    QString name;
    Opener open;
    /// The ports the automatic choice may probe: ones that can only be this kind of adapter.
    Lister list;
    /// Ports the user may choose but that are never opened unasked (a general-purpose
    /// USB-serial chip may carry any device); may be empty.
    Lister offer;
};
