/*
 * Defines the 1-Wire category, shown from warnings up unless enabled further.
 */
#include "onewire/OneWireLog.h"

Q_LOGGING_CATEGORY(kvOneWire, "kv.onewire", QtWarningMsg)
