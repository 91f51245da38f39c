#pragma once

#include "line/OneWireAdapter.h"

#include <QFile>
#include <QTextStream>
#include <QVector>

#include <memory>

/// Writes every operation on a line to a text transcript, one line each ("reset -> presence",
/// "block 55 41 ... -> 55 41 ...", "search -> 41 ... 9A"), for bug reports. Password bytes are
/// masked as "**": every password the program builds is remembered through rememberSecret(),
/// and any 8-byte run equal to one of them, sent or read back, is masked on both sides of the
/// line (a scratchpad read carries a written password back). Switched on by the
/// environment variable KVMORVANE_LINE_LOG naming the transcript file (appended to).
class RecordingAdapter : public OneWireAdapter
{
public:
    /// Null when KVMORVANE_LINE_LOG is not set or its file cannot be written; then `adapter`
    /// is used as it is.
    static std::shared_ptr<OneWireAdapter> wrapIfAsked(std::shared_ptr<OneWireAdapter> adapter);

    RecordingAdapter(std::shared_ptr<OneWireAdapter> adapter, const QString& file);

    /// Eight password bytes the transcript must never show. Blank passwords (all FFh) are not
    /// secrets.
    static void rememberSecret(const QByteArray& password);
    /// Where in `bytes` a remembered password stands.
    static QVector<bool> secretPositions(const QByteArray& bytes);
    /// `bytes` as hexadecimal text, "**" where `hidden` is set.
    static QString masked(const QByteArray& bytes, const QVector<bool>& hidden);

    bool isOpen() const { return m_file.isOpen(); }

    QString description() const override;
    bool setup() override;
    bool identifiesItself() const override;
    ResetResult reset() override;
    int touchBit(bool bit) override;
    int touchByte(quint8 byte) override;
    QByteArray touchBlock(const QByteArray& bytes) override;
    Triplet searchTriplet(bool preferred) override;
    bool searchStep(SearchState& state, bool alarmOnly) override;
    bool supportsOverdrive() const override;
    Speed speed() const override;
    void setSpeed(Speed speed) override;
    void setStrongPullup(bool on) override;
    void wait(int ms) override;

private:
    void record(const QString& text);
    /// The inner adapter's status becomes this one's; `text` gets the reason when it failed.
    QString outcome(bool ok, const QString& text);

    std::shared_ptr<OneWireAdapter> m_inner;
    QFile m_file;
    QTextStream m_out;
};
