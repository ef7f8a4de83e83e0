/*
 * Turns SIGTERM, SIGINT and SIGHUP into the Qt signal received() by the self-pipe method. onSignal
 * writes the signal's number as one byte into a non-blocking socket pair, and a QSocketNotifier on
 * the other end runs readPending in the event loop. The handler finds the socket through the
 * file-wide g_writeFd, so only one instance can watch at a time. The destructor restores the
 * former handlers only for signals still set to onSignal.
 */
#include "TerminationSignals.h"

#include "Diagnostics.h"

#include <QSocketNotifier>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int g_writeFd = -1;
// Written in the handler and read by lastReceived; sig_atomic_t and volatile allow that.
volatile std::sig_atomic_t g_lastReceived = 0;

void onSignal(int signalNumber)
{
    // write may change errno, so it is restored for the code the signal interrupted.
    const int saved = errno;
    g_lastReceived = signalNumber;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    // Non-blocking: with the socket full, the signals already there suffice.
    [[maybe_unused]] const ssize_t n = ::write(g_writeFd, &byte, 1);
    errno = saved;
}

} // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent)
{
    int fds[2];
    // A second instance, while the first still holds g_writeFd, only reports and watches nothing.
    if (g_writeFd >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, fds) != 0) {
        wevel::say(std::string("cannot watch for SIGTERM, SIGINT and SIGHUP: ")
                   + (g_writeFd >= 0 ? "already watched" : std::strerror(errno)));
        return;
    }
    readFd_ = fds[0];
    g_writeFd = fds[1];
    g_lastReceived = 0;
    notifier_ = new QSocketNotifier(readFd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TerminationSignals::readPending);

    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // Restarted calls: a signal during a Save must not make one of its
    // writes or syncs fail.
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        // A signal ignored at start keeps SIG_IGN and is never marked installed, so the destructor
        // leaves it alone.
        if (::sigaction(kSignals[i], nullptr, &previous_[i]) != 0 || previous_[i].sa_handler == SIG_IGN)
            continue;
        installed_[i] = ::sigaction(kSignals[i], &action, nullptr) == 0;
    }
}

TerminationSignals::~TerminationSignals()
{
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        struct sigaction current {};
        // After ignoreFromNowOn the handler is SIG_IGN and not onSignal, so those signals stay
        // ignored.
        if (installed_[i] && ::sigaction(kSignals[i], nullptr, &current) == 0 && current.sa_handler == onSignal)
            ::sigaction(kSignals[i], &previous_[i], nullptr);
    }
    // A failed constructor opened nothing, so nothing needs closing.
    if (readFd_ < 0)
        return;
    delete notifier_;
    ::close(g_writeFd);
    g_writeFd = -1;
    ::close(readFd_);
}

void TerminationSignals::ignoreFromNowOn()
{
    for (const int signalNumber : kSignals)
        std::signal(signalNumber, SIG_IGN);
}

int TerminationSignals::lastReceived()
{
    return g_lastReceived;
}

void TerminationSignals::readPending()
{
    unsigned char bytes[16];
    // On an error n is -1, and nothing is emitted.
    const ssize_t n = ::read(readFd_, bytes, sizeof bytes);
    for (ssize_t i = 0; i < n; ++i)
        emit received(bytes[i]);
}
