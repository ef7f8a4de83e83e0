#include "QuestionScreen.h"

#include "TerminalText.h"

#include <algorithm>
#include <curses.h>

QString backAnswer()
{
    return TerminalWords::tr("&Back to Editing");
}

QuestionScreen::QuestionScreen(Terminal& terminal, QString title, QString text, QStringList answers, int safeAnswer)
    : terminal_(terminal), title_(std::move(title)), text_(std::move(text)), answers_(std::move(answers)),
      safe_(safeAnswer), focus_(safeAnswer)
{
}

void QuestionScreen::draw()
{
    if (terminal_.tooSmall())
        return terminal_.drawScreenTooSmall();
    terminal_.wipe();
    const int width = terminal_.columns();
    terminal_.put(0, 0, title_);
    QStringList lines = term::wrapped(text_, width - 1);
    // The answers keep their place at the foot of the text; a text longer
    // than the screen shows as much as fits, from where the user scrolled.
    lineCount_ = static_cast<int>(lines.size());
    const int room = textRows();
    if (lines.size() > room && room > 0) {
        top_ = std::clamp(top_, 0, lineCount_ - room);
        const bool more = top_ + room < lineCount_;
        lines = lines.mid(top_, room);
        if (more)
            lines.last() = term::fitted(lines.last(), width - 3) + QLatin1Char(' ') + QChar(0x2193);
    } else {
        top_ = 0;
    }
    int row = 2;
    for (const QString& line : lines)
        terminal_.put(row++, 0, line);
    ++row;
    int column = 0;
    int cursorColumn = 0;
    int cursorRow = row;
    for (int i = 0; i < answers_.size(); ++i) {
        const QString label = QStringLiteral("[ %1 ]").arg(term::plainLabel(answers_[i]));
        const int w = term::columnsOf(label);
        if (column > 0 && column + w > width - 1) {
            ++row;
            column = 0;
        }
        if (i == focus_) {
            cursorColumn = column + 2;
            cursorRow = row;
        }
        terminal_.put(row, column, label, w, i == focus_);
        column += w + 2;
    }
    KeyLine keys;
    QStringList items{QStringLiteral("Tab"), TerminalWords::tr("Next answer"), QStringLiteral("Return"),
                      TerminalWords::tr("Choose"), QStringLiteral("Esc"), term::plainLabel(answers_[safe_])};
    if (lineCount_ > textRows())
        items << QStringLiteral("PgUp/PgDn") << TerminalWords::tr("Scroll");
    keys.set(items);
    keys.draw(terminal_);
    terminal_.show(cursorRow, cursorColumn);
}

int QuestionScreen::textRows() const
{
    // The title, a blank, the text, a blank, two rows of answers, the keys.
    return terminal_.rows() - 2 - 1 - 2 - 2;
}

int QuestionScreen::ask()
{
    // A key typed before the question is there was meant for the screen
    // before it (a key held down, keys typed ahead of a slow link). Dropped
    // before the question is drawn: a key that answers what the user sees
    // is never lost.
    terminal_.dropPendingKeys();
    for (;;) {
        draw();
        const Terminal::Key key = terminal_.read();
        switch (key.kind) {
        case Terminal::Key::Kind::Ended:
            return -1;
        case Terminal::Key::Kind::Resize:
        case Terminal::Key::Kind::None:
        case Terminal::Key::Kind::Alt:
            continue;
        case Terminal::Key::Kind::Text: {
            // The marked letter of an answer picks it.
            const QString typed = QString::fromUcs4(&key.code, 1).toLower();
            for (int i = 0; i < answers_.size(); ++i) {
                const qsizetype amp = answers_[i].indexOf(QLatin1Char('&'));
                if (amp >= 0 && amp + 1 < answers_[i].size() && answers_[i].mid(amp + 1, 1).toLower() == typed)
                    return i;
            }
            if (key.code == ' ')
                return focus_;
            continue;
        }
        case Terminal::Key::Kind::Special:
            break;
        }
        if (Terminal::isReturn(key))
            return focus_;
        if (key.is(Terminal::kEscape) || key.is(Terminal::kCtrlC))
            return safe_;
        const int count = static_cast<int>(answers_.size());
        if (key.is(KEY_NPAGE))
            top_ += std::max(1, textRows() - 1);
        else if (key.is(KEY_PPAGE))
            top_ = std::max(0, top_ - std::max(1, textRows() - 1));
        else if (key.is(Terminal::kTab) || key.is(KEY_RIGHT) || key.is(KEY_DOWN))
            focus_ = (focus_ + 1) % count;
        else if (key.is(KEY_BTAB) || key.is(KEY_LEFT) || key.is(KEY_UP))
            focus_ = (focus_ + count - 1) % count;
    }
}
