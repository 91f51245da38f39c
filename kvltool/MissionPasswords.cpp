#include "kvltool/MissionPasswords.h"

#include "core/LocalPath.h"
#include "mission/MissionPasswordRule.h"

#include <QList>
#include <QSet>

bool MissionPasswords::parse(const QByteArray& bytes, MissionPasswords* passwords, QString* error)
{
    MissionPasswords parsed;
    QSet<QString> seen;
    const QList<QByteArray> lines = bytes.split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        QByteArray raw = lines.at(i);
        if (raw.endsWith('\r'))
            raw.chop(1);
        if (raw.isEmpty())
            continue;
        // The line's text is never repeated: it may hold a password.
        const auto refuse = [&](const QString& why) {
            *error = QStringLiteral("password line %1: %2").arg(i + 1).arg(why);
            return false;
        };
        if (raw.contains('\0'))
            return refuse(QStringLiteral("holds a NUL byte"));
        const QString line = QString::fromUtf8(raw);
        if (LocalPath::fromBytes(raw) != line)
            return refuse(QStringLiteral("is not UTF-8 text"));
        const int equals = line.indexOf(QLatin1Char('='));
        const QString key = line.left(equals);
        QString* target = key == QLatin1String("access") ? &parsed.access
            : key == QLatin1String("read")               ? &parsed.read
            : key == QLatin1String("full")               ? &parsed.full
                                                         : nullptr;
        if (equals < 0 || !target)
            return refuse(QStringLiteral("expected access=, read= or full="));
        if (seen.contains(key))
            return refuse(QStringLiteral("%1= given twice").arg(key));
        seen.insert(key);
        *target = line.mid(equals + 1);
        // A longer password would reach the logger cut, as another one than the file holds.
        if (target->size() > maxMissionPasswordLength)
            return refuse(QStringLiteral("%1= longer than %2 characters").arg(key).arg(maxMissionPasswordLength));
    }
    parsed.hasMissionPasswords = seen.contains(QStringLiteral("read")) || seen.contains(QStringLiteral("full"));
    if (parsed.hasMissionPasswords) {
        if (!seen.contains(QStringLiteral("read")) || !seen.contains(QStringLiteral("full"))) {
            *error = QStringLiteral("give both read= and full=, or neither");
            return false;
        }
        for (const QString& key : {QStringLiteral("full"), QStringLiteral("read")}) {
            const QString& password = key == QLatin1String("full") ? parsed.full : parsed.read;
            const QString rule = missionPasswordError(password, password);
            if (!rule.isEmpty()) {
                *error = key + QStringLiteral(": ") + rule;
                return false;
            }
        }
    }
    *passwords = parsed;
    return true;
}
