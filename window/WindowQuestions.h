#pragma once

#include "WordedQuestions.h"

#include <functional>
#include <memory>
#include <string>

class QMessageBox;
class QProgressDialog;
class QWidget;

// A Save's questions as the window asks them: standard message boxes over
// the window, with going back as the default, so that Return or Escape
// never writes; and a modal wait while another Save holds the lock.
class WindowQuestions final : public WordedQuestions {
    Q_DECLARE_TR_FUNCTIONS(WindowQuestions)

public:
    // `ending` tells whether a signal is ending the tool.
    WindowQuestions(QWidget* window, std::string scriptPath, std::function<bool()> ending);
    ~WindowQuestions();

    bool keepWaitingForLock() override;
    void lockWaitOver() override;
    bool ending() const override { return ending_(); }

    // Quitting with unsaved changes: save them, discard them, or go back.
    enum class Unsaved { Save, Discard, Back };
    static Unsaved askUnsaved(QWidget* window);

    // Asks `question`; the answer chosen, from 0, or -1 for going back.
    int ask(const SessionWords::Question& question) override;

private:
    QWidget* window_;
    std::function<bool()> ending_;
    std::unique_ptr<QProgressDialog> waiting_;
};
