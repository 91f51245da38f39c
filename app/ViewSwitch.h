#pragma once

/// The view entries of the main menu, in menu order; exactly one is checked, the one whose page
/// is shown.
enum class ViewAction {
    DeviceShort,
    DeviceState,
    DeviceCurve,
    DeviceHistogram,
    DeviceTable,
    DeviceAutoProg,
    FileInfo,
    FileCurve,
    FileHistogram,
    FileTable,
    FileProcessing,
    FileValidation,
    FileArchive,
};

/// What the main window does when the user picks a view entry.
struct ViewSwitch
{
    /// The device view's page to show; the file entries hand it 1, which detaches the live logger.
    int devicePage;
    /// The file view's page to show, or -1 when the device view is shown.
    int filePage;
    /// Whether the mission and save entries apply (only to the device view).
    bool deviceActionsEnabled;
    /// Whether "Экспорт текущего" applies (the file view's pages that show the open file).
    bool fileExportEnabled;

    bool showsFileView() const { return filePage >= 0; }

    static ViewSwitch to(ViewAction action);
};
