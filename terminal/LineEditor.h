#pragma once

#include "Terminal.h"

#include <QString>

#include <string>

// One line of text the user types: the filter, the script folder and each
// field of the world editor. Holds bytes, as the script does; typed
// characters go in as UTF-8, and bytes that are not (read from the script)
// stay as they are unless the user deletes them.
class LineEditor {
public:
    void setText(std::string text);
    const std::string& text() const { return text_; }
    // A password field shows a star per character until the user asks to
    // see it.
    void setHidden(bool hidden) { hidden_ = hidden; }
    bool hidden() const { return hidden_; }

    // Takes a key that edits the line (characters, Backspace, Delete,
    // Left/Right, Home/End); false for any other key, which the screen
    // handles.
    bool take(const Terminal::Key& key);

    // Draws the line at (row, column) in `width` columns; returns the
    // column of the cursor.
    int draw(Terminal& terminal, int row, int column, int width, bool focused) const;

private:
    std::string text_;
    std::size_t cursor_ = 0; // a byte offset, at the start of a character
    bool hidden_ = false;
};
