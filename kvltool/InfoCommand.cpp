#include "kvltool/InfoCommand.h"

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
    const int check = readKvl(file);
    const std::unique_ptr<TabletDevice_Data> snapshot(check > 0 ? loadKvl(file) : nullptr);
    if (!snapshot) {
        m_err << file << ": "
              << (check < 0        ? "cannot be opened"
                      : check == 0 ? "not a valid KVL file"
                                   : "no known logger model")
              << '\n';
        m_err.flush();
        return Failure;
    }

    if (parser.isSet(json))
        m_out << QJsonDocument(SnapshotDescription::toJson(*snapshot)).toJson(QJsonDocument::Indented);
    else
        m_out << SnapshotDescription::toText(*snapshot);
    m_out.flush();
    if (snapshot->isCalibrationDamaged()) {
        m_err << file << ": " << TabletDevice::calibrationDamagedText() << '\n';
        m_err.flush();
    }
    return Success;
}
