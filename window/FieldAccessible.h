#pragma once

#include <QAccessibleWidget>

class QLineEdit;

// What assistive technology reads of a text field that shows its text.
// Qt 6.4's own interface for a line edit answers "which run of text has
// these attributes" with an empty run at each offset, and a screen reader
// that splits the text by those runs drops the last character ("World" for
// World3); asked for the word at the very end of the text, it never
// returns, and the window hangs with the user's edits in it. This one
// answers the whole text as one run and the end of the text as the last
// word. A masked field serves the dots it shows.
class FieldAccessible : public QAccessibleWidget,
                        public QAccessibleTextInterface,
                        public QAccessibleEditableTextInterface {
public:
    explicit FieldAccessible(QLineEdit* field);

    // For QAccessible::installFactory: this interface for every line edit.
    static QAccessibleInterface* create(const QString& className, QObject* object);

    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text t, const QString& text) override;
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType t) override;

    void addSelection(int startOffset, int endOffset) override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;
    int cursorPosition() const override;
    QRect characterRect(int offset) const override;
    int selectionCount() const override;
    int offsetAtPoint(const QPoint& point) const override;
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    void removeSelection(int selectionIndex) override;
    void setCursorPosition(int position) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                             int* endOffset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                            int* endOffset) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                         int* endOffset) const override;

    void deleteText(int startOffset, int endOffset) override;
    void insertText(int offset, const QString& text) override;
    void replaceText(int startOffset, int endOffset, const QString& text) override;

private:
    QLineEdit* field() const;
    // What the field shows: its text, or the dots of a masked one.
    QString shown() const;
    // The offset where the caret would be for `offset`, -2 and -1 meaning
    // the caret and the end, kept inside the text.
    int place(int offset) const;
    void edit(int startOffset, int endOffset, const QString& text);
};
