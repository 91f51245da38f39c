#include "kvltool/InfoCommand.h"

#include "core/LocalPath.h"
#include "data/KvlFile.h"
#include "data/TabletDevice_Data.h"
#include "kvltool/SnapshotDescription.h"

#include <QJsonDocument>

#include <memory>

int InfoCommand::run(const QStringList& arguments)
{
    QCommandLineParser parser;
    const QCommandLineOption json(QStringLiteral("json"));
    parser.addOption(json);
    if (!parse(parser, QStringLiteral("info"), arguments))
        return BadArguments;
    if (parser.positionalArguments().size() != 1)
        return badArguments(QStringLiteral("info needs exactly one file"));

    const QString file = parser.positionalArguments().first();
    QString reason;
    const std::unique_ptr<TabletDevice_Data> snapshot(loadKvl(file, &reason));
    if (!snapshot) {
        m_err << LocalPath::shown(file) << ": " << reason << '\n';
        m_err.flush();
        return Failure;
    }

    if (parser.isSet(json))
        m_out << QJsonDocument(SnapshotDescription::toJson(*snapshot)).toJson(QJsonDocument::Indented);
    else
        m_out << SnapshotDescription::toText(*snapshot);
    m_out.flush();
    if (snapshot->isCalibrationDamaged()) {
        m_err << LocalPath::shown(file) << ": " << TabletDevice::calibrationDamagedText() << '\n';
        m_err.flush();
    }
    return Success;
}
