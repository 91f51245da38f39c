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
{ }

void ResultSounds::load()
{
    m_loaded = true;
    initSoundResources();
    if (QAudioDeviceInfo::defaultOutputDevice().isNull()) {
        qCInfo(soundLog) << "No audio output: automatic processing runs without sounds";
        return;
    }
    m_success = makeEffect(QStringLiteral("qrc:/sounds/success.wav"), this);
    m_failure = makeEffect(QStringLiteral("qrc:/sounds/failure.wav"), this);
}

void ResultSounds::play(bool success)
{
    if (!m_loaded)
        load();
    if (QSoundEffect* effect = success ? m_success : m_failure)
        effect->play();
}
