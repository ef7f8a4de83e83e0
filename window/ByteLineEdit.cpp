#include "ByteLineEdit.h"

#include "ByteText.h"
#include "WorldTableModel.h"

#include <limits>

ByteLineEdit::ByteLineEdit(QWidget* parent) : QLineEdit(parent)
{
    // A line edit keeps 32767 characters unless told otherwise, and would cut
    // a longer value from the script without a word; Save would write it cut.
    setMaxLength(std::numeric_limits<int>::max());
    connect(this, &QLineEdit::textChanged, this, &ByteLineEdit::markLineBreaks);
}

void ByteLineEdit::showBytes(std::string_view bytes)
{
    markedLineBreaks_ = false;
    if (bytes.size() <= kEditableBytes) {
        kept_.reset();
        setText(ByteText::toDisplay(bytes));
        setCursorPosition(0); // the start of a long value, not its end
        return;
    }
    // Cut where the table cuts it, and kept whole here.
    const QString shown = ByteText::toDisplay(bytes.substr(0, WorldTableModel::kCellBytes)) + QChar(0x2026);
    kept_ = KeptValue{shown, std::string(bytes)};
    setText(shown);
    setCursorPosition(0);
}

std::string ByteLineEdit::bytes() const
{
    if (kept_ && text() == kept_->shown)
        return kept_->bytes;
    QString value = text();
    if (markedLineBreaks_)
        value.replace(QChar(ByteText::kLineBreakMark), QLatin1Char('\n'));
    return ByteText::fromDisplay(value);
}

void ByteLineEdit::markLineBreaks()
{
    // A pasted line break would show as a blank, and the user could not see
    // what to remove: it shows as a mark, which still stands for a line break.
    const QString value = text();
    if (!value.contains(QLatin1Char('\n')) && !value.contains(QLatin1Char('\r')))
        return;
    const int cursor = cursorPosition();
    markedLineBreaks_ = true;
    setText(ByteText::markLineBreaks(value));
    setCursorPosition(cursor);
}
