/*
 * Gives each QComboBox an accessibility interface whose Value text is the box's value, while its
 * name comes from QAccessibleWidget. The box is marked expandable, and expanded only while its
 * list view is visible. Its children come from parts(), the list view and, for an editable box
 * with a line edit, that line edit. parts() is rebuilt on each call, so count, child and index
 * agree with the box as it is at that moment. Both the show-menu and press actions toggle the
 * pop-up.
 */
#include "PopupAccessible.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>

PopupAccessible::PopupAccessible(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox)
{
    addControllingSignal(QStringLiteral("activated(int)"));
}

QAccessibleInterface* PopupAccessible::create(const QString& className, QObject* object)
{
    // Any other class name, or an object that is no QComboBox, gets nullptr.
    if (className == QLatin1String("QComboBox"))
        if (auto* box = qobject_cast<QComboBox*>(object))
            return new PopupAccessible(box);
    return nullptr;
}

QComboBox* PopupAccessible::box() const
{
    return static_cast<QComboBox*>(widget());
}

QString PopupAccessible::text(QAccessible::Text t) const
{
    // An editable box reads its value from its line edit, any other from its current item.
    if (t == QAccessible::Value)
        return box()->isEditable() ? box()->lineEdit()->text() : box()->currentText();
    // The name: the accessible name, else the label whose buddy the box is.
    return QAccessibleWidget::text(t);
}

QAccessible::State PopupAccessible::state() const
{
    QAccessible::State s = QAccessibleWidget::state();
    s.expandable = true;
    s.expanded = box()->view()->isVisible();
    // Collapsed is always the opposite of expanded.
    s.collapsed = !s.expanded;
    s.editable = box()->isEditable();
    return s;
}

// The list it pops up, and the line edit of an editable box: the parts a
// reader walks into, as with Qt's own interface.
QList<QWidget*> PopupAccessible::parts() const
{
    QList<QWidget*> list{box()->view()};
    if (box()->isEditable() && box()->lineEdit())
        list << box()->lineEdit();
    return list;
}

int PopupAccessible::childCount() const
{
    return static_cast<int>(parts().size());
}

QAccessibleInterface* PopupAccessible::child(int index) const
{
    const QList<QWidget*> list = parts();
    // An index outside the parts gives nullptr.
    if (index < 0 || index >= list.size())
        return nullptr;
    return QAccessible::queryAccessibleInterface(list[index]);
}

int PopupAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    // A null child, or one whose object is not among the parts, gives -1.
    return child ? static_cast<int>(parts().indexOf(qobject_cast<QWidget*>(child->object()))) : -1;
}

QStringList PopupAccessible::actionNames() const
{
    return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
}

void PopupAccessible::doAction(const QString& actionName)
{
    // Both actions toggle: a shown pop-up is hidden, a hidden one is shown.
    if (actionName == showMenuAction() || actionName == pressAction()) {
        if (box()->view()->isVisible())
            box()->hidePopup();
        else
            box()->showPopup();
        return;
    }
    QAccessibleWidget::doAction(actionName);
}

QStringList PopupAccessible::keyBindingsForAction(const QString& actionName) const
{
    if (actionName == showMenuAction())
        return {QStringLiteral("Alt+Down")};
    return QAccessibleWidget::keyBindingsForAction(actionName);
}
