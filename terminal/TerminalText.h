#pragma once

#include <QCoreApplication>
#include <QString>

#include <string>
#include <string_view>

// The terminal's own words; the window's texts are asked for in the
// window's own contexts, so that their translations serve both faces.
class TerminalWords {
    Q_DECLARE_TR_FUNCTIONS(TerminalFace)
};

namespace term {

// A label of the window ("&Save", "Fi&lter:") as the terminal shows it:
// without the mark of its Alt key, which a terminal cannot send.
QString plainLabel(const QString& label);
// The letter a label marks for its Alt key, in lower case; 0 for none.
char32_t markedLetter(const QString& label);

// Bytes of the script as the screen shows them: UTF-8 as it is; a line
// break as "↵", other control bytes and bytes that are not UTF-8 as \xNN,
// so that nothing the user's script holds can move the cursor or change
// the terminal. More than `limit` bytes end in "…".
QString shown(std::string_view bytes, std::size_t limit = 200);

std::string utf8(const QString& text);

// How many columns of the terminal `text` takes.
int columnsOf(const QString& text);
// `text` cut to `columns` at most, ending in "…" when cut; then padded with
// blanks to `columns` when `pad`.
QString fitted(const QString& text, int columns, bool pad = false);

// `text` broken into lines of `columns` at most, at blanks where it can;
// the text's own line breaks kept.
QStringList wrapped(const QString& text, int columns);

} // namespace term
