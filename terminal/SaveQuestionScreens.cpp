/*
 * Turns a session question into a QuestionScreen by putting a back answer in front of the
 * question's own answers. While a lock is awaited, it shows a waiting screen and polls for Escape.
 */
#include "SaveQuestionScreens.h"

#include "QuestionScreen.h"
#include "TerminalText.h"

int SaveQuestionScreens::ask(const SessionWords::Question& question)
{
    QString text = question.text;
    if (!question.details.isEmpty())
        text += QString(2, QLatin1Char('\n')) + question.details;
    // Back sits at index 0, so each screen index is one more than the question's. The final
    // subtraction turns Back into -1 and a signal's -1 into -2.
    QStringList answers{question.back.isEmpty() ? backAnswer() : question.back};
    for (int i = 0; i < question.answers.size(); ++i)
        answers << (question.dropsWork.contains(i) ? term::plainLabel(question.answers[i]) : question.answers[i]);
    // A preferred answer out of range leaves the focus on Back.
    const int preferred = question.preferred >= 0 && question.preferred < question.answers.size() ? question.preferred + 1 : 0;
    QuestionScreen screen(terminal_, question.title, text, answers, preferred);
    return screen.ask() - 1;
}

bool SaveQuestionScreens::keepWaitingForLock()
{
    // The screen is drawn once and then only read from; a resize clears waitShown_, so the next
    // call draws it again at the new size.
    if (!waitShown_ && terminal_.tooSmall()) {
        waitShown_ = true;
        terminal_.drawScreenTooSmall();
    } else if (!waitShown_) {
        waitShown_ = true;
        terminal_.wipe();
        terminal_.put(0, 0, SessionWords::waitingTitle());
        int row = 2;
        for (const QString& line : term::wrapped(SessionWords::waitingForLock(scriptPath()), terminal_.columns() - 1))
            terminal_.put(row++, 0, line);
        terminal_.put(terminal_.rows() - 1, 0,
                      QStringLiteral("Escape ") + term::plainLabel(SessionWords::stopWaiting()));
        terminal_.show(0, 0);
    }
    // Asked again and again: a short look for Escape each time.
    const Terminal::Key key = terminal_.readWithin(20);
    if (key.kind == Terminal::Key::Kind::Resize)
        waitShown_ = false;
    // Only Escape or an ending signal stops the wait; any other key, or none within the short
    // read, keeps waiting.
    return !(key.kind == Terminal::Key::Kind::Ended || key.is(Terminal::kEscape));
}
