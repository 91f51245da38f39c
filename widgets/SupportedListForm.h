#pragma once

#include "widgets/InformationWindow.h"

#include <memory>

class QListWidgetItem;

namespace Ui {
class SupportedListForm;
}

/// The logger models the program reads, each opening its description.
class SupportedListForm : public InformationWindow
{
    Q_OBJECT

public:
    explicit SupportedListForm(QWidget* parent = nullptr);
    ~SupportedListForm() override;

public slots:
    void on_bt_openOnSite_clicked();
    void on_list_support_itemDoubleClicked(QListWidgetItem* item);

private:
    void openCurrentEntry();

    std::unique_ptr<Ui::SupportedListForm> m_ui;
};
