#pragma once

#include "kvltool/ToolCommand.h"

/// `kvltool check PATH...`: one line per file with "OK" or "INVALID"; a folder stands for every
/// plain file directly in it. Exit status 0 only when every file is a valid KVL file.
class CheckCommand : public ToolCommand
{
public:
    using ToolCommand::ToolCommand;
    int run(const QStringList& arguments) override;
};
