#include "FieldEventFilter.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPointer>
#include <QStyle>
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

QAccessible::UpdateHandler FieldEventFilter::previous_ = nullptr;

namespace {

const QLineEdit* maskedField(QObject* object)
{
    const auto* field = qobject_cast<const QLineEdit*>(object);
    return field && field->echoMode() != QLineEdit::Normal ? field : nullptr;
}

// What the field shows for `text`: one mask character per character, or
// nothing for a field that shows nothing.
QString masked(const QLineEdit* field, const QString& text)
{
    if (field->echoMode() == QLineEdit::NoEcho)
        return {};
    const int mask = field->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, field);
    return QString(text.size(), QChar(static_cast<char16_t>(mask)));
}

// The field that has just got the focus, until its focus is told.
QPointer<QObject> g_untold;

// Sees a field get the focus before the field itself does, and so before
// it moves its caret. Only while accessibility is on: a focus nobody was
// told of is never told later, and the field would stay silent.
class FocusWatch : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn && QAccessible::isActive() && qobject_cast<QLineEdit*>(watched))
            g_untold = watched;
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void FieldEventFilter::install()
{
    const QAccessible::UpdateHandler current = QAccessible::installUpdateHandler(&FieldEventFilter::handle);
    if (current != &FieldEventFilter::handle)
        previous_ = current;
    static QPointer<FocusWatch> watch;
    if (!watch && qApp) {
        watch = new FocusWatch(qApp);
        qApp->installEventFilter(watch);
    }
}

bool FieldEventFilter::heldBack(const QAccessibleEvent* event)
{
    if (event->type() == QAccessible::Focus) {
        // Told of the field, or of the box it is the text of.
        for (const QObject* o = g_untold; o; o = o->parent())
            if (o == event->object()) {
                g_untold = nullptr;
                break;
            }
        return false;
    }
    if (event->type() != QAccessible::TextCaretMoved && event->type() != QAccessible::TextSelectionChanged)
        return false;
    const auto* field = qobject_cast<const QLineEdit*>(event->object());
    return field && (!field->hasFocus() || field == g_untold);
}

void FieldEventFilter::handle(QAccessibleEvent* event)
{
    if (heldBack(event))
        return;
    const QLineEdit* field = maskedField(event->object());
    if (!field) {
        forward(event);
        return;
    }
    switch (event->type()) {
    case QAccessible::TextInserted: {
        const auto* e = static_cast<QAccessibleTextInsertEvent*>(event);
        QAccessibleTextInsertEvent safe(event->object(), e->changePosition(), masked(field, e->textInserted()));
        safe.setCursorPosition(e->cursorPosition());
        forward(&safe);
        return;
    }
    case QAccessible::TextRemoved: {
        const auto* e = static_cast<QAccessibleTextRemoveEvent*>(event);
        QAccessibleTextRemoveEvent safe(event->object(), e->changePosition(), masked(field, e->textRemoved()));
        safe.setCursorPosition(e->cursorPosition());
        forward(&safe);
        return;
    }
    case QAccessible::TextUpdated: {
        const auto* e = static_cast<QAccessibleTextUpdateEvent*>(event);
        QAccessibleTextUpdateEvent safe(event->object(), e->changePosition(), masked(field, e->textRemoved()),
                                        masked(field, e->textInserted()));
        safe.setCursorPosition(e->cursorPosition());
        forward(&safe);
        return;
    }
    default:
        forward(event);
        return;
    }
}

void FieldEventFilter::forward(QAccessibleEvent* event)
{
    if (previous_) {
        previous_(event);
        return;
    }
    // Where QAccessible::updateAccessibility sends an event when no handler
    // is installed: the platform's bridge (AT-SPI on Linux).
    if (QPlatformIntegration* platform = QGuiApplicationPrivate::platformIntegration())
        if (QPlatformAccessibility* bridge = platform->accessibility())
            bridge->notifyAccessibilityUpdate(event);
}
