#pragma once

#include "data/tool/ToolCommand.h"

/// `kvltool convert`: the batch conversion of KVL files without questions; one line per file
/// with its result text. An existing target is skipped unless --overwrite is given.
class ConvertCommand : public ToolCommand
{
public:
    using ToolCommand::ToolCommand;
    int run(const QStringList& arguments) override;
};
