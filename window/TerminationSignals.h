#pragma once

#include <QObject>
#include <array>
#include <csignal>

class QSocketNotifier;

// Hands SIGTERM, SIGINT and SIGHUP to the event loop as the Qt signal
// received(), so that they end the tool through the window like Cancel
// instead of killing it wherever it stands.
//
// The handler does no more than write the signal's number into a socket
// pair, which is safe in a handler; a notifier reads it when the main thread
// is back in the event loop. A Save runs within one event, without going
// back to the loop until it has ended the tool or failed with the former
// script whole, so a signal that comes during a Save is read only after it:
// the Save finishes, or leaves all as it was, and only then does the tool
// end. A question a Save asks runs a loop of its own, and there the signal
// is read before anything is written. Blocking the signals around a Save
// would leave them their default action, which kills: a helper thread of Qt's
// started before the mask was set could take one in the middle of a Save,
// and an idle window would be killed instead of closed.
//
// One instance at a time; it puts the former handlers back when it goes,
// unless another has been set since. A signal that the tool was started
// ignoring (nohup) stays ignored.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

    static constexpr std::array<int, 3> kSignals = {SIGTERM, SIGINT, SIGHUP};

    // For the last steps of a tool whose window has closed: its work is done,
    // and a signal now must not turn a finished Save into a killed tool.
    static void ignoreFromNowOn();

    // The last of the signals that came, as the handler saw it, or 0. For a
    // step that cannot go back to the event loop but must not outlast a
    // signal: writing to a client that does not read.
    static int lastReceived();

signals:
    void received(int signalNumber);

private:
    void readPending();

    int readFd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    std::array<struct sigaction, kSignals.size()> previous_{};
    std::array<bool, kSignals.size()> installed_{};
};
