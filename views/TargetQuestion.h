#pragma once

#include "report/KvlBatchConverter.h"

/// The question box about a target file that exists: "Заменить" (default), "Пропустить",
/// "Прервать"; closing the box aborts.
KvlBatchConverter::Conflict askAboutExistingTarget(const QString& target);
