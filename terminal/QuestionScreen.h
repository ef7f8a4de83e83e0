#pragma once

#include "KeyLine.h"
#include "Terminal.h"

#include <QString>
#include <QStringList>

// A question put to the user on a screen of its own: its title, its text,
// and the answers in a row, each with the key of its marked letter (an
// answer without one, such as one that throws work away, is chosen only
// with Return). The focus starts on the safe answer, which Escape gives
// too. A text longer than the screen scrolls with Page Up and Page Down.
class QuestionScreen {
public:
    QuestionScreen(Terminal& terminal, QString title, QString text, QStringList answers, int safeAnswer);
    // The answer's place in the list; -1 when a signal ends the tool.
    int ask();

private:
    void draw();
    int textRows() const;

    Terminal& terminal_;
    QString title_;
    QString text_;
    QStringList answers_;
    int safe_ = 0;
    int focus_ = 0;
    int top_ = 0; // the first line of the text shown
    int lineCount_ = 0;
};

// "&Back": going back to the editing, the safe answer of every question.
QString backAnswer();
