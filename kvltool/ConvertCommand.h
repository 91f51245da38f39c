#pragma once

#include "kvltool/ToolCommand.h"

/// `kvltool convert`: the batch conversion of KVL files without questions; one line per file
/// with its result text. An existing target is skipped unless --overwrite is given. Reports
/// take the language and colours of the settings unless --lang or --mono say otherwise.
class ConvertCommand : public ToolCommand
{
public:
    using ToolCommand::ToolCommand;
    int run(const QStringList& arguments) override;
};
