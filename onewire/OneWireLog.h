#pragma once

#include <QLoggingCategory>

/// Diagnostics of the 1-Wire layer. Line events (retries, lost loggers, adapter states the window
/// already shows) are debug and information lines, hidden unless asked for with
/// QT_LOGGING_RULES="kv.*=true" or `kvltool --verbose`; faults in the program or in a file the
/// user chose stay visible as warnings.
Q_DECLARE_LOGGING_CATEGORY(kvOneWire)
