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
    , m_ui(new Ui::DocumentForm)
{
    registerDocuments();
    m_ui->setupUi(this);
    connect(m_ui->tb_document, &QTextBrowser::sourceChanged, this, &DocumentForm::sl_sourceChanged);
    connect(m_ui->tb_document, &QTextBrowser::backwardAvailable, m_ui->bt_back, &QWidget::setEnabled);
    connect(m_ui->tb_document, &QTextBrowser::forwardAvailable, m_ui->bt_forward, &QWidget::setEnabled);
    connect(m_ui->bt_back, &QPushButton::clicked, m_ui->tb_document, &QTextBrowser::backward);
    connect(m_ui->bt_forward, &QPushButton::clicked, m_ui->tb_document, &QTextBrowser::forward);
}

DocumentForm::~DocumentForm() = default;

QUrl DocumentForm::pageUrl(const QString& page)
{
    return QUrl(QStringLiteral("qrc:/doc/") + page);
}

void DocumentForm::open(const QString& page)
{
    m_ui->tb_document->setSource(pageUrl(page));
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
    setWindowTitle(m_ui->tb_document->documentTitle());
}
