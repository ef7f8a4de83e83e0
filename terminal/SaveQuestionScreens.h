#pragma once

#include "WordedQuestions.h"
#include "Terminal.h"

#include <string>

// The questions of a Save, each put on a screen of its own in the session's
// words; going back to the editing is the safe answer of each.
class SaveQuestionScreens final : public WordedQuestions {
public:
    SaveQuestionScreens(Terminal& terminal, std::string scriptPath)
        : WordedQuestions(std::move(scriptPath)), terminal_(terminal)
    {
    }

    bool keepWaitingForLock() override;
    void lockWaitOver() override { waitShown_ = false; }
    bool ending() const override { return Terminal::endingSignal() != 0; }

    int ask(const SessionWords::Question& question) override;

private:
    Terminal& terminal_;
    bool waitShown_ = false;
};
