#include "app/InformationWindow.h"

void InformationWindow::on_bt_close_clicked()
{
    hide();
}
