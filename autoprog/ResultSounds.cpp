#include "autoprog/ResultSounds.h"

#include <QAudioDeviceInfo>
#include <QLoggingCategory>
#include <QSoundEffect>
#include <QUrl>

namespace {

Q_LOGGING_CATEGORY(soundLog, "kv.sound")

QSoundEffect* makeEffect(const QString& resource, QObject* parent)
{
    auto* effect = new QSoundEffect(parent);
    effect->setSource(QUrl(resource));
    return effect;
}

} // namespace

// The sounds are linked from a static library, whose resource registration the linker would drop.
static void initSoundResources()
{
    Q_INIT_RESOURCE(sounds);
}

ResultSounds::ResultSounds(QObject* parent)
    : QObject(parent)
{
}

void ResultSounds::load()
{
    loaded_ = true;
    initSoundResources();
    if (QAudioDeviceInfo::defaultOutputDevice().isNull()) {
        qCInfo(soundLog) << "No audio output: automatic processing runs without sounds";
        return;
    }
    success_ = makeEffect(QStringLiteral("qrc:/sounds/success.wav"), this);
    failure_ = makeEffect(QStringLiteral("qrc:/sounds/failure.wav"), this);
}

void ResultSounds::play(bool success)
{
    if (!loaded_)
        load();
    if (QSoundEffect* effect = success ? success_ : failure_)
        effect->play();
}
