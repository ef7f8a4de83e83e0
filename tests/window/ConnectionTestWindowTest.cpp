// The connection test of a world, against listeners started here on
// 127.0.0.1: one that accepts, a port nothing listens on, one that takes the
// connection and never answers the TLS handshake, and a TLS server with a
// certificate made for the test. Every wait is on a signal, with a limit far
// above what any machine needs.

#include "WindowFixture.h"

#include "ConnectionTest.h"
#include "ConnectionTestDialog.h"

#include <QDir>
#include <QFile>
#include <QMenu>
#include <QProcess>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

namespace {

using namespace std::chrono_literals;
using Outcome = ConnectionTest::Outcome;

constexpr int kLimit = 30000; // ms: a signal that has not come by then never will

// A port of 127.0.0.1 that refuses: bound, then closed again.
quint16 closedPort()
{
    QTcpServer server;
    EXPECT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

// A TLS server with a self-signed certificate made now by openssl.
class TlsListener {
public:
    // False (with the reason in `why`) when no certificate could be made.
    bool start(QString& why)
    {
        if (QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty()) {
            why = QStringLiteral("openssl is not installed");
            return false;
        }
        const QString key = dir_.filePath(QStringLiteral("key.pem"));
        const QString cert = dir_.filePath(QStringLiteral("cert.pem"));
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"),
                      {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                       "-keyout", key, "-out", cert, "-days", "2", "-subj", "/CN=wevelconf test"});
        if (!openssl.waitForFinished(kLimit) || openssl.exitCode() != 0) {
            why = QString::fromLocal8Bit(openssl.readAllStandardError());
            return false;
        }
        QFile certFile(cert);
        QFile keyFile(key);
        if (!certFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly)) {
            why = QStringLiteral("the certificate made cannot be read");
            return false;
        }
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        config.setLocalCertificate(QSslCertificate(&certFile, QSsl::Pem));
        config.setPrivateKey(QSslKey(&keyFile, QSsl::Ec, QSsl::Pem));
        server_.setSslConfiguration(config);
        if (!server_.listen(QHostAddress::LocalHost, 0)) {
            why = server_.errorString();
            return false;
        }
        return true;
    }
    quint16 port() const { return server_.serverPort(); }

private:
    QTemporaryDir dir_;
    QSslServer server_;
};

// Runs a test to its end and gives its result.
ConnectionTest::Result resultOf(ConnectionTest& test, const QString& host, const QString& port, bool secure)
{
    QSignalSpy finished(&test, &ConnectionTest::finished);
    test.start(host, port, secure);
    EXPECT_TRUE(test.isRunning());
    EXPECT_TRUE(finished.wait(kLimit)) << "no result from " << host.toStdString() << ":" << port.toStdString();
    EXPECT_EQ(finished.size(), 1);
    EXPECT_FALSE(test.isRunning());
    return finished.isEmpty() ? ConnectionTest::Result{} : finished.first().first().value<ConnectionTest::Result>();
}

// ---------------------------------------------------------------- The test itself

TEST(ConnectionTestTest, EachListenerGivesItsOwnResultInWords)
{
    QTcpServer plain;
    ASSERT_TRUE(plain.listen(QHostAddress::LocalHost, 0));
    QTcpServer silent; // takes connections, says nothing
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    const QString refused = QString::number(closedPort());

    struct Case {
        const char* what;
        QString host;
        QString port;
        bool secure;
        Outcome outcome;
        QString words; // the description begins with these
    };
    const Case cases[] = {
        {"a listener", "127.0.0.1", QString::number(plain.serverPort()), false, Outcome::Reachable, "reachable"},
        {"a closed port", "127.0.0.1", refused, false, Outcome::Refused, "refused"},
        {"a name under .invalid", "wevelconf-test.invalid", "4000", false, Outcome::UnknownHost, "unknown host"},
        {"no TLS answer", "127.0.0.1", QString::number(silent.serverPort()), true, Outcome::TimedOut,
         "timed out: the server took the connection but did not answer the TLS handshake"},
        {"a port that is no number", "127.0.0.1", "no-such-service-here", false, Outcome::Failed, "not reachable"},
        {"a world without host", "", "4000", false, Outcome::Failed, "not reachable: the world has no host"},
    };
    // A short time-out, for the listener that never answers; the others
    // answer long before it.
    ConnectionTest test(nullptr, 500ms);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test.setTimeout(c.outcome == Outcome::TimedOut ? 500ms : std::chrono::milliseconds(kLimit));
        const ConnectionTest::Result result = resultOf(test, c.host, c.port, c.secure);
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_TRUE(ConnectionTest::describe(result).startsWith(c.words))
            << ConnectionTest::describe(result).toStdString();
    }
}

TEST(ConnectionTestTest, ASelfSignedCertificateFailsTlsAndSaysWhy)
{
    TlsListener tls;
    QString why;
    if (!tls.start(why))
        GTEST_SKIP() << "no TLS listener: " << why.toStdString();
    if (!QSslSocket::supportsSsl())
        GTEST_SKIP() << "Qt has no TLS backend here";
    ConnectionTest test;
    const ConnectionTest::Result result = resultOf(test, "127.0.0.1", QString::number(tls.port()), true);
    EXPECT_EQ(result.outcome, Outcome::TlsFailed);
    const QString said = ConnectionTest::describe(result);
    EXPECT_TRUE(said.startsWith("TLS failed: ")) << said.toStdString();
    EXPECT_TRUE(said.contains("self-signed")) << said.toStdString();

    // The same server tested without TLS is simply reachable.
    EXPECT_EQ(resultOf(test, "127.0.0.1", QString::number(tls.port()), false).outcome, Outcome::Reachable);
}

// A world's server that greets in plain text, tested through TLS: the
// advice says what to do, and the library's own words come only after it,
// under Details.
TEST(ConnectionTestTest, APlainServerTestedThroughTlsIsAdvisedToGoWithoutIt)
{
    if (!QSslSocket::supportsSsl())
        GTEST_SKIP() << "Qt has no TLS backend here";
    QTcpServer plain;
    ASSERT_TRUE(plain.listen(QHostAddress::LocalHost, 0));
    QObject::connect(&plain, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* socket = plain.nextPendingConnection())
            socket->write("Welcome to the world! Enter your name:\r\n");
    });
    ConnectionTest test;
    const ConnectionTest::Result result = resultOf(test, "127.0.0.1", QString::number(plain.serverPort()), true);
    EXPECT_EQ(result.outcome, Outcome::TlsFailed);
    const QString said = ConnectionTest::describe(result);
    EXPECT_TRUE(said.startsWith("TLS failed: the server did not answer in TLS — this port may not use a secure "
                                "connection; try without Secure connection"))
        << said.toStdString();
    const qsizetype details = said.indexOf("\nDetails: ");
    ASSERT_GT(details, 0) << said.toStdString();
    EXPECT_FALSE(said.left(details).contains(result.library)) << "the library's words only under details";
}

TEST(ConnectionTestTest, ACancelledTestClosesItsConnectionAndReportsNothing)
{
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    QSignalSpy accepted(&silent, &QTcpServer::newConnection);
    ConnectionTest test(nullptr, std::chrono::milliseconds(10 * kLimit));
    QSignalSpy finished(&test, &ConnectionTest::finished);
    test.start("127.0.0.1", QString::number(silent.serverPort()), true);
    // Mid-test: connected, waiting for the handshake's answer.
    ASSERT_TRUE(accepted.wait(kLimit));
    QTcpSocket* server = silent.nextPendingConnection();
    ASSERT_NE(server, nullptr);
    QSignalSpy closed(server, &QTcpSocket::disconnected);
    test.cancel();
    EXPECT_FALSE(test.isRunning());
    EXPECT_TRUE(closed.wait(kLimit)) << "the cancelled test left its connection open";

    // A test started afterwards reports, and only its own result comes.
    QTcpServer plain;
    ASSERT_TRUE(plain.listen(QHostAddress::LocalHost, 0));
    test.setTimeout(std::chrono::milliseconds(kLimit));
    test.start("127.0.0.1", QString::number(plain.serverPort()), false);
    ASSERT_TRUE(finished.wait(kLimit));
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(finished.first().first().value<ConnectionTest::Result>().outcome, Outcome::Reachable);
}

TEST(ConnectionTestTest, AServiceNameIsAPort)
{
    EXPECT_EQ(ConnectionTest::portNumber("4000"), 4000);
    EXPECT_EQ(ConnectionTest::portNumber("0"), 0);
    EXPECT_EQ(ConnectionTest::portNumber("65536"), 0);
    EXPECT_EQ(ConnectionTest::portNumber("no-such-service-here"), 0);
    if (QFile::exists("/etc/services")) {
        EXPECT_EQ(ConnectionTest::portNumber("telnet"), 23);
    }
}

// ---------------------------------------------------------------- Through the window

using ConnectionWindowTest = WindowTest;

TEST_F(ConnectionWindowTest, TheEditorsButtonTestsTheFieldsAndTheResultGoesWithTheirChange)
{
    QTcpServer plain;
    ASSERT_TRUE(plain.listen(QHostAddress::LocalHost, 0));
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    writeScript("/addworld Home 127.0.0.1 " + std::to_string(plain.serverPort()) + "\n");
    open();
    selectRow(0);
    const EditorVisit visit = inEditor([&] { click("buttonEditWorld"); }, [&](QDialog* panel) {
        auto* test = panel->findChild<ConnectionTest*>("connectionTest");
        ASSERT_NE(test, nullptr);
        auto* result = widget<QLabel>("labelConnectionTest");
        auto* button = widget<QPushButton>("buttonTestConnection");
        QSignalSpy finished(test, &ConnectionTest::finished);
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_TRUE(result->isVisible());
        EXPECT_TRUE(result->text().startsWith("Testing 127.0.0.1, port")) << result->text().toStdString();
        ASSERT_TRUE(finished.wait(kLimit));
        EXPECT_EQ(result->text(), QString("127.0.0.1, port %1: reachable: the server takes connections on that port")
                                      .arg(plain.serverPort()));
        EXPECT_EQ(button->accessibleDescription(), result->text()) << "a screen reader on the button hears it";

        // Another port: the result was about the former one, and goes.
        widget<QLineEdit>("textPort")->setText(QString::number(closedPort()));
        EXPECT_FALSE(result->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_TRUE(finished.wait(kLimit));
        EXPECT_TRUE(result->text().contains(": refused")) << result->text().toStdString();

        // Secure, against a server that never answers: the button stops it.
        widget<QLineEdit>("textPort")->setText(QString::number(silent.serverPort()));
        widget<QCheckBox>("checkSecure")->setChecked(true);
        QSignalSpy accepted(&silent, &QTcpServer::newConnection);
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_TRUE(result->text().contains("through TLS")) << result->text().toStdString();
        ASSERT_TRUE(accepted.wait(kLimit));
        EXPECT_TRUE(test->isRunning());
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_FALSE(test->isRunning());
        EXPECT_EQ(result->text(), "The connection test was stopped.");
        EXPECT_EQ(button->text(), "Test Co&nnection");
        click("buttonWorldCancel");
    });
    EXPECT_TRUE(visit.opened);
    EXPECT_FALSE(visit.leftOpen);
}

TEST_F(ConnectionWindowTest, TheRowsMenuTestsASecureWorldThroughTls)
{
    TlsListener tls;
    QString why;
    if (!tls.start(why))
        GTEST_SKIP() << "no TLS listener: " << why.toStdString();
    const quint16 refused = closedPort();
    writeScript("/addworld Plain 127.0.0.1 " + std::to_string(refused) + "\n/addworld -x Safe 127.0.0.1 "
                + std::to_string(tls.port()) + "\n");
    open();
    // The menu of the row under the pointer: the secure world.
    selectRow(0);
    emit table()->customContextMenuRequested(table()->visualRect(table()->model()->index(1, 0)).center());
    auto* menu = table()->findChild<QMenu*>("menuWorld");
    ASSERT_NE(menu, nullptr);
    QAction* entry = nullptr;
    for (QAction* action : menu->actions())
        if (action->text() == "Test Co&nnection…")
            entry = action;
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->isEnabled());
    entry->trigger();
    menu->close();
    auto* dialog = window->findChild<ConnectionTestDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->isModal()) << "the window stays usable while a world is tested";
    auto* said = dialog->findChild<QLabel*>("labelConnectionResult");
    auto* named = dialog->findChild<QLabel*>("labelTestedWorld");
    EXPECT_EQ(named->text(), QString("The world Safe: 127.0.0.1, port %1, secure (TLS)").arg(tls.port()));
    QSignalSpy finished(dialog->connectionTest(), &ConnectionTest::finished);
    ASSERT_TRUE(finished.wait(kLimit));
    EXPECT_TRUE(said->text().startsWith("TLS failed: ")) << said->text().toStdString();
    EXPECT_TRUE(said->text().contains("self-signed")) << said->text().toStdString();
    EXPECT_EQ(said->accessibleDescription(), said->text());

    // Back in the main window, Ctrl+T on the other world tests it in the
    // same small window.
    QApplication::setActiveWindow(window.get());
    selectRow(0);
    pressInWindow(table(), Qt::Key_T, Qt::ControlModifier);
    EXPECT_EQ(window->findChildren<ConnectionTestDialog*>().size(), 1);
    EXPECT_EQ(named->text(), QString("The world Plain: 127.0.0.1, port %1").arg(refused));
    ASSERT_TRUE(finished.wait(kLimit));
    EXPECT_TRUE(said->text().startsWith("refused")) << said->text().toStdString();
    // Escape closes it once the test is over.
    QTest::keyClick(dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(ConnectionWindowTest, EscapeFirstStopsATestUnderWayThenCloses)
{
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    writeScript("/addworld -x Quiet 127.0.0.1 " + std::to_string(silent.serverPort()) + "\n");
    open();
    selectRow(0);
    QSignalSpy accepted(&silent, &QTcpServer::newConnection);
    pressInWindow(table(), Qt::Key_T, Qt::ControlModifier);
    auto* dialog = window->findChild<ConnectionTestDialog*>();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(accepted.wait(kLimit));
    ASSERT_TRUE(dialog->connectionTest()->isRunning());
    auto* stop = dialog->findChild<QPushButton*>("buttonStopOrClose");
    EXPECT_EQ(stop->text(), "&Stop");
    QTest::keyClick(dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog->connectionTest()->isRunning());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->findChild<QLabel*>("labelConnectionResult")->text(), "Stopped before an answer came.");
    EXPECT_EQ(stop->text(), "&Close");
    QTest::keyClick(dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible());
    // Closed from its title bar mid-test, it closes at once, and its
    // connection goes with it.
    QApplication::setActiveWindow(window.get());
    pressInWindow(table(), Qt::Key_T, Qt::ControlModifier);
    ASSERT_TRUE(accepted.wait(kLimit));
    QTcpSocket* server = silent.nextPendingConnection();
    while (QTcpSocket* next = silent.nextPendingConnection())
        server = next; // the latest: the earlier one was the stopped test's
    ASSERT_NE(server, nullptr);
    QSignalSpy closed(server, &QTcpSocket::disconnected);
    EXPECT_TRUE(dialog->close());
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(dialog->connectionTest()->isRunning());
    EXPECT_TRUE(closed.wait(kLimit));
    // With no world selected there is nothing to test.
    table()->clearSelection();
    EXPECT_FALSE(action("actionTestConnection")->isEnabled());
}

} // namespace
