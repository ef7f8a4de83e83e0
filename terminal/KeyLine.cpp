#include "KeyLine.h"

#include "TerminalText.h"

int KeyLine::draw(Terminal& terminal) const
{
    const QStringList lines = this->lines(terminal);
    const int top = terminal.rows() - static_cast<int>(lines.size());
    for (int i = 0; i < lines.size(); ++i)
        terminal.put(top + i, 0, lines[i]);
    return static_cast<int>(lines.size());
}

QStringList KeyLine::lines(const Terminal& terminal) const
{
    QStringList parts;
    for (qsizetype i = 0; i + 1 < items_.size(); i += 2) {
        QString action = items_[i + 1];
        // "Add…" says a dialog follows; in the key line it is noise.
        if (action.endsWith(QChar(0x2026)))
            action.chop(1);
        parts << items_[i] + QLatin1Char(' ') + action;
    }
    // Two blanks between keys: a screen reader pauses there, and the eye
    // sees the groups. What does not fit one line goes on a second.
    const int width = terminal.columns() - 1;
    QStringList lines{QString()};
    for (const QString& part : parts) {
        const QString joined = lines.last().isEmpty() ? part : lines.last() + QString(2, QLatin1Char(' ')) + part;
        if (term::columnsOf(joined) <= width || lines.last().isEmpty())
            lines.last() = joined;
        else
            lines << part;
    }
    return lines;
}
