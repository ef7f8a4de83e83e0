#pragma once

#include "SessionSave.h"
#include "Terminal.h"

#include <QString>

// The questions of a Save, each put on a screen of its own in the window's
// words; going back to the editing is the safe answer of each.
class SaveQuestionScreens : public wevel::SaveQuestions {
public:
    explicit SaveQuestionScreens(Terminal& terminal) : terminal_(terminal) {}

    bool replaceReadOnly(const wevel::SaveFindings& found) override;
    bool breakLinks(const wevel::SaveFindings& found) override;
    bool saveWithoutBackup(const wevel::SaveFindings& found) override;
    PartialAnswer partialVersion(const wevel::VersionOnDisk& version) override;
    ConflictAnswer conflicts(const std::vector<wevel::MergeConflict>& conflicts) override;
    bool saveWithEarlyStop(const wevel::ScriptDocument& theirs) override;
    bool keepWaitingForLock() override;
    void lockWaitOver() override { waitShown_ = false; }
    bool saveUnlocked(const wevel::FileError& error) override;
    bool saveWithoutAttributes(const wevel::FileError& error) override;
    bool ending() const override { return Terminal::endingSignal() != 0; }

    // The script the session read, whose stop line a merge may keep.
    void setSessionStop(std::optional<std::string> stopText) { sessionStop_ = std::move(stopText); }

private:
    // Whether the user chose to go ahead: `proceed`, or going back.
    bool ask(const QString& title, const QString& text, const QString& proceed);

    Terminal& terminal_;
    bool waitShown_ = false;
    std::optional<std::string> sessionStop_;
};

// What a Save that did not end with the seven lines reports, in the
// window's words: for the message line.
QString saveReportText(const wevel::EditSession& session, const wevel::SaveReport& report);
