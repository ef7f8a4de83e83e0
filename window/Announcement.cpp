#include "Announcement.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace {

class NotificationAccessible : public QAccessibleWidget {
public:
    explicit NotificationAccessible(Announcement* said) : QAccessibleWidget(said, QAccessible::Notification) {}

    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name ? static_cast<Announcement*>(widget())->words() : QString();
    }
};

} // namespace

// A window of its own that is never shown: a screen reader says the
// windows a notification lies in before it, and inside a dialog that would
// be the dialog's name and note, again, before every message. It goes with
// the window it speaks for.
Announcement::Announcement(QWidget* window) : QWidget(window, Qt::Tool)
{
    setObjectName(QStringLiteral("announcement"));
    setFocusPolicy(Qt::NoFocus);
}

QAccessibleInterface* Announcement::create(const QString& className, QObject* object)
{
    if (className == QLatin1String("Announcement"))
        if (auto* said = qobject_cast<Announcement*>(object))
            return new NotificationAccessible(said);
    return nullptr;
}

void Announcement::say(QWidget* within, const QString& words)
{
    static const bool made = (QAccessible::installFactory(&Announcement::create), true);
    Q_UNUSED(made);
    QWidget* window = within->window();
    auto* said = window->findChild<Announcement*>(QStringLiteral("announcement"), Qt::FindDirectChildrenOnly);
    if (!said)
        said = new Announcement(window);
    said->words_ = words;
    if (!QAccessible::isActive() || words.isEmpty())
        return;
    QAccessibleEvent named(said, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&named);
    // Read out as it comes into view, so it is told as coming into view
    // with each text.
    QAccessibleEvent shown(said, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
}
