#include "widgets/DocumentForm.h"

#include "ui_DocumentForm.h"

#include <QUrl>

// The documents live in a static library: their resources are registered by hand.
static void registerDocuments()
{
    Q_INIT_RESOURCE(documents);
}

DocumentForm::DocumentForm(QWidget* parent)
    : QWidget(parent, Qt::Window)
    , ui(new Ui::DocumentForm)
{
    registerDocuments();
    ui->setupUi(this);
    connect(ui->tb_document, &QTextBrowser::sourceChanged, this, &DocumentForm::sl_sourceChanged);
    connect(ui->tb_document, &QTextBrowser::backwardAvailable, ui->bt_back, &QWidget::setEnabled);
    connect(ui->tb_document, &QTextBrowser::forwardAvailable, ui->bt_forward, &QWidget::setEnabled);
    connect(ui->bt_back, &QPushButton::clicked, ui->tb_document, &QTextBrowser::backward);
    connect(ui->bt_forward, &QPushButton::clicked, ui->tb_document, &QTextBrowser::forward);
}

DocumentForm::~DocumentForm() = default;

QUrl DocumentForm::pageUrl(const QString& page)
{
    return QUrl(QStringLiteral("qrc:/doc/") + page);
}

void DocumentForm::open(const QString& page)
{
    ui->tb_document->setSource(pageUrl(page));
    show();
    raise();
    activateWindow();
}

void DocumentForm::on_bt_close_clicked()
{
    hide();
}

void DocumentForm::sl_sourceChanged()
{
    setWindowTitle(ui->tb_document->documentTitle());
}
