/*
 * Builds the review a Save would make and shows it as a diff in a plain-text edit. setSession
 * gathers the session's reviews and warning notes and hands them to setReviews. setReviews writes
 * a summary line and, for each file, a bold title and its hunks: each line carries both line
 * numbers, a sign, and a tint. fitToText then sizes the dialog to that text. ask reuses the filled
 * dialog as a question, so it must come after setReviews or setSession, whose summary it extends.
 */
#include "SaveReviewDialog.h"

#include "ByteText.h"
#include "Contrast.h"
#include "EditSession.h"
#include "SessionWords.h"
#include "ui_SaveReviewDialog.h"

#include <QFontDatabase>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QStyle>
#include <algorithm>
#include <optional>
#include <string>

using ByteText::toDisplay;
using wevel::DiffLine;

SaveReviewDialog::SaveReviewDialog(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::SaveReviewDialog>())
{
    ui->setupUi(this);
    // A fixed-width font keeps the number columns and signs aligned, and fitToText measures the
    // lines in this font.
    ui->textReview->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    ui->labelReviewNote->hide();
}

SaveReviewDialog::~SaveReviewDialog() = default;

void SaveReviewDialog::setSession(const wevel::EditSession& session)
{
    // With no script yet, Save makes it from the template.
    std::optional<std::string> templateText;
    // Only a missing script passes the template text; otherwise reviewSave gets an empty optional.
    if (session.scriptMissing())
        templateText = session.templateText();
    // Save puts the window's changes into a script another program has
    // changed since: its lines may then differ from these.
    const bool changedOnDisk = !session.scriptMissing() && session.changedOnDisk();
    // Every note ends up in the one label, joined by spaces.
    QStringList notes;
    if (changedOnDisk)
        notes << tr("Another program has changed ~/.wevelrc or a file it loads since the window "
                    "read it: Save will put your changes into that version, so what it writes "
                    "may differ from the lines below.");
    // What the client will refuse stays said until it is mended.
    if (const QString refused = SessionWords::refusedWorlds(session.worlds()); !refused.isEmpty())
        notes << refused;
    setReviews(wevel::reviewSave(session.document(), session.settings(), session.worlds(), templateText),
               notes.join(QLatin1Char(' ')));
}

void SaveReviewDialog::setReviews(const std::vector<wevel::FileReview>& reviews, const QString& note)
{
    // Called again, the dialog replaces everything, so the note and the text are reset first.
    ui->labelReviewNote->setMessage(note);
    QPlainTextEdit* text = ui->textReview;
    text->clear();
    // Hiding the text is what makes reviewText return an empty string and fitToText size the
    // dialog without it.
    if (reviews.empty()) {
        ui->labelReviewSummary->setText(
            tr("Save would change nothing: ~/.wevelrc and the files it loads would stay exactly as they are."));
        text->hide();
        ui->buttonReviewClose->setFocus(Qt::OtherFocusReason);
        fitToText();
        return;
    }
    text->show();
    // Totals over all files, for the summary line; each file's own counts go in its title.
    std::size_t removed = 0;
    std::size_t added = 0;
    for (const wevel::FileReview& review : reviews) {
        removed += review.removed;
        added += review.added;
    }
    const int files = static_cast<int>(reviews.size());
    ui->labelReviewSummary->setText(tr("Save would change %1: %2.")
                                        .arg(files == 1 ? tr("1 file") : tr("%n files", nullptr, files),
                                             lineCounts(removed, added)));

    // Tints of red and green that keep the palette's text readable on a
    // light theme and on a dark one.
    const bool dark = Contrast::luminance(text->palette().color(QPalette::Base)) < 0.18;
    QTextCharFormat plain;
    QTextCharFormat header;
    header.setFontWeight(QFont::Bold);
    QTextCharFormat removedFormat;
    removedFormat.setBackground(dark ? QColor(0x5a, 0x1e, 0x1e) : QColor(0xff, 0xdc, 0xdc));
    QTextCharFormat addedFormat;
    addedFormat.setBackground(dark ? QColor(0x1e, 0x4b, 0x1e) : QColor(0xd8, 0xf5, 0xd8));

    // Room for the largest line number, the same in every file.
    std::size_t largest = 1;
    for (const wevel::FileReview& review : reviews)
        for (const wevel::DiffHunk& hunk : review.hunks)
            for (const DiffLine& line : hunk.lines)
                largest = std::max({largest, line.oldNumber, line.newNumber});
    const int width = static_cast<int>(std::to_string(largest).size());
    const auto number = [width](std::size_t n) {
        return n == 0 ? QString(width, QLatin1Char(' ')) : QStringLiteral("%1").arg(n, width);
    };

    QTextCursor cursor(text->document());
    // After clear() the document still has one empty block; the first line takes it over instead
    // of inserting a new one, so the text does not start with an empty line.
    bool first = true;
    // The tint fills the whole width of a changed line, not only its text.
    const auto addLine = [&](const QString& line, const QTextCharFormat& format) {
        QTextBlockFormat block;
        // Only the removed and added formats carry a background, so plain and header blocks stay
        // untinted.
        if (format.hasProperty(QTextFormat::BackgroundBrush))
            block.setBackground(format.background());
        if (first)
            cursor.setBlockFormat(block);
        else
            cursor.insertBlock(block);
        first = false;
        cursor.insertText(line, format);
    };
    for (const wevel::FileReview& review : reviews) {
        const QString file = toDisplay(review.file);
        QString title;
        if (review.created)
            title = tr("%1 (a new file): %2").arg(file, lineCounts(0, review.added));
        else
            title = QStringLiteral("%1: %2").arg(file, lineCounts(review.removed, review.added));
        // A blank line between files, but not before the first, when the cursor is still at 0.
        if (cursor.position() > 0)
            addLine(QString(), plain);
        addLine(title, header);
        for (std::size_t h = 0; h < review.hunks.size(); ++h) {
            // Marks a gap between hunks with an ellipsis under the sign column. With a width of 3
            // the sign sits at index 8 ("nnn nnn s"), and 7 blanks plus " …" put the ellipsis at
            // index 8 too.
            if (h > 0)
                addLine(QString(width * 2 + 1, QLatin1Char(' ')) + QStringLiteral(" …"), plain);
            for (const DiffLine& line : review.hunks[h].lines) {
                const QChar sign = line.kind == DiffLine::Kind::Removed ? QLatin1Char('-')
                                   : line.kind == DiffLine::Kind::Added ? QLatin1Char('+')
                                                                        : QLatin1Char(' ');
                // A line break cannot be in a line; a carriage return at its
                // end (a script saved on Windows) shows as the mark for one.
                const QString shown = ByteText::markLineBreaks(toDisplay(line.text));
                // Layout: old number, new number, sign, text, separated by single spaces.
                addLine(QStringLiteral("%1 %2 %3 %4").arg(number(line.oldNumber), number(line.newNumber), sign, shown),
                        line.kind == DiffLine::Kind::Removed ? removedFormat
                        : line.kind == DiffLine::Kind::Added ? addedFormat
                                                             : plain);
            }
        }
    }
    // The view starts at the top, and the focus goes to the text so a screen reader begins with
    // the changes.
    text->moveCursor(QTextCursor::Start);
    text->setFocus(Qt::OtherFocusReason);
    fitToText();
}

QString SaveReviewDialog::lineCounts(std::size_t removed, std::size_t added)
{
    // tr's %n takes an int, hence the casts. For example, 2 removed and 1 added gives "2 lines
    // removed, 1 line added". When both are 0 the result is "0 lines added", because the removed
    // test comes first.
    const int r = static_cast<int>(removed);
    const int a = static_cast<int>(added);
    const QString removedText = r == 1 ? tr("1 line removed") : tr("%n lines removed", nullptr, r);
    const QString addedText = a == 1 ? tr("1 line added") : tr("%n lines added", nullptr, a);
    if (r == 0)
        return addedText;
    if (a == 0)
        return removedText;
    return tr("%1, %2", "lines removed, lines added").arg(removedText, addedText);
}

// The answers replace Close. chosen is captured by reference, which works because exec() blocks
// until a button or Escape ends the dialog. Escape rejects without touching chosen, so
// escapeAnswer is returned. The first answer is the default, so Enter gives 0.
int SaveReviewDialog::ask(const QString& title, const QString& text, const QStringList& answers, int escapeAnswer)
{
    setWindowTitle(title);
    // Puts the question above the summary that setReviews wrote, with a blank line between them.
    ui->labelReviewSummary->setText(text + QString(2, QLatin1Char('\n')) + ui->labelReviewSummary->text());
    ui->buttonReviewClose->hide();
    int chosen = escapeAnswer;
    for (int i = 0; i < answers.size(); ++i) {
        auto* button = new QPushButton(answers[i], this);
        button->setObjectName(QStringLiteral("buttonAnswer%1").arg(i));
        button->setAutoDefault(i == 0);
        button->setDefault(i == 0);
        ui->layoutSaveReviewButtons->addWidget(button);
        connect(button, &QPushButton::clicked, this, [this, &chosen, i] {
            chosen = i;
            accept();
        });
    }
    fitToText();
    exec();
    return chosen;
}

QString SaveReviewDialog::reviewText() const
{
    // Empty when Save would change nothing, since the text is then hidden.
    return ui->textReview->isHidden() ? QString() : ui->textReview->toPlainText();
}

void SaveReviewDialog::fitToText()
{
    // As wide as the longest line (up to the screen), as high as the lines
    // need, within nine tenths of the screen; the rest scrolls.
    const QScreen* screen = parentWidget() ? parentWidget()->screen() : this->screen();
    const QSize room = screen ? screen->availableGeometry().size() * 9 / 10 : QSize(1000, 700);
    const QFontMetrics metrics(ui->textReview->font());
    // At least 60 average characters wide, even for short lines.
    int widest = 60 * metrics.averageCharWidth();
    int lines = 0;
    for (QTextBlock block = ui->textReview->document()->begin(); block.isValid(); block = block.next()) {
        widest = std::max(widest, metrics.horizontalAdvance(block.text()));
        ++lines;
    }
    // Activated first so the size hints below reflect the current contents.
    layout()->activate();
    // chrome is the dialog's height apart from the text: its size hint minus the text's own.
    const int chrome = sizeHint().height() - (ui->textReview->isHidden() ? 0 : ui->textReview->sizeHint().height());
    const int extra = 2 * ui->textReview->frameWidth() + style()->pixelMetric(QStyle::PM_ScrollBarExtent)
                      + 2 * static_cast<int>(ui->textReview->document()->documentMargin()) + 8;
    const QMargins margins = layout()->contentsMargins();
    const int w = std::min(room.width(), widest + extra + margins.left() + margins.right());
    // With the text hidden, the dialog takes its own hint. Otherwise it takes one line more than
    // it holds; for example, 30 lines at 17 pixels ask for 527 pixels plus chrome and frame,
    // capped at the room.
    const int h = ui->textReview->isHidden()
                      ? sizeHint().height()
                      : std::min(room.height(), chrome + (lines + 1) * metrics.lineSpacing() + extra);
    // Never smaller than the layout allows.
    resize(std::max(w, minimumSizeHint().width()), std::max(h, minimumSizeHint().height()));
}
