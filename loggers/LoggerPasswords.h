#pragma once

#include <QByteArray>
#include <QString>

/// The passwords of a password-protected logger model: the read and full-access passwords of
/// the next mission, and where the two passwords sent on the line come from — one for reading,
/// one for every command that changes the logger.
class LoggerPasswords
{
public:
    enum class Source { Unset, Blank, NextMission, Settings };

    /// Stores the next mission's passwords as TabletDevice::passwordBytes() makes them.
    void setNext(const QString& readPassword, const QString& fullPassword);
    const QByteArray& nextRead() const { return m_nextReadBytes; }
    const QByteArray& nextFull() const { return m_nextFullBytes; }
    /// Either next password is not blank: the mission switches protection on.
    bool nextProtects() const;

    Source readSource() const { return m_readFrom; }
    Source fullSource() const { return m_fullFrom; }
    void setReadSource(Source source) { m_readFrom = source; }
    void setFullSource(Source source) { m_fullFrom = source; }

    /// The eight bytes sent with reads / with changing commands: eight FFh while unset or blank,
    /// the next mission's password, or the settings store's password.
    QByteArray readAccess() const;
    QByteArray fullAccess() const;

    /// After a mission start each source points at eight FFh when its next password is blank,
    /// and at the settings store's password otherwise.
    void settleAfterStart();

private:
    static QByteArray bytesOf(Source source, const QByteArray& next);

    QByteArray m_nextReadBytes = QByteArray(8, char(0xFF));
    QByteArray m_nextFullBytes = QByteArray(8, char(0xFF));
    Source m_readFrom = Source::Unset;
    Source m_fullFrom = Source::Blank;
};
