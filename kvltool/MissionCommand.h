#pragma once

#include "kvltool/ToolCommand.h"
#include "mission/MissionPlan.h"

class TabletDevice;

/// `kvltool start`, `stop` and `store`: starts a new mission with the wizard's settings, stops
/// the mission, or stops the clock for storage, on one logger of the line or on every one.
/// One result line per logger goes to the output; the errors are the logger's own texts.
class MissionCommand : public ToolCommand
{
public:
    enum Operation { Start, Stop, Store };

    MissionCommand(QTextStream& out, QTextStream& err, Operation operation)
        : ToolCommand(out, err)
        , m_operation(operation)
    { }
    int run(const QStringList& arguments) override;

    /// The options of `start` that choose the new mission.
    static void addStartOptions(QCommandLineParser& parser);
    /// Reads the parsed start options into `plan`; the error text, empty when valid.
    static QString readStartOptions(const QCommandLineParser& parser, MissionPlan* plan);

private:
    /// Reads the password file named by `name` ("-": standard input); the error text.
    QString readPasswords(const QString& name);
    /// Carries the operation out on one logger; the result line's text and whether it succeeded.
    bool process(TabletDevice& device, QString* text);
    bool startMission(TabletDevice& device, QString* text);

    const Operation m_operation;
    MissionPlan m_plan;
    QString m_accessPassword;
};
