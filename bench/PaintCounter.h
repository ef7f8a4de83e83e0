#pragma once

// What the window benchmarks share: waiting for a widget's next paint.

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

namespace bench {

// Counts paint events of the widgets it watches.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
};

// Runs the event loop until a watched widget has had a paint event since
// `counter` was last reset, or until a generous bound of rounds. False if
// it never came.
inline bool processUntilPainted(PaintCounter& counter)
{
    for (int i = 0; i < 10000 && counter.paints == 0; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return counter.paints > 0;
}

} // namespace bench
