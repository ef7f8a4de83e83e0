/*
 * Edits a byte string at a byte cursor. Typed characters go in as UTF-8. Backspace, Delete, Left
 * and Right step over whole UTF-8 sequences by skipping continuation bytes, so the cursor stays at
 * the start of a character. draw shows the text, or stars when hidden, scrolled so the cursor
 * stays visible. It returns the cursor's screen column for the caller to place the terminal
 * cursor.
 */
#include "LineEditor.h"

#include "TerminalText.h"

#include <curses.h>

namespace {

bool continuation(char c)
{
    // A UTF-8 continuation byte has the form 10xxxxxx; masking with 0xc0 and comparing with 0x80
    // tests exactly that.
    return (static_cast<unsigned char>(c) & 0xc0) == 0x80;
}

} // namespace

void LineEditor::setText(std::string text)
{
    text_ = std::move(text);
    // After new text the cursor sits at its end.
    cursor_ = text_.size();
}

bool LineEditor::take(const Terminal::Key& key)
{
    if (key.kind == Terminal::Key::Kind::Text) {
        const QString typed = QString::fromUcs4(&key.code, 1);
        const std::string bytes = term::utf8(typed);
        text_.insert(cursor_, bytes);
        cursor_ += bytes.size();
        return true;
    }
    if (key.kind != Terminal::Key::Kind::Special)
        return false;
    const auto previous = [this] {
        std::size_t at = cursor_;
        // Steps back one byte, then past continuation bytes. For "aé" (61 C3 A9) with the cursor
        // at 3, it passes A9 and stops at 1. A stray byte that is not UTF-8 counts as one
        // character.
        while (at > 0 && continuation(text_[--at])) {
        }
        return at;
    };
    const auto next = [this] {
        std::size_t at = cursor_;
        // Steps one byte forward, then past any continuation bytes; at the end it stays put.
        if (at < text_.size())
            ++at;
        while (at < text_.size() && continuation(text_[at]))
            ++at;
        return at;
    };
    if (Terminal::isBackspace(key)) {
        if (cursor_ > 0) {
            const std::size_t from = previous();
            text_.erase(from, cursor_ - from);
            cursor_ = from;
        }
        return true;
    }
    switch (key.code) {
    case KEY_DC:
        // At the end of the text, next() equals the cursor and nothing is erased.
        text_.erase(cursor_, next() - cursor_);
        return true;
    case KEY_LEFT:
        cursor_ = previous();
        return true;
    case KEY_RIGHT:
        cursor_ = next();
        return true;
    case KEY_HOME:
        cursor_ = 0;
        return true;
    case KEY_END:
        cursor_ = text_.size();
        return true;
    default:
        return false;
    }
}

int LineEditor::draw(Terminal& terminal, int row, int column, int width, bool focused) const
{
    const auto display = [this](std::string_view bytes) {
        if (!hidden_)
            return term::shown(bytes, bytes.size());
        // One star per code point of the shown text, so the length of a hidden value is visible
        // but its bytes are not.
        return QString(term::shown(bytes, bytes.size()).toUcs4().size(), QLatin1Char('*'));
    };
    const QString before = display(std::string_view(text_).substr(0, cursor_));
    const QString all = display(text_);
    // The cursor stays in sight: a long line is shown from where it has to start.
    int offset = 0;
    const int beforeColumns = term::columnsOf(before);
    // For example, width 10 and 15 columns before the cursor give an offset of 6. Nine columns
    // before the cursor show, and it sits in the last column.
    if (width > 1 && beforeColumns >= width)
        offset = beforeColumns - width + 1;
    QString visible = all;
    int skipped = 0;
    // Whole characters are dropped from the front. skipped counts the columns actually removed,
    // which a wide character can push past the offset, so the returned column matches what is
    // drawn.
    while (skipped < offset && !visible.isEmpty()) {
        skipped += term::columnsOf(visible.left(1));
        visible.remove(0, 1);
    }
    terminal.put(row, column, term::fitted(visible, width, focused), width, false);
    (void)focused;
    return column + beforeColumns - skipped;
}
