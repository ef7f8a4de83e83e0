#pragma once

#include "EditSession.h"
#include "SessionSave.h"
#include "UnsavedChanges.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <string>
#include <string_view>
#include <vector>

// What the editing session reports, in the user's words and language: the
// end of a Save, its questions, the standing messages of a script read, the
// steps of the history. Qt Core alone, so that every face (the window, the
// terminal) says the same things the same way. It is long because it holds
// every such message, each a function of a few lines; the words of one face
// alone stay in that face.
class SessionWords {
    Q_DECLARE_TR_FUNCTIONS(SessionWords)

public:
    // A question of a Save: going back to the editing is always one more
    // answer besides `answers`, and the default unless `preferred` names one.
    struct Question {
        QString title;
        QString text;
        QString details;
        QStringList answers; // the answers that go on, in order
        // Those of `answers` (by place) that drop changes of the user's: a
        // face never lets a stray key choose them.
        QList<int> dropsWork{};
        QString back = {};   // the words of going back; empty: the face's own
        // The answer Return chooses, by place in `answers`; -1: going back.
        // Only an answer that keeps the user's work safer than going back
        // would is ever preferred.
        int preferred = -1;
    };
    // A world given the name of another in the same or another letter case:
    // the client holds them as one. Answer: replace `twin` by `merged`, what
    // the client would hold; going back is choosing another name. A twin
    // defined in a file the user cannot change (`readOnlyFile`) leaves only
    // going back.
    static Question caseTwin(const wevel::WorldRecord& twin, const wevel::WorldRecord& merged,
                             std::string_view readOnlyFile);
    // Pasted worlds with the names of worlds of the list, each twin with
    // what it would become. Answers: replace them, paste under new names.
    static Question pastedTwins(const std::vector<wevel::WorldRecord>& twins,
                                const std::vector<wevel::WorldRecord>& merged);
    // A world's fields that hold something, for a question ("host “x”, port “4000”"), never a password.
    static QString worldFields(const wevel::WorldRecord& world);

    static Question replaceReadOnly(const wevel::SaveFindings& found);
    static Question breakLinks(const wevel::SaveFindings& found);
    static Question saveWithoutBackup(const wevel::SaveFindings& found);
    // Answers: keep the session's script, merge into theirs.
    static Question partialVersion(const wevel::VersionOnDisk& version, const std::string& path);
    // Answers: keep mine, keep theirs, reload.
    static Question conflicts(const std::vector<wevel::MergeConflict>& conflicts);
    static Question saveWithEarlyStop(const wevel::ScriptDocument& theirs, const std::string& path);
    static Question saveUnlocked(const wevel::FileError& error);
    static Question saveWithoutAttributes(const wevel::FileError& error);
    // Answers: readable by the user alone, as they are.
    static Question passwordsReadable(const std::vector<std::string>& files);
    // What a Save did about files holding passwords that others could
    // read; empty when there were none.
    static QString passwordFiles(const wevel::SaveReport& report);
    // While another Save holds the lock.
    static QString waitingForLock(const std::string& path);
    static QString waitingTitle();
    static QString stopWaiting();

    // Why a Save did not end with everything saved, and what to do; empty
    // for a Save that did, or that the user went back from.
    static QString saveReport(const wevel::SaveReport& report, const std::string& path);
    // After the user chose to drop their changes for the script on disk.
    static QString reloaded();

    // Said while the session shows the script as read: where the client
    // stops reading, and the files it loads that cannot be shown.
    static QString standingMessage(const wevel::ScriptDocument& doc);
    static QString openProblem(const wevel::EditSession::OpenProblem& problem, const std::string& path);
    static QString firstRun();
    // What a start did about a Save of several files stopped midway; empty
    // when there was none.
    static QString interruptedSave(const wevel::FinishedSave& finished);

    // Unsaved changes kept when the tool was ended, offered at the next
    // start: the offer and its answers (Recover, Discard, Later, in that
    // order); what the user is told when they no longer fit the script or
    // cannot be read, the file kept either way.
    static QString keptTitle();
    static QString keptOffer(const wevel::UnsavedChanges& changes, const std::string& path);
    static QStringList keptAnswers();
    static QString keptMisfit(const wevel::UnsavedChanges& changes, const wevel::ChangesMisfit& misfit,
                              const std::string& path);
    static QString keptUnreadable(const wevel::KeptChanges& kept);
    static QString keptRecovered(const wevel::UnsavedChanges& changes);
    // The date and time they were kept, as the user's language writes them.
    static QString keptWhen(const wevel::UnsavedChanges& changes);
    // The script's trigger and hook patterns the client would refuse under
    // the matching style the session now has, each with its line; empty
    // when there are none, or the style is the one read.
    static QString refusedPatterns(const wevel::ScriptDocument& doc, const std::string& style);
    // The worlds the client cannot connect to as they stand, named with
    // what is wrong; empty when there are none.
    static QString refusedWorlds(const std::vector<wevel::WorldRecord>& worlds);

    // A step of the history, as Undo and Redo name it ("add the world “X”").
    static QString stepText(const wevel::SessionStep& step);
    // What undoing (`forward` false) or redoing a step leaves, to announce:
    // "the world “X” back", "Pause output, now off".
    static QString stepResult(const wevel::SessionStep& step, bool forward);
    // "“X” deleted, 9 worlds".
    static QString worldDeleted(const wevel::WorldRecord& world, std::size_t worldsLeft);
    static QString settingTitle(wevel::SettingKey key);
    static QString worldLabel(const wevel::WorldRecord& world);
    // A value shortened for a message, its line breaks shown.
    static QString shortened(std::string_view text, std::size_t shown = 60);

private:
    static QString fieldName(wevel::WorldKey key);
    static QString fieldValue(wevel::WorldKey key, std::string_view value);
    static QString whatToDoAbout(const wevel::FileError& error, const std::string& path);
};
