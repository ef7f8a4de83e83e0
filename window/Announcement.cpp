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

Announcement::Announcement(QWidget* window) : QWidget(window)
{
    setObjectName(QStringLiteral("announcement"));
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(0, 0);
    show();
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
    auto* said = window->findChild<Announcement*>(QString(), Qt::FindDirectChildrenOnly);
    if (!said)
        said = new Announcement(window);
    said->words_ = words;
    if (!QAccessible::isActive() || words.isEmpty())
        return;
    QAccessibleEvent named(said, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&named);
    // Read out as it comes into view; it never leaves, so it is told anew.
    QAccessibleEvent shown(said, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
}
