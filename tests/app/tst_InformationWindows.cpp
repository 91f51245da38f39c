#include "app/CompatibilityForm.h"
#include "app/DataFolder.h"
#include "app/MessageRecorder.h"
#include "app/SupportedListForm.h"
#include "app/VendorForm.h"

#include <QAbstractButton>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QTemporaryDir>
#include <QtTest>

// Stands in for the desktop's browser: records what would have been opened.
class UrlCatcher : public QObject {
    Q_OBJECT

public:
    QList<QUrl> urls;

public slots:
    void open(const QUrl& url) { urls.append(url); }
};

class TestInformationWindows : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_catcher, "open");
        // A working folder holding a document of its own: the program must not look there.
        QVERIFY(m_folder.isValid());
        QVERIFY(QDir().mkpath(m_folder.filePath(QStringLiteral("doc"))));
        QFile planted(m_folder.filePath(QStringLiteral("doc/planted.md")));
        QVERIFY(planted.open(QIODevice::WriteOnly));
        QVERIFY(QDir::setCurrent(m_folder.path()));
    }

    void cleanupTestCase() { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }

    void init() { m_catcher.urls.clear(); }

    void cleanup()
    {
        QVERIFY(m_messages.messages().isEmpty());
        QVERIFY(m_messages.questions().isEmpty());
    }

    void supportedListOpensEntryOrCatalogue()
    {
        SupportedListForm form;
        auto* list = form.findChild<QListWidget*>("list_support");
        QStringList models;
        for (int row = 0; row < list->count(); ++row)
            models.append(list->item(row)->text());
        QCOMPARE(models, QStringList({"KV-1G (DS1921G-F5)", "KV-1H (DS1921H-F5)", "KV-1Z (DS1921Z-F5)",
                                      "KV-2E (DS1922E-F5)", "KV-2F (DS1922F-F5)", "KV-2L (DS1922L-F5)",
                                      "KV-2T (DS1922T-F5)", "KV-2V (DS1923-F5)", "VA-5V (DS1925L-F5)"}));

        list->setCurrentRow(-1);
        form.on_bt_openOnSite_clicked();
        QVERIFY(m_catcher.urls.isEmpty());

        const QString catalogue = dataFilePath(QStringLiteral("doc/loggers.md"));
        list->setCurrentRow(0);
        form.on_bt_openOnSite_clicked();
        list->setCurrentRow(1);
        form.on_list_support_itemDoubleClicked(list->item(1));
        list->setCurrentRow(4);
        form.on_bt_openOnSite_clicked();
        QCOMPARE(m_catcher.urls.size(), 3);
        QCOMPARE(m_catcher.urls.at(0).toLocalFile(), catalogue);
        QCOMPARE(m_catcher.urls.at(0).fragment(), QStringLiteral("kv-1g"));
        QCOMPARE(m_catcher.urls.at(1), QUrl::fromLocalFile(catalogue));
        QCOMPARE(m_catcher.urls.at(2), QUrl::fromLocalFile(catalogue));
    }

    void vendorAndCompatibilityOpenProjectDocuments()
    {
        VendorForm vendor;
        QVERIFY(vendor.findChild<QLabel*>("lb_site0")->text().contains(QStringLiteral("README.md")));
        vendor.on_lb_site0_linkActivated(QStringLiteral("README.md"));
        vendor.on_lb_site1_linkActivated(QStringLiteral("doc/loggers.md"));
        CompatibilityForm compatibility;
        compatibility.on_bt_openOnSite_clicked();
        const QUrl readme = QUrl::fromLocalFile(dataFilePath(QStringLiteral("README.md")));
        QCOMPARE(m_catcher.urls,
                 QList<QUrl>({readme, QUrl::fromLocalFile(dataFilePath(QStringLiteral("doc/loggers.md"))), readme}));
        // The documents the build puts into the data folder beside the executables.
        for (const QUrl& url : qAsConst(m_catcher.urls)) {
            QVERIFY(QFileInfo(url.toLocalFile()).isFile());
            QVERIFY(!url.toLocalFile().startsWith(m_folder.path()));
        }
    }

    void documentOnlyInWorkingFolderIsReportedMissing()
    {
        VendorForm vendor;
        vendor.on_lb_site0_linkActivated(QStringLiteral("doc/planted.md"));
        QVERIFY(m_catcher.urls.isEmpty());
        QCOMPARE(m_messages.messages().size(), 1);
        QVERIFY(m_messages.messages().first().text.contains(dataFilePath(QStringLiteral("doc/planted.md"))));
        m_messages.clear();
    }

    void closeButtonHidesAndShowsAgainUnchanged()
    {
        CompatibilityForm form;
        form.show();
        QTest::mouseClick(form.findChild<QAbstractButton*>("bt_close"), Qt::LeftButton);
        QVERIFY(!form.isVisible());
        form.show();
        QVERIFY(form.isVisible());
        QVERIFY(form.findChild<QLabel*>("lb_head")->text().contains(QStringLiteral("kvltool")));
    }

private:
    UrlCatcher m_catcher;
    MessageRecorder m_messages;
    QTemporaryDir m_folder;
};

QTEST_MAIN(TestInformationWindows)
#include "tst_InformationWindows.moc"
