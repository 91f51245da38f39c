#pragma once

#include "kvltool/ToolCommand.h"

/// `kvltool info [--json] FILE`: every field of the logger kept in a KVL file.
class InfoCommand : public ToolCommand
{
public:
    using ToolCommand::ToolCommand;
    int run(const QStringList& arguments) override;
};
