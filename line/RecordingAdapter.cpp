#include "line/RecordingAdapter.h"

#include <QDateTime>
#include <QDebug>
#include <QList>
#include <QStringList>

#include <algorithm>

namespace {

constexpr int passwordSize = 8;

QList<QByteArray>& secrets()
{
    static QList<QByteArray> remembered;
    return remembered;
}

QString resetText(OneWireAdapter::ResetResult result)
{
    switch (result) {
    case OneWireAdapter::ResetResult::Presence: return QStringLiteral("presence");
    case OneWireAdapter::ResetResult::NoPresence: return QStringLiteral("no presence");
    case OneWireAdapter::ResetResult::Short: return QStringLiteral("short");
    case OneWireAdapter::ResetResult::Failed: break;
    }
    return QStringLiteral("failed");
}

} // namespace

std::shared_ptr<OneWireAdapter> RecordingAdapter::wrapIfAsked(std::shared_ptr<OneWireAdapter> adapter)
{
    const QString file = qEnvironmentVariable("KVMORVANE_LINE_LOG");
    if (!adapter || file.isEmpty())
        return adapter;
    auto recorder = std::make_shared<RecordingAdapter>(adapter, file);
    if (!recorder->isOpen()) {
        qWarning().noquote() << "Warning: RecordingAdapter: cannot write" << file;
        return adapter;
    }
    return recorder;
}

RecordingAdapter::RecordingAdapter(std::shared_ptr<OneWireAdapter> adapter, const QString& path)
    : inner(std::move(adapter)), file(path)
{
    if (file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
        out.setDevice(&file);
        out.setCodec("UTF-8");
        record(QStringLiteral("open %1").arg(inner->description()));
    }
}

void RecordingAdapter::rememberSecret(const QByteArray& password)
{
    if (password.size() == passwordSize && password != QByteArray(passwordSize, char(0xFF))
        && !secrets().contains(password))
        secrets().append(password);
}

QVector<bool> RecordingAdapter::secretPositions(const QByteArray& bytes)
{
    QVector<bool> hidden(bytes.size(), false);
    for (const QByteArray& secret : secrets())
        for (int at = bytes.indexOf(secret); at >= 0; at = bytes.indexOf(secret, at + 1))
            std::fill(hidden.begin() + at, hidden.begin() + at + passwordSize, true);
    return hidden;
}

QString RecordingAdapter::masked(const QByteArray& bytes, const QVector<bool>& hidden)
{
    QStringList parts;
    for (int i = 0; i < bytes.size(); ++i)
        parts << (i < hidden.size() && hidden.at(i) ? QStringLiteral("**")
                                                    : QStringLiteral("%1").arg(quint8(bytes.at(i)), 2, 16, QLatin1Char('0')));
    return parts.join(QLatin1Char(' '));
}

void RecordingAdapter::record(const QString& text)
{
    out << QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss.zzz")) << ' ' << text << '\n';
    out.flush();
}

QString RecordingAdapter::outcome(bool ok, const QString& text)
{
    setStatus(inner->status());
    return ok ? text : text + QStringLiteral(" (") + statusText(inner->status()) + QLatin1Char(')');
}

QString RecordingAdapter::description() const
{
    return inner->description();
}

bool RecordingAdapter::setup()
{
    const bool ok = inner->setup();
    record(outcome(ok, QStringLiteral("setup -> %1").arg(ok ? QStringLiteral("ok") : QStringLiteral("failed"))));
    return ok;
}

bool RecordingAdapter::identifiesItself() const
{
    return inner->identifiesItself();
}

OneWireAdapter::ResetResult RecordingAdapter::reset()
{
    const ResetResult result = inner->reset();
    record(outcome(result != ResetResult::Failed, QStringLiteral("reset -> ") + resetText(result)));
    return result;
}

int RecordingAdapter::touchBit(bool bit)
{
    const int read = inner->touchBit(bit);
    record(outcome(read >= 0, QStringLiteral("bit %1 -> %2").arg(int(bit)).arg(read)));
    return read;
}

int RecordingAdapter::touchByte(quint8 byte)
{
    const int read = inner->touchByte(byte);
    record(outcome(read >= 0, QStringLiteral("byte %1 -> %2").arg(byte, 2, 16, QLatin1Char('0')).arg(read < 0 ? QStringLiteral("-") : QStringLiteral("%1").arg(read, 2, 16, QLatin1Char('0')))));
    return read;
}

QByteArray RecordingAdapter::touchBlock(const QByteArray& bytes)
{
    const QByteArray read = inner->touchBlock(bytes);
    // What comes back while a password goes out is the password again: masked at the same places.
    const QVector<bool> hidden = secretPositions(bytes);
    record(outcome(read.size() == bytes.size(), QStringLiteral("block %1 -> %2").arg(masked(bytes, hidden), masked(read, hidden))));
    return read;
}

OneWireAdapter::Triplet RecordingAdapter::searchTriplet(bool preferred)
{
    const Triplet triplet = inner->searchTriplet(preferred);
    record(outcome(triplet.ok, QStringLiteral("triplet %1 -> %2%3 %4")
                                   .arg(int(preferred)).arg(int(triplet.idBit)).arg(int(triplet.complementBit)).arg(int(triplet.direction))));
    return triplet;
}

bool RecordingAdapter::searchStep(SearchState& state, bool alarmOnly)
{
    const bool found = inner->searchStep(state, alarmOnly);
    const QByteArray rom(reinterpret_cast<const char*>(state.rom.data()), int(state.rom.size()));
    record(outcome(found, QStringLiteral("%1 -> %2").arg(alarmOnly ? QStringLiteral("alarm search") : QStringLiteral("search"),
                                                        found ? masked(rom, secretPositions(rom)) : QStringLiteral("none"))));
    return found;
}

bool RecordingAdapter::supportsOverdrive() const
{
    return inner->supportsOverdrive();
}

OneWireAdapter::Speed RecordingAdapter::speed() const
{
    return inner->speed();
}

void RecordingAdapter::setSpeed(Speed speed)
{
    inner->setSpeed(speed);
    record(speed == Speed::Overdrive ? QStringLiteral("speed overdrive") : QStringLiteral("speed standard"));
}

void RecordingAdapter::setStrongPullup(bool on)
{
    inner->setStrongPullup(on);
    record(on ? QStringLiteral("strong pull-up after next byte") : QStringLiteral("strong pull-up off"));
}

void RecordingAdapter::wait(int ms)
{
    inner->wait(ms);
    record(QStringLiteral("wait %1 ms").arg(ms));
}
