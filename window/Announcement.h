#pragma once

#include <QString>
#include <QWidget>

class QAccessibleInterface;

// Says a change aloud to a screen reader while the focus stays where it is:
// "World3 deleted, 9 worlds", "2 of 10 worlds", a test's result. Qt 6.4 has
// no announcement of its own, and a screen reader reads out a label that
// changes only when the label has the focus; what it does read unasked is a
// notification coming into view. So each window has one notification,
// never drawn, that is told as coming into view with each text.
class Announcement : public QWidget {
    Q_OBJECT
public:
    // Says `words` in the window `within` belongs to.
    static void say(QWidget* within, const QString& words);

    // For QAccessible::installFactory: a notification named by its words.
    static QAccessibleInterface* create(const QString& className, QObject* object);

    QString words() const { return words_; }

private:
    explicit Announcement(QWidget* window);

    QString words_;
};
