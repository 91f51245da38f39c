#include "views/TableForm.h"

#include "ui_TableForm.h"

#include "onewire/TabletDevice.h"
#include "views/AlarmTable.h"

namespace {

QTableWidgetItem* makeItem(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return item;
}

} // namespace

TableForm::TableForm(QWidget* parent)
    : QWidget(parent)
    , m_ui(new Ui::TableForm)
{
    m_ui->setupUi(this);
    setDevice(nullptr);
}

TableForm::~TableForm()
{
    delete m_ui;
}

void TableForm::setDevice(TabletDevice* device)
{
    m_device = device;
    m_ui->tb_table->clear();
    m_ui->tb_table->setRowCount(0);
    m_ui->tb_table->setColumnCount(0);
    m_ui->bt_update->setVisible(m_device && m_device->isDevice() && m_device->hasAlarmList());
    if (m_device && m_device->hasAlarmList())
        fill();
}

void TableForm::fill()
{
    m_ui->bt_update->setVisible(m_device->isDevice());
    const QStringList* stamps = m_device->alarmStamps();
    if (!stamps || stamps->isEmpty())
        return;
    const QVector<QStringList> rows = alarmTableRows(*stamps);
    const QStringList& header = rows.first();
    const int columns = header.size();
    m_ui->tb_table->setColumnCount(columns);
    for (int j = 0; j < columns; ++j)
        m_ui->tb_table->setHorizontalHeaderItem(j, makeItem(header.at(j)));
    m_ui->tb_table->setRowCount(rows.size() - 1);
    for (int r = 1; r < rows.size(); ++r) {
        const QStringList& row = rows.at(r);
        for (int j = 0; j < std::min(columns, int(row.size())); ++j)
            m_ui->tb_table->setItem(r - 1, j, makeItem(row.at(j)));
    }
    m_ui->tb_table->resizeColumnsToContents();
}

void TableForm::on_bt_update_clicked()
{
    emit sg_updateDevice();
}
