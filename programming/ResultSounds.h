#pragma once

#include <QObject>

class QSoundEffect;

/// The success and failure sounds of automatic processing, built into the program. Without an
/// audio output nothing is played and processing goes on.
class ResultSounds : public QObject {
    Q_OBJECT
public:
    explicit ResultSounds(QObject* parent = nullptr);

    void play(bool success);

private:
    QSoundEffect* success_ = nullptr;
    QSoundEffect* failure_ = nullptr;
};
