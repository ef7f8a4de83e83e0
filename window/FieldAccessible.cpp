#include "FieldAccessible.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <algorithm>

FieldAccessible::FieldAccessible(QLineEdit* field) : QAccessibleWidget(field, QAccessible::EditableText)
{
    addControllingSignal(QStringLiteral("textChanged(const QString&)"));
    addControllingSignal(QStringLiteral("returnPressed()"));
}

QAccessibleInterface* FieldAccessible::create(const QString&, QObject* object)
{
    if (auto* field = qobject_cast<QLineEdit*>(object))
        return new FieldAccessible(field);
    return nullptr;
}

QLineEdit* FieldAccessible::field() const
{
    return static_cast<QLineEdit*>(widget());
}

QString FieldAccessible::shown() const
{
    // A password field serves its dots, as many as it shows, never the password.
    return field()->displayText();
}

int FieldAccessible::place(int offset) const
{
    const int length = characterCount();
    if (offset == -2)
        offset = cursorPosition();
    if (offset == -1 || offset > length)
        offset = length;
    return std::max(offset, 0);
}

QString FieldAccessible::text(QAccessible::Text t) const
{
    switch (t) {
    case QAccessible::Value:
        return shown();
    case QAccessible::Name: {
        // The accessible name, else the label whose buddy the field is,
        // else what the empty field asks for.
        const QString name = QAccessibleWidget::text(t);
        return name.isEmpty() ? field()->placeholderText() : name;
    }
    default:
        return QAccessibleWidget::text(t);
    }
}

void FieldAccessible::setText(QAccessible::Text t, const QString& text)
{
    if (t != QAccessible::Value) {
        QAccessibleWidget::setText(t, text);
        return;
    }
    edit(0, -1, text);
}

QAccessible::State FieldAccessible::state() const
{
    QAccessible::State s = QAccessibleWidget::state();
    s.editable = !field()->isReadOnly();
    s.readOnly = field()->isReadOnly();
    s.passwordEdit = field()->echoMode() != QLineEdit::Normal;
    s.selectableText = true;
    s.focusable = true;
    return s;
}

void* FieldAccessible::interface_cast(QAccessible::InterfaceType t)
{
    if (t == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    if (t == QAccessible::EditableTextInterface)
        return static_cast<QAccessibleEditableTextInterface*>(this);
    return QAccessibleWidget::interface_cast(t);
}

void FieldAccessible::addSelection(int startOffset, int endOffset)
{
    setSelection(0, startOffset, endOffset);
}

QString FieldAccessible::attributes(int offset, int* startOffset, int* endOffset) const
{
    // The field draws its text in one style: one run, the whole text.
    Q_UNUSED(offset);
    *startOffset = 0;
    *endOffset = characterCount();
    return {};
}

int FieldAccessible::cursorPosition() const
{
    return field()->cursorPosition();
}

QRect FieldAccessible::characterRect(int offset) const
{
    // Measured from the caret, where the field has scrolled its text to.
    const QString text = shown();
    if (offset < 0 || offset >= text.size())
        return {};
    const QRect caret = field()->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    const QFontMetrics metrics(field()->font());
    const int caretAt = cursorPosition();
    const int left = caret.x()
        + (offset >= caretAt ? metrics.horizontalAdvance(text.mid(caretAt, offset - caretAt))
                             : -metrics.horizontalAdvance(text.mid(offset, caretAt - offset)));
    const QRect local(left, caret.y(), metrics.horizontalAdvance(text.at(offset)), caret.height());
    return QRect(field()->mapToGlobal(local.topLeft()), local.size());
}

int FieldAccessible::selectionCount() const
{
    return field()->hasSelectedText() ? 1 : 0;
}

int FieldAccessible::offsetAtPoint(const QPoint& point) const
{
    return field()->cursorPositionAt(field()->mapFromGlobal(point));
}

void FieldAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const
{
    *startOffset = *endOffset = 0;
    if (selectionIndex != 0 || !field()->hasSelectedText())
        return;
    *startOffset = field()->selectionStart();
    *endOffset = field()->selectionEnd();
}

QString FieldAccessible::text(int startOffset, int endOffset) const
{
    const QString text = shown();
    if (endOffset == -1 || endOffset > text.size())
        endOffset = text.size();
    if (startOffset < 0 || startOffset > endOffset)
        return {};
    return text.mid(startOffset, endOffset - startOffset);
}

int FieldAccessible::characterCount() const
{
    return static_cast<int>(shown().size());
}

void FieldAccessible::removeSelection(int selectionIndex)
{
    if (selectionIndex == 0)
        field()->deselect();
}

void FieldAccessible::setCursorPosition(int position)
{
    field()->setCursorPosition(place(position));
}

void FieldAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    if (selectionIndex != 0)
        return;
    startOffset = place(startOffset);
    endOffset = place(endOffset);
    field()->setSelection(startOffset, endOffset - startOffset);
}

void FieldAccessible::scrollToSubstring(int startIndex, int endIndex)
{
    // The field shows the caret: putting it at the end and then the start
    // brings the whole run into view where it fits.
    field()->setCursorPosition(place(endIndex));
    field()->setCursorPosition(place(startIndex));
}

QString FieldAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                                          int* endOffset) const
{
    return QAccessibleTextInterface::textBeforeOffset(place(offset), boundaryType, startOffset, endOffset);
}

QString FieldAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                                         int* endOffset) const
{
    return QAccessibleTextInterface::textAfterOffset(place(offset), boundaryType, startOffset, endOffset);
}

QString FieldAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                                      int* endOffset) const
{
    offset = place(offset);
    // At the end of the text a word or a sentence is the one that ends
    // there: Qt's own search for it past the last character never stops.
    if (offset == characterCount() && offset > 0
        && (boundaryType == QAccessible::WordBoundary || boundaryType == QAccessible::SentenceBoundary))
        --offset;
    return QAccessibleTextInterface::textAtOffset(offset, boundaryType, startOffset, endOffset);
}

void FieldAccessible::deleteText(int startOffset, int endOffset)
{
    edit(startOffset, endOffset, {});
}

void FieldAccessible::insertText(int offset, const QString& text)
{
    edit(offset, offset, text);
}

void FieldAccessible::replaceText(int startOffset, int endOffset, const QString& text)
{
    edit(startOffset, endOffset, text);
}

// What assistive technology writes into a field, a password field too (an
// on-screen keyboard or a braille display types through here), as typed.
void FieldAccessible::edit(int startOffset, int endOffset, const QString& text)
{
    if (field()->isReadOnly())
        return;
    startOffset = place(startOffset);
    endOffset = std::max(place(endOffset), startOffset);
    // The field's validator and its undo see the change.
    field()->setSelection(startOffset, endOffset - startOffset);
    field()->insert(text);
}
