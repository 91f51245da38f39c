#include "line/RecordingAdapter.h"

#include <QDateTime>
#include <QDebug>
#include <QList>
#include <QSet>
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
    case OneWireAdapter::ResetResult::Presence:
        return QStringLiteral("presence");
    case OneWireAdapter::ResetResult::NoPresence:
        return QStringLiteral("no presence");
    case OneWireAdapter::ResetResult::Short:
        return QStringLiteral("short");
    case OneWireAdapter::ResetResult::Failed:
        break;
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
        // Once per file and run: an adapter is opened again at every poll while it is away.
        static QSet<QString> reported;
        if (!reported.contains(file)) {
            reported.insert(file);
            qWarning().noquote() << QStringLiteral(
                                        "Warning: RecordingAdapter: the line transcript %1 named by "
                                        "KVMORVANE_LINE_LOG cannot be written (%2); the line is not recorded")
                                        .arg(file, recorder->m_file.errorString());
        }
        return adapter;
    }
    return recorder;
}

RecordingAdapter::RecordingAdapter(std::shared_ptr<OneWireAdapter> adapter, const QString& path)
    : m_inner(std::move(adapter))
    , m_file(path)
{
    if (m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
        m_out.setDevice(&m_file);
        m_out.setCodec("UTF-8");
        record(QStringLiteral("open %1").arg(m_inner->description()));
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
        parts << (i < hidden.size() && hidden.at(i)
                      ? QStringLiteral("**")
                      : QStringLiteral("%1").arg(quint8(bytes.at(i)), 2, 16, QLatin1Char('0')));
    return parts.join(QLatin1Char(' '));
}

void RecordingAdapter::record(const QString& text)
{
    m_out << QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss.zzz")) << ' ' << text << '\n';
    m_out.flush();
}

QString RecordingAdapter::outcome(bool ok, const QString& text)
{
    setStatus(m_inner->status());
    return ok ? text : text + QStringLiteral(" (") + statusText(m_inner->status()) + QLatin1Char(')');
}

QString RecordingAdapter::description() const
{
    return m_inner->description();
}

bool RecordingAdapter::setup()
{
    const bool ok = m_inner->setup();
    record(outcome(ok, QStringLiteral("setup -> %1").arg(ok ? QStringLiteral("ok") : QStringLiteral("failed"))));
    return ok;
}

bool RecordingAdapter::identifiesItself() const
{
    return m_inner->identifiesItself();
}

OneWireAdapter::ResetResult RecordingAdapter::reset()
{
    const ResetResult result = m_inner->reset();
    record(outcome(result != ResetResult::Failed, QStringLiteral("reset -> ") + resetText(result)));
    return result;
}

int RecordingAdapter::touchBit(bool bit)
{
    const int read = m_inner->touchBit(bit);
    record(outcome(read >= 0, QStringLiteral("bit %1 -> %2").arg(int(bit)).arg(read)));
    return read;
}

int RecordingAdapter::touchByte(quint8 byte)
{
    const int read = m_inner->touchByte(byte);
    record(outcome(read >= 0,
                   QStringLiteral("byte %1 -> %2")
                       .arg(byte, 2, 16, QLatin1Char('0'))
                       .arg(read < 0 ? QStringLiteral("-") : QStringLiteral("%1").arg(read, 2, 16, QLatin1Char('0')))));
    return read;
}

QByteArray RecordingAdapter::touchBlock(const QByteArray& bytes)
{
    const QByteArray read = m_inner->touchBlock(bytes);
    // A password is masked where it goes out and where it comes back (a scratchpad read carries
    // one back), on both sides of the line: the echo of a sent one is the same bytes.
    QVector<bool> hidden = secretPositions(bytes);
    const QVector<bool> readHidden = secretPositions(read);
    for (int i = 0; i < hidden.size() && i < readHidden.size(); ++i)
        hidden[i] = hidden.at(i) || readHidden.at(i);
    record(outcome(read.size() == bytes.size(),
                   QStringLiteral("block %1 -> %2").arg(masked(bytes, hidden), masked(read, hidden))));
    return read;
}

OneWireAdapter::Triplet RecordingAdapter::searchTriplet(bool preferred)
{
    const Triplet triplet = m_inner->searchTriplet(preferred);
    record(outcome(triplet.ok,
                   QStringLiteral("triplet %1 -> %2%3 %4")
                       .arg(int(preferred))
                       .arg(int(triplet.idBit))
                       .arg(int(triplet.complementBit))
                       .arg(int(triplet.direction))));
    return triplet;
}

bool RecordingAdapter::searchStep(SearchState& state, bool alarmOnly)
{
    const bool found = m_inner->searchStep(state, alarmOnly);
    const QByteArray rom(reinterpret_cast<const char*>(state.rom.data()), int(state.rom.size()));
    record(outcome(found,
                   QStringLiteral("%1 -> %2")
                       .arg(alarmOnly ? QStringLiteral("alarm search") : QStringLiteral("search"),
                            found ? masked(rom, secretPositions(rom)) : QStringLiteral("none"))));
    return found;
}

bool RecordingAdapter::supportsOverdrive() const
{
    return m_inner->supportsOverdrive();
}

OneWireAdapter::Speed RecordingAdapter::speed() const
{
    return m_inner->speed();
}

void RecordingAdapter::setSpeed(Speed speed)
{
    m_inner->setSpeed(speed);
    record(speed == Speed::Overdrive ? QStringLiteral("speed overdrive") : QStringLiteral("speed standard"));
}

void RecordingAdapter::setStrongPullup(bool on)
{
    m_inner->setStrongPullup(on);
    record(on ? QStringLiteral("strong pull-up after next byte") : QStringLiteral("strong pull-up off"));
}

void RecordingAdapter::wait(int ms)
{
    m_inner->wait(ms);
    record(QStringLiteral("wait %1 ms").arg(ms));
}
