#pragma once

#include "SaveReview.h"

#include <QDialog>
#include <memory>
#include <vector>

namespace Ui {
class SaveReviewDialog;
}
namespace wevel {
class EditSession;
}

// What Save would change, shown before it is done: for each file it writes,
// the lines it removes (marked "-") and adds ("+"), in the file's own
// words, with their line numbers now and after the Save and a few lines
// around them. The marks say it without the colours. Read-only; Close or
// Escape goes back to the window.
class SaveReviewDialog : public QDialog {
    Q_OBJECT
public:
    explicit SaveReviewDialog(QWidget* parent = nullptr);
    ~SaveReviewDialog() override;

    // Shows `reviews`; `note`, when not empty, warns of what may make the
    // Save differ (another program changed the script since it was read).
    void setReviews(const std::vector<wevel::FileReview>& reviews, const QString& note = {});

    // What a Save of `session` would change now, warning when another
    // program has changed the script since it was read.
    void setSession(const wevel::EditSession& session);

    // The review as a question: `text` above it, `title` on the dialog, and
    // `answers` (labels with their marked letter) in place of Close, the
    // first the default. Escape gives `escapeAnswer`. Returns the answer
    // chosen by its place.
    int ask(const QString& title, const QString& text, const QStringList& answers, int escapeAnswer);

    // The lines shown, as a screen reader reads them.
    QString reviewText() const;

private:
    void fitToText();
    // "2 lines removed, 1 line added", leaving out a count of none.
    static QString lineCounts(std::size_t removed, std::size_t added);

    std::unique_ptr<Ui::SaveReviewDialog> ui;
};
