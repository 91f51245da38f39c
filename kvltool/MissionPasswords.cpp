#include "kvltool/MissionPasswords.h"

#include "mission/MissionPasswordRule.h"

#include <QSet>
#include <QStringList>

bool MissionPasswords::parse(const QString& text, MissionPasswords* passwords, QString* error)
{
    MissionPasswords parsed;
    QSet<QString> seen;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines.at(i);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.isEmpty())
            continue;
        const int equals = line.indexOf(QLatin1Char('='));
        const QString key = line.left(equals);
        QString* target = key == QLatin1String("access") ? &parsed.access
            : key == QLatin1String("read")               ? &parsed.read
            : key == QLatin1String("full")               ? &parsed.full
                                                         : nullptr;
        // The line's text is never repeated: it may hold a password.
        if (equals < 0 || !target) {
            *error = QStringLiteral("password line %1: expected access=, read= or full=").arg(i + 1);
            return false;
        }
        if (seen.contains(key)) {
            *error = QStringLiteral("password line %1: %2= given twice").arg(i + 1).arg(key);
            return false;
        }
        seen.insert(key);
        *target = line.mid(equals + 1);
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
