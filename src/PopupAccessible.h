#pragma once

#include <QAccessibleWidget>

class QComboBox;

// What assistive technology is told about a pop-up or a combo box. Qt's own
// interface names a combo box by its current value on Linux, so a screen
// reader says "combo box 4" and never what the box is for; this one names it
// by its accessible name or its label, and gives the value as its value.
class PopupAccessible : public QAccessibleWidget {
public:
    explicit PopupAccessible(QComboBox* box);

    // For QAccessible::installFactory: this interface for every QComboBox.
    static QAccessibleInterface* create(const QString& className, QObject* object);

    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;

    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString& actionName) const override;

private:
    QComboBox* box() const;
    QList<QWidget*> parts() const;
};
