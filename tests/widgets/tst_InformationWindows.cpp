/*
 * Tests for the information windows: the supported-model list, the vendor and compatibility forms,
 * and the document window they open. Each test builds a form and drives its slots directly, or
 * through simulated keys and clicks. It then inspects the DocumentForm child the form created,
 * through shownDocument. The m_messages recorder captures any messages and questions raised, and
 * cleanup fails a test that left any behind. A separate test walks every page under the :/doc
 * resource and checks that its title and links resolve.
 */
#include "widgets/CompatibilityForm.h"
#include "widgets/DocumentForm.h"
#include "widgets/MessageRecorder.h"
#include "widgets/SupportedListForm.h"
#include "widgets/VendorForm.h"

#include <QAbstractButton>
#include <QDirIterator>
#include <QLabel>
#include <QListWidget>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QtTest>

namespace {

// Reads a resource as UTF-8; a path that cannot be opened gives an empty string, which the link
// test counts as a missing page.
QString resourceText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The document window an information window opened, with the page it shows.
struct Shown
{
    bool visible = false;
    QUrl source;
    QString title;
};

// Takes the first DocumentForm child of the window; when none has been created it returns a
// default Shown (not visible, empty source and title), so a test can check that nothing was
// opened.
Shown shownDocument(const QWidget& window)
{
    const auto* documents = window.findChild<DocumentForm*>();
    if (!documents)
        return {};
    // The page comes from the browser child named tb_document inside the document window.
    return {documents->isVisible(), documents->findChild<QTextBrowser*>("tb_document")->source(),
            documents->windowTitle()};
}

} // namespace

class TestInformationWindows : public QObject
{
    Q_OBJECT

private slots:
    // Runs after every test function: any message or question recorded during the test means a
    // window reported something unexpected.
    void cleanup()
    {
        QVERIFY(m_messages.messages().isEmpty());
        QVERIFY(m_messages.questions().isEmpty());
    }

    void supportedListOpensEachModelsPage()
    {
        SupportedListForm form;
        auto* list = form.findChild<QListWidget*>("list_support");
        QStringList models;
        for (int row = 0; row < list->count(); ++row)
            models.append(list->item(row)->text());
        // The list order is checked, since the loop below pairs each row with its model name by
        // index.
        QCOMPARE(models,
                 QStringList({"KV-1G (DS1921G-F5)", "KV-1H (DS1921H-F5)", "KV-1Z (DS1921Z-F5)", "KV-2E (DS1922E-F5)",
                              "KV-2F (DS1922F-F5)", "KV-2L (DS1922L-F5)", "KV-2T (DS1922T-F5)", "KV-2V (DS1923-F5)",
                              "VA-5V (DS1925L-F5)"}));

        // With no row selected, the open button must not show a document window.
        list->setCurrentRow(-1);
        form.on_bt_openOnSite_clicked();
        QVERIFY(!shownDocument(form).visible);

        // Odd rows go through a double-click and even rows through the open button, so both slots
        // are covered on the same list.
        for (int row = 0; row < list->count(); ++row) {
            list->setCurrentRow(row);
            if (row % 2)
                form.on_list_support_itemDoubleClicked(list->item(row));
            else
                form.on_bt_openOnSite_clicked();
            const Shown shown = shownDocument(form);
            // The series is the text before the first space: "KV-2V (DS1923-F5)" gives "KV-2V", so
            // the expected page is "kv-2v.html".
            const QString series = models.at(row).section(QLatin1Char(' '), 0, 0);
            QVERIFY(shown.visible);
            QCOMPARE(shown.source, DocumentForm::pageUrl(series.toLower() + QStringLiteral(".html")));
            QCOMPARE(shown.title, models.at(row));
        }
        // Every open reuses one document window instead of creating one per model.
        QCOMPARE(form.findChildren<DocumentForm*>().size(), 1);
    }

    void vendorAndCompatibilityOpenBuiltInDocuments()
    {
        VendorForm vendor;
        vendor.on_lb_site0_linkActivated(QStringLiteral("program.html"));
        QCOMPARE(shownDocument(vendor).source, DocumentForm::pageUrl(QStringLiteral("program.html")));
        QCOMPARE(shownDocument(vendor).title, QStringLiteral("О программе KV Morvane"));
        vendor.on_lb_site1_linkActivated(QStringLiteral("loggers.html"));
        QCOMPARE(shownDocument(vendor).source, DocumentForm::pageUrl(QStringLiteral("loggers.html")));
        // The href in each vendor label must name a page that exists under :/doc.
        for (const char* label : {"lb_site0", "lb_site1"}) {
            const QString text = vendor.findChild<QLabel*>(label)->text();
            const QString page = QRegularExpression(QStringLiteral("href=\"([^\"]+)\"")).match(text).captured(1);
            QVERIFY2(QFile::exists(QStringLiteral(":/doc/") + page), qPrintable(text));
        }

        CompatibilityForm compatibility;
        compatibility.on_bt_openOnSite_clicked();
        QVERIFY(shownDocument(compatibility).visible);
        // The compatibility button opens the kvltool section of the program page, not just the
        // page.
        QCOMPARE(shownDocument(compatibility).source, DocumentForm::pageUrl(QStringLiteral("program.html#kvltool")));
    }

    // Every link of every document leads to a built-in page, and to a section that page has.
    void documentLinksLeadToExistingPagesAndSections()
    {
        // Kept in scope for the whole test, and created before the resource folder is listed.
        DocumentForm registersTheDocuments;
        const QRegularExpression link(QStringLiteral("href=\"([^\"]+)\""));
        QStringList pages;
        QDirIterator files(QStringLiteral(":/doc"));
        while (files.hasNext())
            pages.append(files.next().section(QLatin1Char('/'), -1));
        // The exact page count is pinned, so adding or removing a built-in page means changing
        // this number.
        QCOMPARE(pages.size(), 11);
        for (const QString& page : pages) {
            const QString text = resourceText(QStringLiteral(":/doc/") + page);
            // Each page must carry a non-empty title element.
            QVERIFY2(QRegularExpression(QStringLiteral("<title>[^<]+</title>")).match(text).hasMatch(),
                     qPrintable(page));
            for (auto match = link.globalMatch(text); match.hasNext();) {
                // Links are resolved against the page's own URL, so a bare "#kvltool" inside
                // program.html points to program.html with fragment kvltool.
                const QUrl target = DocumentForm::pageUrl(page).resolved(QUrl(match.next().captured(1)));
                const QString where = page + QStringLiteral(" -> ") + target.toString();
                QCOMPARE(target.scheme(), QStringLiteral("qrc"));
                // The qrc path maps onto the ':' resource prefix; an empty read means the target
                // page does not exist.
                const QString targetText = resourceText(QLatin1Char(':') + target.path());
                QVERIFY2(!targetText.isEmpty(), qPrintable(where));
                // A fragment must match a name="..." anchor in the target page.
                if (target.hasFragment())
                    QVERIFY2(targetText.contains(QStringLiteral("name=\"%1\"").arg(target.fragment())),
                             qPrintable(where));
            }
        }
    }

    // A link is followed inside the window, and "Назад" returns to the page before.
    void linksAreFollowedInTheWindow()
    {
        DocumentForm documents;
        documents.open(QStringLiteral("loggers.html"));
        // Keyboard navigation in the browser needs the window actually exposed.
        QVERIFY(QTest::qWaitForWindowExposed(&documents));
        auto* browser = documents.findChild<QTextBrowser*>("tb_document");
        auto* back = documents.findChild<QAbstractButton*>("bt_back");
        // Before any link is followed there is no history, so Back starts disabled.
        QVERIFY(!back->isEnabled());
        browser->setFocus();
        // Tab moves focus to the first link of the loggers page, and Return follows it, which
        // should lead to the program page.
        QTest::keyClick(browser, Qt::Key_Tab);
        QTest::keyClick(browser, Qt::Key_Return);
        QCOMPARE(browser->source(), DocumentForm::pageUrl(QStringLiteral("program.html")));
        QCOMPARE(documents.windowTitle(), QStringLiteral("О программе KV Morvane"));
        QVERIFY(back->isEnabled());
        QTest::mouseClick(back, Qt::LeftButton);
        QCOMPARE(browser->source(), DocumentForm::pageUrl(QStringLiteral("loggers.html")));
        QCOMPARE(documents.windowTitle(), QStringLiteral("Поддерживаемые регистраторы"));
    }

    void closeButtonHidesAndShowsAgainUnchanged()
    {
        CompatibilityForm form;
        form.show();
        // The close button only hides the form; showing it again must bring back the same content.
        QTest::mouseClick(form.findChild<QAbstractButton*>("bt_close"), Qt::LeftButton);
        QVERIFY(!form.isVisible());
        form.show();
        QVERIFY(form.isVisible());
        QVERIFY(form.findChild<QLabel*>("lb_head")->text().contains(QStringLiteral("kvltool")));
    }

private:
    // As a member it lives for the whole run, so every test runs with the message boxes replaced
    // by recording.
    MessageRecorder m_messages;
};

QTEST_MAIN(TestInformationWindows)
#include "tst_InformationWindows.moc"
