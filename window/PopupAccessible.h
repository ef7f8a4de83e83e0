#pragma once

#include <QAccessibleWidget>

class QComboBox;

// What assistive technology is told about a pop-up or a combo box. Qt's own
// interface names a combo box by its current value on Linux, so a screen
// reader says "combo box 4" and never what the box is for; this one names it
// by its accessible name or its label, and gives the value as its value and
// as its text (which the AT-SPI bridge serves, and readers read out), keeps
// its list's selected item on the value, and says when the value changes.
class PopupAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit PopupAccessible(QComboBox* box);

    // For QAccessible::installFactory: this interface for every QComboBox.
    static QAccessibleInterface* create(const QString& className, QObject* object);

    QString text(QAccessible::Text t) const override;
    void* interface_cast(QAccessible::InterfaceType t) override;

    // The value as read-only text.
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* startOffset, int* endOffset) const override;
    QAccessible::State state() const override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;

    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString& actionName) const override;

private:
    QString value() const;
    QComboBox* box() const;
    QList<QWidget*> parts() const;
};
