#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>

class QAbstractSocket;
class QSslError;

// Whether a world's server answers: looks the host up, connects to the
// port and, for a secure world, completes the TLS handshake the client
// would make, all on the event loop, so the window goes on working. A test
// has a time-out of its own and can be stopped at any moment; the result is
// said in words a player understands ("reachable", "refused", …).
class ConnectionTest : public QObject {
    Q_OBJECT
public:
    enum class Outcome { Reachable, Refused, UnknownHost, TimedOut, TlsFailed, Failed };
    struct Result {
        Outcome outcome = Outcome::Failed;
        // What went wrong, in words: the certificate's trouble for TLS, the
        // system's reason for another failure. Empty when there is nothing to add.
        QString detail;
        bool secure = false;
        // The network library's own words, shown only under details: they
        // are English whatever the language, and name what a player cannot act on.
        QString library;
    };

    static constexpr std::chrono::milliseconds kDefaultTimeout{10000};

    explicit ConnectionTest(QObject* parent = nullptr, std::chrono::milliseconds timeout = kDefaultTimeout);
    ~ConnectionTest() override;

    // The whole test (lookup, connection, handshake) must end within this.
    void setTimeout(std::chrono::milliseconds timeout) { timeout_ = timeout; }
    std::chrono::milliseconds timeout() const { return timeout_; }

    // Tests `host` at `port` (a number or a service name such as telnet),
    // through TLS when `secure`. A test under way is stopped first. The
    // result comes with finished(), never from within this call.
    void start(const QString& host, const QString& port, bool secure);
    // Stops the test under way, if any; finished() is not emitted for it.
    void cancel();
    bool isRunning() const { return socket_ != nullptr || pending_; }

    // The result in the words the window shows: "reachable", "refused",
    // "unknown host", "timed out: …", "TLS failed: …", with advice where
    // there is some, and the library's own words last, under "Details".
    static QString describe(const Result& result);

    // The port as a number, a service name looked up as the client does;
    // 0 when it is neither.
    static quint16 portNumber(const QString& port);

signals:
    void finished(const ConnectionTest::Result& result);

private:
    void finish(Outcome outcome, const QString& detail = {}, const QString& library = {});
    void dropSocket();
    static QString outcomeText(const Result& result);
    // Advice for a server that does not speak TLS on the port.
    static QString notTls();
    // What to make of the certificate's trouble, the first one there is advice for.
    static QString certificateAdvice(const QList<QSslError>& errors);
    void onError();
    void timedOut();

    std::chrono::milliseconds timeout_;
    QAbstractSocket* socket_ = nullptr; // the test's own, dropped by dropSocket()
    QTimer timer_;
    bool secure_ = false;
    bool pending_ = false; // a result decided before the socket, delivered from the event loop
    bool handshaking_ = false;
};

Q_DECLARE_METATYPE(ConnectionTest::Result)
