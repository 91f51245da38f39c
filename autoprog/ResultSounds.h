#pragma once

#include <QObject>

class QSoundEffect;

/// The success and failure sounds of automatic processing, built into the program. The audio
/// output is looked for at the first sound; without one nothing is played and processing goes on.
class ResultSounds : public QObject
{
    Q_OBJECT
public:
    explicit ResultSounds(QObject* parent = nullptr);

    void play(bool success);

private:
    /// Finds the audio output and loads the sounds, once.
    void load();

    bool m_loaded = false;
    QSoundEffect* m_success = nullptr;
    QSoundEffect* m_failure = nullptr;
};
