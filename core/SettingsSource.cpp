#include "core/SettingsSource.h"

namespace {

const SettingsSource* installed = nullptr;

} // namespace

QByteArray SettingsSource::passwordBytes(const std::optional<QByteArray>& bytes)
{
    constexpr int size = 8;
    QByteArray result = bytes ? bytes->left(size) : QByteArray();
    result.append(size - result.size(), '\xFF');
    return result;
}

QByteArray SettingsSource::defaultKvlKey()
{
    return QStringLiteral("!Звёздчатые ковры").toUtf8();
}

void SettingsSource::install(const SettingsSource* source)
{
    installed = source;
}

const SettingsSource& SettingsSource::current()
{
    static const SettingsSource defaults;
    return installed ? *installed : defaults;
}
