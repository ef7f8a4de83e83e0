/*
 * Tests whether a world's server can be reached, one test at a time, and reports the end as a
 * Result. start checks the host, the port and TLS support first; a failure found there is
 * delivered from the event loop through a zero-delay timer while pending_ is set, and otherwise a
 * plain or TLS socket connects while timer_ bounds the whole attempt. Every path ends in finish,
 * which returns at once unless a test is running and cancels the timer and socket before emitting
 * finished, so a test reports at most once. describe turns a Result into the words the window
 * shows.
 */
#include "ConnectionTest.h"

#include <QNetworkProxy>
#include <QSslSocket>
#include <QTcpSocket>
#include <netdb.h>

ConnectionTest::ConnectionTest(QObject* parent, std::chrono::milliseconds timeout)
    : QObject(parent), timeout_(timeout)
{
    qRegisterMetaType<ConnectionTest::Result>();
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &ConnectionTest::timedOut);
}

void ConnectionTest::timedOut()
{
    // The time-out is rounded up to whole seconds: 1500 ms gives 2, 10000 ms gives 10.
    const int seconds = static_cast<int>((timeout_.count() + 999) / 1000);
    const QString within = seconds == 1 ? tr("within 1 second") : tr("within %n seconds", nullptr, seconds);
    // handshaking_ is set only once a TLS socket has connected, so a time-out then means the port
    // took the connection but sent no handshake reply.
    if (handshaking_)
        finish(Outcome::TimedOut,
               tr("the server took the connection but did not answer the TLS handshake %1").arg(within));
    else
        finish(Outcome::TimedOut, tr("no answer %1").arg(within));
}

ConnectionTest::~ConnectionTest()
{
    // Drops a socket still connecting, so it sends no more signals to this test once the test is
    // destroyed.
    dropSocket();
}

// Returns 0 for any port that cannot be used: "0", "70000", an empty or blank string, or a name
// the system does not know; " 4000 " trims to 4000.
quint16 ConnectionTest::portNumber(const QString& port)
{
    const QString trimmed = port.trimmed();
    bool number = false;
    const uint value = trimmed.toUInt(&number);
    if (number)
        return value >= 1 && value <= 65535 ? static_cast<quint16>(value) : 0;
    if (trimmed.isEmpty())
        return 0;
    // A service name, from the system's list as the client looks it up.
    const QByteArray name = trimmed.toLocal8Bit();
    // getservbyname gives the port in network byte order, hence ntohs.
    if (const servent* service = ::getservbyname(name.constData(), "tcp"))
        return ntohs(static_cast<uint16_t>(service->s_port));
    return 0;
}

void ConnectionTest::start(const QString& host, const QString& port, bool secure)
{
    // An earlier test is cancelled first, so its socket, timer or queued result cannot end this
    // one.
    cancel();
    secure_ = secure;
    handshaking_ = false;
    // Results known without the network still arrive as every other does,
    // from the event loop, so the caller has shown the test under way first.
    const auto decided = [this](Outcome outcome, const QString& detail) {
        // pending_ makes isRunning true until the queued result is delivered; the queued lambda
        // checks it again, so a cancel or a new start in the meantime drops the stale result.
        pending_ = true;
        QTimer::singleShot(0, this, [this, outcome, detail] {
            if (pending_)
                finish(outcome, detail);
        });
    };
    // The checks run in order (host, port, TLS support), and only the first one that fails is
    // reported.
    if (host.trimmed().isEmpty()) {
        decided(Outcome::Failed, tr("the world has no host"));
        return;
    }
    const quint16 number = portNumber(port);
    if (number == 0) {
        decided(Outcome::Failed,
                tr("the port \"%1\" is neither a number from 1 to 65535 nor a service name this system knows")
                    .arg(port));
        return;
    }
    if (secure && !QSslSocket::supportsSsl()) {
        decided(Outcome::TlsFailed, tr("this system offers no TLS library to wevelconf"));
        return;
    }

    // The socket is a child of the test, and dropSocket deletes it.
    QAbstractSocket* socket = secure ? new QSslSocket(this) : new QTcpSocket(this);
    socket_ = socket;
    // The client connects to the world itself (or through a proxy of its
    // own): the desktop's proxy settings are not its way to the world.
    socket->setProxy(QNetworkProxy::NoProxy);
    connect(socket, &QAbstractSocket::errorOccurred, this, &ConnectionTest::onError);
    if (auto* tls = qobject_cast<QSslSocket*>(socket)) {
        // On a TLS socket, connected means only that TCP has connected; the test counts as
        // reachable only when the handshake ends, in encrypted.
        connect(tls, &QAbstractSocket::connected, this, [this] { handshaking_ = true; });
        connect(tls, &QSslSocket::encrypted, this, [this] { finish(Outcome::Reachable); });
        // The certificate's trouble, in Qt's words for it; the handshake
        // fails on it, as the client's would.
        connect(tls, &QSslSocket::sslErrors, this, [this](const QList<QSslError>& errors) {
            // Repeated library messages are kept once: two errors with the same text give a single
            // entry in the details.
            QStringList words;
            for (const QSslError& error : errors)
                if (!words.contains(error.errorString()))
                    words << error.errorString();
            finish(Outcome::TlsFailed, certificateAdvice(errors), words.join(QStringLiteral("; ")));
        });
        // The timer starts before the connection, so the host lookup counts toward the time-out.
        timer_.start(timeout_);
        tls->connectToHostEncrypted(host.trimmed(), number);
    } else {
        connect(socket, &QAbstractSocket::connected, this, [this] { finish(Outcome::Reachable); });
        timer_.start(timeout_);
        socket->connectToHost(host.trimmed(), number);
    }
}

void ConnectionTest::onError()
{
    // Nothing is done when no socket is held, as after dropSocket.
    if (!socket_)
        return;
    // The error and its text are read before finish, because finish clears socket_ through cancel
    // and dropSocket.
    const QAbstractSocket::SocketError error = socket_->error();
    const QString reason = socket_->errorString();
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        finish(Outcome::Refused);
        return;
    case QAbstractSocket::HostNotFoundError:
        finish(Outcome::UnknownHost);
        return;
    // The library's own time-out goes through timedOut, so it is worded the same as the test's
    // timer.
    case QAbstractSocket::SocketTimeoutError:
        timedOut();
        return;
    case QAbstractSocket::SslHandshakeFailedError:
    case QAbstractSocket::SslInternalError:
    case QAbstractSocket::SslInvalidUserDataError:
        // A server that speaks plain text answers the handshake with bytes
        // the library takes for a record of a wrong version or length.
        if (reason.contains(QLatin1String("wrong version number")) || reason.contains(QLatin1String("packet length"))
            || reason.contains(QLatin1String("unknown protocol")) || reason.contains(QLatin1String("record layer")))
            finish(Outcome::TlsFailed, notTls(), reason);
        else
            finish(Outcome::TlsFailed, tr("the server and wevelconf could not agree on a secure connection"), reason);
        return;
    case QAbstractSocket::RemoteHostClosedError:
        // On a TLS socket, a close after connecting is taken as a server that does not speak TLS
        // on that port.
        if (handshaking_) {
            finish(Outcome::TlsFailed,
                   tr("the server closed the connection during the handshake; %1").arg(notTls()), reason);
            return;
        }
        finish(Outcome::Failed, tr("the server closed the connection at once"), reason);
        return;
    case QAbstractSocket::NetworkError:
        finish(Outcome::Failed, tr("the network between this computer and the host is down or has no way there; "
                                   "check the connection to the Internet"),
               reason);
        return;
    case QAbstractSocket::SocketAccessError:
        finish(Outcome::Failed, tr("this computer does not allow wevelconf to connect there"), reason);
        return;
    default:
        break;
    }
    finish(Outcome::Failed, tr("the connection failed"), reason);
}

QString ConnectionTest::notTls()
{
    return tr("the server did not answer in TLS — this port may not use a secure connection; try without Secure "
              "connection");
}

QString ConnectionTest::certificateAdvice(const QList<QSslError>& errors)
{
    // The first error with advice decides it: for {HostNameMismatch, SelfSignedCertificate} the
    // advice is about the other host name.
    for (const QSslError& error : errors) {
        switch (error.error()) {
        case QSslError::SelfSignedCertificate:
        case QSslError::SelfSignedCertificateInChain:
            return tr("the server's certificate is self-signed: nothing vouches that it is the world's, so the "
                      "secure connection is refused; the world's players' pages may say how to trust it");
        case QSslError::HostNameMismatch:
            return tr("the server's certificate is made out to another name: check the host name, or use the "
                      "name the certificate gives");
        case QSslError::CertificateExpired:
            return tr("the server's certificate has expired: the world's administrators must renew it");
        case QSslError::CertificateNotYetValid:
            return tr("the server's certificate is not valid yet: check this computer's date and time");
        default: break;
        }
    }
    return tr("the server's certificate is not one this computer trusts");
}

void ConnectionTest::finish(Outcome outcome, const QString& detail, const QString& library)
{
    // A second ending, such as an error arriving after the time-out has already finished the test,
    // is ignored here.
    if (!isRunning())
        return;
    Result result{outcome, detail, secure_, library};
    // Cancelling before the emit means isRunning is already false in the slots, and a slot that
    // starts a new test begins from a cleared state.
    cancel();
    emit finished(result);
}

void ConnectionTest::cancel()
{
    pending_ = false;
    handshaking_ = false;
    timer_.stop();
    dropSocket();
}

void ConnectionTest::dropSocket()
{
    if (!socket_)
        return;
    QAbstractSocket* socket = socket_;
    // socket_ is cleared and the signals disconnected before abort, so any signal that abort
    // raises does not reach onError or finish; deleteLater because this can run inside the
    // socket's own signal.
    socket_ = nullptr;
    // Nothing more from it reaches this test; it goes once its own signal
    // handling has returned.
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

QString ConnectionTest::describe(const Result& result)
{
    QString said = outcomeText(result);
    // The library's words go on their own line after the outcome, and are left out when empty.
    if (!result.library.isEmpty())
        said += QLatin1Char('\n') + tr("Details: %1").arg(result.library);
    return said;
}

QString ConnectionTest::outcomeText(const Result& result)
{
    switch (result.outcome) {
    case Outcome::Reachable:
        return result.secure ? tr("reachable: the server takes connections on that port, and the TLS handshake succeeded")
                             : tr("reachable: the server takes connections on that port");
    case Outcome::Refused:
        return tr("refused: the host answers, but nothing accepts connections on that port");
    case Outcome::UnknownHost:
        return tr("unknown host: no address was found for that name");
    case Outcome::TimedOut:
        return tr("timed out: %1").arg(result.detail);
    case Outcome::TlsFailed:
        return tr("TLS failed: %1").arg(result.detail);
    case Outcome::Failed:
        break;
    }
    // Failed ends up here, with its detail after "not reachable:".
    return tr("not reachable: %1").arg(result.detail);
}
