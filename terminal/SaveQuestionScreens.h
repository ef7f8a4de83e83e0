#pragma once

#include "SessionSave.h"
#include "SessionWords.h"
#include "Terminal.h"

#include <string>

// The questions of a Save, each put on a screen of its own in the session's
// words; going back to the editing is the safe answer of each.
class SaveQuestionScreens : public wevel::SaveQuestions {
public:
    SaveQuestionScreens(Terminal& terminal, std::string scriptPath)
        : terminal_(terminal), path_(std::move(scriptPath))
    {
    }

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

private:
    // The answer chosen, by its place in `question.answers`; -1 for going back.
    int ask(const SessionWords::Question& question);

    Terminal& terminal_;
    std::string path_;
    bool waitShown_ = false;
};
