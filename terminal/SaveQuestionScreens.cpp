#include "SaveQuestionScreens.h"

#include "QuestionScreen.h"
#include "TerminalText.h"

int SaveQuestionScreens::ask(const SessionWords::Question& question)
{
    QString text = question.text;
    if (!question.details.isEmpty())
        text += QString(2, QLatin1Char('\n')) + question.details;
    QStringList answers{backAnswer()};
    answers += question.answers;
    QuestionScreen screen(terminal_, question.title, text, answers, 0);
    return screen.ask() - 1;
}

bool SaveQuestionScreens::replaceReadOnly(const wevel::SaveFindings& found)
{
    return ask(SessionWords::replaceReadOnly(found)) == 0;
}

bool SaveQuestionScreens::breakLinks(const wevel::SaveFindings& found)
{
    return ask(SessionWords::breakLinks(found)) == 0;
}

bool SaveQuestionScreens::saveWithoutBackup(const wevel::SaveFindings& found)
{
    return ask(SessionWords::saveWithoutBackup(found)) == 0;
}

SaveQuestionScreens::PartialAnswer SaveQuestionScreens::partialVersion(const wevel::VersionOnDisk& version)
{
    switch (ask(SessionWords::partialVersion(version, path_))) {
    case 0: return PartialAnswer::KeepSessions;
    case 1: return PartialAnswer::MergeIntoIt;
    default: return PartialAnswer::Back;
    }
}

SaveQuestionScreens::ConflictAnswer SaveQuestionScreens::conflicts(const std::vector<wevel::MergeConflict>& conflicts)
{
    switch (ask(SessionWords::conflicts(conflicts))) {
    case 0: return ConflictAnswer::KeepMine;
    case 1: return ConflictAnswer::KeepTheirs;
    case 2: return ConflictAnswer::Reload;
    default: return ConflictAnswer::Back;
    }
}

bool SaveQuestionScreens::saveWithEarlyStop(const wevel::ScriptDocument& theirs)
{
    return ask(SessionWords::saveWithEarlyStop(theirs, path_)) == 0;
}

bool SaveQuestionScreens::saveUnlocked(const wevel::FileError& error)
{
    return ask(SessionWords::saveUnlocked(error)) == 0;
}

bool SaveQuestionScreens::saveWithoutAttributes(const wevel::FileError& error)
{
    return ask(SessionWords::saveWithoutAttributes(error)) == 0;
}

bool SaveQuestionScreens::keepWaitingForLock()
{
    if (!waitShown_) {
        waitShown_ = true;
        terminal_.wipe();
        terminal_.put(0, 0, SessionWords::waitingTitle());
        int row = 2;
        for (const QString& line : term::wrapped(SessionWords::waitingForLock(path_), terminal_.columns() - 1))
            terminal_.put(row++, 0, line);
        terminal_.put(terminal_.rows() - 1, 0,
                      QStringLiteral("Escape ") + term::plainLabel(SessionWords::stopWaiting()));
        terminal_.show(0, 0);
    }
    // Asked again and again: a short look for Escape each time.
    const Terminal::Key key = terminal_.readWithin(20);
    return !(key.kind == Terminal::Key::Kind::Ended || key.is(Terminal::kEscape));
}
