/*
 * Turns labels and raw script bytes into text a terminal can show, and lays that text out by
 * columns. plainLabel and markedLetter read the same ampersand marks: one drops them, the other
 * finds the letter after the first single one. shown escapes bytes so that only printable
 * characters reach the screen. columnsOf, fitted and wrapped all measure through wcwidth, which
 * follows the process's LC_CTYPE locale. A character wcwidth cannot measure counts as one column.
 * The functions share no state.
 */
#include "TerminalText.h"

#include <QStringList>

#include <cwchar>

namespace term {

// A lone "&" is dropped and "&&" gives one "&": "Fi&lter:" becomes "Filter:" and "A&&B" becomes
// "A&B". A lone "&" at the very end is dropped too.
QString plainLabel(const QString& label)
{
    QString out;
    out.reserve(label.size());
    for (qsizetype i = 0; i < label.size(); ++i) {
        if (label[i] == QLatin1Char('&')) {
            // "&&" is an ampersand of its own.
            if (i + 1 < label.size() && label[i + 1] == QLatin1Char('&'))
                out += label[++i];
            continue;
        }
        out += label[i];
    }
    return out;
}

// The loop stops one short of the end, so a trailing "&" marks nothing, and each "&&" pair is
// stepped over whole. For "C&onfirm password:" the result is 'o'. Only the first single mark
// counts.
char32_t markedLetter(const QString& label)
{
    for (qsizetype i = 0; i + 1 < label.size(); ++i) {
        if (label[i] != QLatin1Char('&'))
            continue;
        if (label[i + 1] == QLatin1Char('&')) {
            ++i;
            continue;
        }
        return QChar::toLower(label.mid(i + 1, 1).toUcs4().value(0));
    }
    return 0;
}

// The cut at `limit` is made on the bytes before decoding. A UTF-8 sequence split by the cut fails
// the length check below, and its remaining bytes show as \xNN ahead of the "…".
QString shown(std::string_view bytes, std::size_t limit)
{
    const bool cut = bytes.size() > limit;
    if (cut)
        bytes = bytes.substr(0, limit);
    QString out;
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c == '\n' || c == '\r') {
            // "\r" and "\n" each give one "↵", so a CRLF pair shows as two of them.
            out += QChar(0x21b5);
            ++i;
            continue;
        }
        if (c < 0x20 || c == 0x7f) {
            // Other C0 controls and DEL show as two hex digits, for example a tab as "\x09".
            out += QStringLiteral("\\x%1").arg(c, 2, 16, QLatin1Char('0'));
            ++i;
            continue;
        }
        if (c < 0x80) {
            out += QLatin1Char(static_cast<char>(c));
            ++i;
            continue;
        }
        // A whole UTF-8 sequence is one character; anything else a byte shown by its number.
        const std::size_t length = c >= 0xf0 && c < 0xf5 ? 4 : c >= 0xe0 ? 3 : c >= 0xc2 && c < 0xe0 ? 2 : 0;
        // A decode that yields U+FFFD has a bad continuation byte. In that case only the lead byte
        // is shown as \xNN, and the scan resumes at the next byte, so "\xc3" followed by "A" shows
        // as "\xc3A".
        if (length != 0 && i + length <= bytes.size()) {
            const QString decoded = QString::fromUtf8(bytes.data() + i, static_cast<qsizetype>(length));
            if (!decoded.contains(QChar::ReplacementCharacter) && decoded.size() >= 1) {
                out += decoded;
                i += length;
                continue;
            }
        }
        out += QStringLiteral("\\x%1").arg(c, 2, 16, QLatin1Char('0'));
        ++i;
    }
    if (cut)
        out += QChar(0x2026);
    return out;
}

std::string utf8(const QString& text)
{
    return text.toUtf8().toStdString();
}

namespace {

// wcwidth returns -1 for a code it cannot print, and that case is counted as one column so the
// sums never shrink.
int columnsOfCode(char32_t code)
{
    const int w = ::wcwidth(static_cast<wchar_t>(code));
    return w < 0 ? 1 : w;
}

} // namespace

int columnsOf(const QString& text)
{
    int columns = 0;
    for (char32_t code : text.toUcs4())
        columns += columnsOfCode(code);
    return columns;
}

// Text that fits is kept whole. Otherwise characters are taken while they fit in one column fewer,
// then "…" fills that last column. Example: "Character" in 5 columns gives "Char…". A wide
// character that does not fit may leave `used` short of `columns`, and `pad` fills the gap with
// blanks.
QString fitted(const QString& text, int columns, bool pad)
{
    if (columns <= 0)
        return {};
    const QList<uint> codes = text.toUcs4();
    int used = 0;
    int total = 0;
    for (uint code : codes)
        total += columnsOfCode(code);
    QString out;
    if (total <= columns) {
        out = text;
        used = total;
    } else {
        for (uint code : codes) {
            const int w = columnsOfCode(code);
            if (used + w > columns - 1)
                break;
            const char32_t c = code;
            out += QString::fromUcs4(&c, 1);
            used += w;
        }
        out += QChar(0x2026);
        ++used;
    }
    if (pad && used < columns)
        out += QString(columns - used, QLatin1Char(' '));
    return out;
}

// Widths below 10 are raised to 10. Only a paragraph's first line keeps its leading blanks, up to
// half the width; continuation lines start at column 0. Example at 10 columns: "one two three"
// gives "one two" and "three". A 23-character word gives pieces of 10 and 10, and its last 3
// characters stay on the line. An empty paragraph still gives one line, so blank lines survive.
QStringList wrapped(const QString& text, int columns)
{
    QStringList lines;
    if (columns < 10)
        columns = 10;
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        // A line that starts with blanks keeps them (the marks of a review).
        qsizetype indent = 0;
        while (indent < paragraph.size() && indent < columns / 2 && paragraph[indent] == QLatin1Char(' '))
            ++indent;
        QString line(indent, QLatin1Char(' '));
        bool lineHasWord = false;
        for (const QString& word : paragraph.mid(indent).split(QLatin1Char(' '))) {
            const QString candidate = lineHasWord ? line + QLatin1Char(' ') + word : line + word;
            if (columnsOf(candidate) <= columns) {
                line = candidate;
                lineHasWord = true;
                continue;
            }
            if (lineHasWord)
                lines << line;
            line = word;
            lineHasWord = true;
            // A word longer than a line is cut into pieces.
            while (columnsOf(line) > columns) {
                QString piece;
                int used = 0;
                qsizetype k = 0;
                for (; k < line.size(); ++k) {
                    const int w = columnsOfCode(line[k].unicode());
                    if (used + w > columns)
                        break;
                    piece += line[k];
                    used += w;
                }
                lines << piece;
                line = line.mid(k);
            }
        }
        lines << line;
    }
    return lines;
}

} // namespace term
