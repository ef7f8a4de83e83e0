#include "WindowQuestions.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>

WindowQuestions::WindowQuestions(QWidget* window, std::string scriptPath, std::function<bool()> ending)
    : WordedQuestions(std::move(scriptPath)), window_(window), ending_(std::move(ending))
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
    box.button(QMessageBox::Cancel)->setText(question.back.isEmpty() ? tr("&Back to the Window") : question.back);
    if (question.preferred >= 0 && question.preferred < static_cast<int>(answers.size()))
        box.setDefaultButton(answers[static_cast<std::size_t>(question.preferred)]);
    else
        box.setDefaultButton(QMessageBox::Cancel);
    box.setEscapeButton(QMessageBox::Cancel);
    box.exec();
    // A signal that ends the tool closes the question first.
    if (ending_())
        return -1;
    for (std::size_t i = 0; i < answers.size(); ++i)
        if (box.clickedButton() == answers[i])
            return static_cast<int>(i);
    return -1;
}

bool WindowQuestions::keepWaitingForLock()
{
    if (!waiting_) {
        // Modal, so that nothing can be changed in the window while the Save
        // it is making waits: a change could not go into that Save.
        waiting_ = std::make_unique<QProgressDialog>(QString(), SessionWords::stopWaiting(), 0, 0, window_);
        // Wrapped, so that a long path or a large font never pushes the
        // button off the screen.
        auto* label = new QLabel(SessionWords::waitingForLock(scriptPath()));
        label->setWordWrap(true);
        waiting_->setLabel(label);
        waiting_->setWindowTitle(SessionWords::waitingTitle());
        waiting_->setWindowModality(Qt::WindowModal);
        waiting_->setAutoClose(false);
        waiting_->setAutoReset(false);
        waiting_->setMinimumDuration(0);
        waiting_->show();
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return !waiting_->wasCanceled() && !ending_();
}

void WindowQuestions::lockWaitOver()
{
    waiting_.reset();
}

WindowQuestions::Unsaved WindowQuestions::askUnsaved(QWidget* window)
{
    QMessageBox question(QMessageBox::Warning, tr("Unsaved changes"),
                         tr("Save your changes to ~/.wevelrc before quitting?"),
                         QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, window);
    question.setInformativeText(tr("Discard quits and leaves ~/.wevelrc as it is. Back to the Window "
                                   "lets you go on working."));
    // Every answer has its key, and going back is worded as in every other
    // question of the window.
    question.button(QMessageBox::Save)->setText(tr("&Save"));
    question.button(QMessageBox::Discard)->setText(tr("&Discard"));
    question.button(QMessageBox::Cancel)->setText(tr("&Back to the Window"));
    question.setDefaultButton(QMessageBox::Cancel);
    question.setEscapeButton(QMessageBox::Cancel);
    question.setWindowModality(Qt::WindowModal);
    const int answer = question.exec();
    switch (answer) {
    case QMessageBox::Save: return Unsaved::Save;
    case QMessageBox::Discard: return Unsaved::Discard;
    default: return Unsaved::Back;
    }
}
