#pragma once

#include <QString>

/// Longest password a logger takes, in characters.
constexpr int maxMissionPasswordLength = 8;

/// The wizard's rule for a new mission's password typed twice: the error text, empty when the
/// password may be used.
QString missionPasswordError(const QString& first, const QString& second);
