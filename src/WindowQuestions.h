#pragma once

#include "SessionSave.h"
#include "SessionWords.h"

#include <functional>
#include <memory>
#include <string>

class QMessageBox;
class QProgressDialog;
class QWidget;

// A Save's questions as the window asks them: standard message boxes over
// the window, with going back as the default, so that Return or Escape
// never writes; and a modal wait while another Save holds the lock.
class WindowQuestions : public wevel::SaveQuestions {
    Q_DECLARE_TR_FUNCTIONS(WindowQuestions)

public:
    // `ending` tells whether a signal is ending the tool.
    WindowQuestions(QWidget* window, std::string scriptPath, std::function<bool()> ending);
    ~WindowQuestions();

    bool replaceReadOnly(const wevel::SaveFindings& found) override;
    bool breakLinks(const wevel::SaveFindings& found) override;
    bool saveWithoutBackup(const wevel::SaveFindings& found) override;
    PartialAnswer partialVersion(const wevel::VersionOnDisk& version) override;
    ConflictAnswer conflicts(const std::vector<wevel::MergeConflict>& conflicts) override;
    bool saveWithEarlyStop(const wevel::ScriptDocument& theirs) override;
    bool keepWaitingForLock() override;
    void lockWaitOver() override;
    bool saveUnlocked(const wevel::FileError& error) override;
    bool saveWithoutAttributes(const wevel::FileError& error) override;
    bool ending() const override { return ending_(); }

    // Asks `question`; the answer chosen, from 0, or -1 for going back.
    int ask(const SessionWords::Question& question);

private:
    QWidget* window_;
    std::string path_;
    std::function<bool()> ending_;
    std::unique_ptr<QProgressDialog> waiting_;
};
