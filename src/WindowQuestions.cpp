/*
 * Asks a Save's questions as warning message boxes over the window and turns the index of the
 * clicked button into each answer type. Every question goes through ask, where Cancel is the
 * default and escape button, labelled as going back, and -1 comes back for it or when the ending
 * callback reports a signal. keepWaitingForLock builds a modal progress dialog on its first call
 * and reuses it on later calls, handling events for up to 20 ms each time; lockWaitOver destroys
 * it.
 */
#include "WindowQuestions.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>

WindowQuestions::WindowQuestions(QWidget* window, std::string scriptPath, std::function<bool()> ending)
    : window_(window), path_(std::move(scriptPath)), ending_(std::move(ending))
{
}

WindowQuestions::~WindowQuestions() = default;

int WindowQuestions::ask(const SessionWords::Question& question)
{
    QMessageBox box(QMessageBox::Warning, question.title, question.text, QMessageBox::Cancel, window_);
    if (!question.details.isEmpty())
        box.setInformativeText(question.details);
    std::vector<QPushButton*> answers;
    // The first answer goes on as asked; the others (merging into a
    // fragment, reloading) change what is kept.
    for (qsizetype i = 0; i < question.answers.size(); ++i)
        answers.push_back(box.addButton(question.answers[i], i == 0 || (question.answers.size() > 2 && i == 1)
                                                                 ? QMessageBox::AcceptRole
                                                                 : QMessageBox::DestructiveRole));
    box.button(QMessageBox::Cancel)->setText(tr("&Back to the Window"));
    box.setDefaultButton(QMessageBox::Cancel);
    box.setEscapeButton(QMessageBox::Cancel);
    box.exec();
    // A signal that ends the tool closes the question first.
    if (ending_())
        return -1;
    // answers keeps the order of question.answers, so its index is the answer's number; Cancel is
    // not in it and falls through to -1.
    for (std::size_t i = 0; i < answers.size(); ++i)
        if (box.clickedButton() == answers[i])
            return static_cast<int>(i);
    return -1;
}

bool WindowQuestions::replaceReadOnly(const wevel::SaveFindings& found)
{
    // Only the first answer means yes; going back, -1, means no.
    return ask(SessionWords::replaceReadOnly(found)) == 0;
}

bool WindowQuestions::breakLinks(const wevel::SaveFindings& found)
{
    return ask(SessionWords::breakLinks(found)) == 0;
}

bool WindowQuestions::saveWithoutBackup(const wevel::SaveFindings& found)
{
    return ask(SessionWords::saveWithoutBackup(found)) == 0;
}

WindowQuestions::PartialAnswer WindowQuestions::partialVersion(const wevel::VersionOnDisk& version)
{
    // Going back, or any index without a case, becomes Back.
    switch (ask(SessionWords::partialVersion(version, path_))) {
    case 0: return PartialAnswer::KeepSessions;
    case 1: return PartialAnswer::MergeIntoIt;
    default: return PartialAnswer::Back;
    }
}

WindowQuestions::ConflictAnswer WindowQuestions::conflicts(const std::vector<wevel::MergeConflict>& conflicts)
{
    switch (ask(SessionWords::conflicts(conflicts))) {
    case 0: return ConflictAnswer::KeepMine;
    case 1: return ConflictAnswer::KeepTheirs;
    case 2: return ConflictAnswer::Reload;
    default: return ConflictAnswer::Back;
    }
}

bool WindowQuestions::saveWithEarlyStop(const wevel::ScriptDocument& theirs)
{
    return ask(SessionWords::saveWithEarlyStop(theirs, path_)) == 0;
}

bool WindowQuestions::saveUnlocked(const wevel::FileError& error)
{
    return ask(SessionWords::saveUnlocked(error)) == 0;
}

bool WindowQuestions::saveWithoutAttributes(const wevel::FileError& error)
{
    return ask(SessionWords::saveWithoutAttributes(error)) == 0;
}

bool WindowQuestions::keepWaitingForLock()
{
    // Made only on the first call of a wait and kept until lockWaitOver, so repeated calls show
    // one dialog.
    if (!waiting_) {
        // Modal, so that nothing can be changed in the window while the Save
        // it is making waits: a change could not go into that Save.
        waiting_ = std::make_unique<QProgressDialog>(QString(), SessionWords::stopWaiting(), 0, 0, window_);
        // Wrapped, so that a long path or a large font never pushes the
        // button off the screen.
        auto* label = new QLabel(SessionWords::waitingForLock(path_));
        label->setWordWrap(true);
        waiting_->setLabel(label);
        waiting_->setWindowTitle(SessionWords::waitingTitle());
        waiting_->setWindowModality(Qt::WindowModal);
        // With autoClose and autoReset off, the dialog stays open and keeps its canceled state
        // between calls; a range of 0 to 0 makes Qt show a busy indicator.
        waiting_->setAutoClose(false);
        waiting_->setAutoReset(false);
        waiting_->setMinimumDuration(0);
        waiting_->show();
    }
    // The caller loops on this; each call lets the Stop button and the signal check be seen.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return !waiting_->wasCanceled() && !ending_();
}

void WindowQuestions::lockWaitOver()
{
    // The next wait starts with a new dialog, not one already canceled.
    waiting_.reset();
}
