#pragma once

#include "kvltool/ToolCommand.h"
#include "mission/KvlSaver.h"

class TabletDevice;

/// `kvltool read`: reads every logger on the line in full and saves it in the chosen formats,
/// named as automatic processing names its files. Saved paths go to the output, progress to
/// the error stream.
class ReadCommand : public ToolCommand
{
public:
    using ToolCommand::ToolCommand;
    int run(const QStringList& arguments) override;

private:
    /// The whole memory image read and decoded; false when the logger could not be read.
    bool readFully(TabletDevice& device);
    /// Saves a read logger in each format; false when any could not be written.
    bool save(const TabletDevice& device, const QStringList& formats, const QString& folder);

    KvlSaver m_kvl{ArchiveEntry::Source::Kvltool};
};
