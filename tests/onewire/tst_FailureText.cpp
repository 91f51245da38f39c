// The user's text of a failed logger command: line busy before everything, the password text
// when the logger refused or has its protection on, the context's own text otherwise.
#include "onewire/FailureText.h"
#include "tests/support/TestDevice.h"

#include <QtTest>

Q_DECLARE_METATYPE(DeviceFailure)

namespace {

// A test device whose password support and protection flags are fixed at construction, so each row
// picks the case FailureText meets.
class PasswordDevice : public TestDevice
{
public:
    PasswordDevice(bool supported, bool enabled)
        : TestDevice(RomCode(), nullptr)
        , m_supported(supported)
        , m_enabled(enabled)
    { }
    bool supportsPasswords() const override { return m_supported; }
    bool isPasswordEnabled() const override { return m_enabled; }

private:
    bool m_supported;
    bool m_enabled;
};

// The context's text, expected whenever neither the busy rule nor the password rule applies.
const QString fallback = QStringLiteral("Ошибка записи на регистратор");

} // namespace

class tst_FailureText : public QObject
{
    Q_OBJECT
private slots:
    void textOfTheCause_data()
    {
        QTest::addColumn<DeviceFailure>("cause");
        QTest::addColumn<bool>("supported");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("text");
        const QString busy = QStringLiteral("Линия занята другой операцией.");
        const QString password = QStringLiteral("Ошибка: Возможно защищено паролем");
        // LineBusy wins even when the logger has its protection on.
        QTest::newRow("busy beats the password") << DeviceFailure::LineBusy << true << true << busy;
        QTest::newRow("busy") << DeviceFailure::LineBusy << false << false << busy;
        // A refusal gives the password text even on a logger without password support.
        QTest::newRow("refused") << DeviceFailure::PasswordRefused << false << false << password;
        // Any other cause on a logger with protection on is reported as a possible password.
        QTest::newRow("protected") << DeviceFailure::Crc << true << true << password;
        QTest::newRow("protected, gone") << DeviceFailure::NoDevice << true << true << password;
        QTest::newRow("protection off") << DeviceFailure::Crc << true << false << fallback;
        // Protection flagged on without password support does not count.
        QTest::newRow("no passwords at all") << DeviceFailure::None << false << true << fallback;
        QTest::newRow("gone") << DeviceFailure::NoDevice << false << false << fallback;
    }
    void textOfTheCause()
    {
        QFETCH(DeviceFailure, cause);
        QFETCH(bool, supported);
        QFETCH(bool, enabled);
        QFETCH(QString, text);
        QCOMPARE(FailureText::of(cause, PasswordDevice(supported, enabled), fallback), text);
    }

    void lineOrKeepsTheContextsText()
    {
        // lineOr looks only at LineBusy, so even a refused password keeps the context's text.
        QCOMPARE(FailureText::lineOr(DeviceFailure::PasswordRefused, fallback), fallback);
        QCOMPARE(FailureText::lineOr(DeviceFailure::LineBusy, fallback), FailureText::lineBusy());
    }
};

QTEST_GUILESS_MAIN(tst_FailureText)
#include "tst_FailureText.moc"
