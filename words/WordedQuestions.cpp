/*
 * Each Save question is built by SessionWords, put to the user through `ask`, and the place of the
 * chosen answer is turned back into the Save's own answer. Place 0 is the first of the question's
 * `answers`, and every later place follows that list's order. Any result not listed, going back
 * included, becomes false or Back.
 */
#include "WordedQuestions.h"

// Only the first answer lets the Save go on; any other result is false.
bool WordedQuestions::replaceReadOnly(const wevel::SaveFindings& found)
{
    return ask(SessionWords::replaceReadOnly(found)) == 0;
}

bool WordedQuestions::breakLinks(const wevel::SaveFindings& found)
{
    return ask(SessionWords::breakLinks(found)) == 0;
}

bool WordedQuestions::saveWithoutBackup(const wevel::SaveFindings& found)
{
    return ask(SessionWords::saveWithoutBackup(found)) == 0;
}

WordedQuestions::PartialAnswer WordedQuestions::partialVersion(const wevel::VersionOnDisk& version)
{
    // A loaded file is named as the script names it.
    switch (ask(SessionWords::partialVersion(version, version.file.empty() ? path_ : version.file))) {
    case 0: return PartialAnswer::KeepSessions;
    case 1: return PartialAnswer::MergeIntoIt;
    // Any place beyond the two answers counts as going back.
    default: return PartialAnswer::Back;
    }
}

// Places 0, 1 and 2 follow the order keep mine, keep theirs, reload, as SessionWords gives them.
WordedQuestions::ConflictAnswer WordedQuestions::conflicts(const std::vector<wevel::MergeConflict>& conflicts)
{
    switch (ask(SessionWords::conflicts(conflicts))) {
    case 0: return ConflictAnswer::KeepMine;
    case 1: return ConflictAnswer::KeepTheirs;
    case 2: return ConflictAnswer::Reload;
    default: return ConflictAnswer::Back;
    }
}

// The script is named by the session's own path_.
bool WordedQuestions::saveWithEarlyStop(const wevel::ScriptDocument& theirs)
{
    return ask(SessionWords::saveWithEarlyStop(theirs, path_)) == 0;
}

bool WordedQuestions::saveUnlocked(const wevel::FileError& error)
{
    return ask(SessionWords::saveUnlocked(error)) == 0;
}

bool WordedQuestions::saveWithoutAttributes(const wevel::FileError& error)
{
    return ask(SessionWords::saveWithoutAttributes(error)) == 0;
}

// Place 0 makes the files readable by the user alone; place 1 leaves them as they are.
WordedQuestions::PasswordAnswer WordedQuestions::passwordsReadable(const std::vector<std::string>& files)
{
    switch (ask(SessionWords::passwordsReadable(files))) {
    case 0: return PasswordAnswer::OwnerOnly;
    case 1: return PasswordAnswer::AsTheyAre;
    default: return PasswordAnswer::Back;
    }
}
