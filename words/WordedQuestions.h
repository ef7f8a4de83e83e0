#pragma once

#include "SessionSave.h"
#include "SessionWords.h"

#include <string>

// A Save's questions in the session's words: each becomes a Question, and
// the answer chosen is turned back into the session's. A face says only how
// it asks a worded question, and how it shows a wait for the lock.
class WordedQuestions : public wevel::SaveQuestions {
public:
    explicit WordedQuestions(std::string scriptPath) : path_(std::move(scriptPath)) {}

    bool replaceReadOnly(const wevel::SaveFindings& found) override;
    bool breakLinks(const wevel::SaveFindings& found) override;
    bool saveWithoutBackup(const wevel::SaveFindings& found) override;
    PartialAnswer partialVersion(const wevel::VersionOnDisk& version) override;
    ConflictAnswer conflicts(const std::vector<wevel::MergeConflict>& conflicts) override;
    bool saveWithEarlyStop(const wevel::ScriptDocument& theirs) override;
    bool saveUnlocked(const wevel::FileError& error) override;
    bool saveWithoutAttributes(const wevel::FileError& error) override;
    PasswordAnswer passwordsReadable(const std::vector<std::string>& files) override;

    // Asks `question`; the answer chosen, by its place in `question.answers`,
    // or -1 for going back.
    virtual int ask(const SessionWords::Question& question) = 0;

protected:
    ~WordedQuestions() = default;
    const std::string& scriptPath() const { return path_; }

private:
    std::string path_;
};
