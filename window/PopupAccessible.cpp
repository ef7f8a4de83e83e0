#include "PopupAccessible.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLineEdit>

PopupAccessible::PopupAccessible(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox)
{
    addControllingSignal(QStringLiteral("activated(int)"));
    // Made once per box, when assistive technology first asks about it.
    const auto follow = [box](bool tell) {
        // The list's selected item is the value, as a reader walking into
        // the closed list expects.
        if (QItemSelectionModel* selection = box->view()->selectionModel()) {
            const QModelIndex current = box->model()->index(box->currentIndex(), box->modelColumn(), box->rootModelIndex());
            if (current.isValid())
                selection->setCurrentIndex(current, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            else
                selection->clearSelection();
        }
        if (!tell || !QAccessible::isActive())
            return;
        const QString now = box->isEditable() ? box->lineEdit()->text() : box->currentText();
        QAccessibleValueChangeEvent value(box, now);
        QAccessible::updateAccessibility(&value);
        QAccessibleTextUpdateEvent text(box, 0, QString(), now);
        QAccessible::updateAccessibility(&text);
    };
    QObject::connect(box, &QComboBox::currentIndexChanged, box, [follow] { follow(true); });
    // Told nothing now: this interface is not known yet, and asking for it
    // would make another.
    follow(false);
}

QAccessibleInterface* PopupAccessible::create(const QString& className, QObject* object)
{
    if (className == QLatin1String("QComboBox"))
        if (auto* box = qobject_cast<QComboBox*>(object))
            return new PopupAccessible(box);
    return nullptr;
}

QComboBox* PopupAccessible::box() const
{
    return static_cast<QComboBox*>(widget());
}

QString PopupAccessible::value() const
{
    return box()->isEditable() ? box()->lineEdit()->text() : box()->currentText();
}

QString PopupAccessible::text(QAccessible::Text t) const
{
    if (t == QAccessible::Value)
        return value();
    // The name: the accessible name, else the label whose buddy the box is.
    return QAccessibleWidget::text(t);
}

QAccessible::State PopupAccessible::state() const
{
    QAccessible::State s = QAccessibleWidget::state();
    s.expandable = true;
    s.expanded = box()->view()->isVisible();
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
    if (index < 0 || index >= list.size())
        return nullptr;
    return QAccessible::queryAccessibleInterface(list[index]);
}

int PopupAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    return child ? static_cast<int>(parts().indexOf(qobject_cast<QWidget*>(child->object()))) : -1;
}

QStringList PopupAccessible::actionNames() const
{
    return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
}

void PopupAccessible::doAction(const QString& actionName)
{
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

void* PopupAccessible::interface_cast(QAccessible::InterfaceType t)
{
    // An editable box's text is its line edit's, which has its own.
    if (t == QAccessible::TextInterface && !box()->isEditable())
        return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(t);
}

void PopupAccessible::selection(int, int* startOffset, int* endOffset) const
{
    *startOffset = *endOffset = 0;
}

QString PopupAccessible::text(int startOffset, int endOffset) const
{
    return value().mid(startOffset, endOffset - startOffset);
}

int PopupAccessible::characterCount() const
{
    return static_cast<int>(value().size());
}

QRect PopupAccessible::characterRect(int) const
{
    return {};
}

int PopupAccessible::offsetAtPoint(const QPoint&) const
{
    return -1;
}

QString PopupAccessible::attributes(int offset, int* startOffset, int* endOffset) const
{
    *startOffset = offset;
    *endOffset = offset;
    return {};
}
