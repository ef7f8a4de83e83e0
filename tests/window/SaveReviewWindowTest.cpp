// Review before Save, through the window: the button and Ctrl+R show what
// a Save would write, and write nothing themselves.

#include "WindowFixture.h"

#include "SaveReviewDialog.h"

#include <QAccessible>
#include <QAccessibleTextInterface>
#include <QPlainTextEdit>
#include <QTextBlock>

namespace {

using SaveReviewWindowTest = WindowTest;

// A comment line, one setting and two worlds. Deleting world A and turning the setting off leave a
// kept line on each side of the changed ones, which the second test's expected text depends on.
const std::string kScript = "; mine\n"
                            "/visual on\n"
                            "/addworld A ha.example.org 1000\n"
                            "/addworld B hb.example.org 2000\n";

// Opens the review with `trigger` and hands its dialog to `look`.
void reviewing(WindowTest& test, const std::function<void()>& trigger,
               const std::function<void(SaveReviewDialog*)>& look)
{
    // Set only inside the timer's slot, so it stays false when no review dialog was the active
    // modal widget when the timer fired.
    bool opened = false;
    // The review runs modally, so trigger() does not return until it closes. A zero-interval
    // single shot started before trigger() fires inside the dialog's own event loop, where the
    // dialog can be looked at.
    QTimer timer; // dies with this call
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        // When another modal widget or none is active, the cast gives null and the slot returns
        // without calling look.
        auto* dialog = qobject_cast<SaveReviewDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        opened = true;
        look(dialog);
        // look may already have closed the dialog; Escape goes only to a visible one, and either
        // way the dialog must be hidden afterwards.
        if (dialog->isVisible())
            QTest::keyClick(dialog, Qt::Key_Escape);
        EXPECT_FALSE(dialog->isVisible()) << "Escape closes the review";
    });
    timer.start(0);
    trigger();
    // When trigger() opened nothing modal, this lets the pending timeout run, so opened is settled
    // before it is checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(opened);
    (void)test;
}

TEST_F(SaveReviewWindowTest, NothingChangedSaysSoInWords)
{
    writeScript(kScript);
    open();
    reviewing(*this, [&] { click("buttonReview"); }, [&](SaveReviewDialog* dialog) {
        EXPECT_TRUE(dialog->findChild<QLabel*>("labelReviewSummary")->text().startsWith("Save would change nothing"));
        // With nothing changed, the text area is hidden and only the summary speaks.
        EXPECT_TRUE(dialog->findChild<QPlainTextEdit*>("textReview")->isHidden());
        EXPECT_TRUE(dialog->reviewText().isEmpty());
    });
}

TEST_F(SaveReviewWindowTest, ADeletedWorldAndASettingShowTheirLinesMarkedAndNumbered)
{
    writeScript(kScript);
    open();
    // Row 0 is world A, so its line goes; flipping the check box turns "/visual on" into "/visual
    // off".
    selectRow(0);
    click("buttonDeleteWorld");
    widget<QCheckBox>("checkUseVisual")->click();
    reviewing(*this, [&] { pressInWindow(table(), Qt::Key_R, Qt::ControlModifier); }, [&](SaveReviewDialog* dialog) {
        // Two lines are removed (the setting's old line and world A's) and one is added (the
        // setting's new line).
        EXPECT_EQ(dialog->findChild<QLabel*>("labelReviewSummary")->text(),
                  "Save would change 1 file: 2 lines removed, 1 line added.");
        // Changed lines that stand together: the removed ones, then the added.
        EXPECT_EQ(dialog->reviewText(), "~/.wevelrc: 2 lines removed, 1 line added\n"
                                        "1 1   ; mine\n"
                                        "2   - /visual on\n"
                                        "3   - /addworld A ha.example.org 1000\n"
                                        "  2 + /visual off\n"
                                        "4 3   /addworld B hb.example.org 2000");
        // The marks are in the text, and the colours beside them: a removed
        // line and an added one differ in background from a kept one.
        auto* text = dialog->findChild<QPlainTextEdit*>("textReview");
        // The background of the first fragment of one block. Block 0 is the file's heading, 1 the
        // kept comment, 2 a removed line and 4 the added one.
        const auto background = [&](int block) {
            return text->document()->findBlockByNumber(block).begin().fragment().charFormat().background().color();
        };
        EXPECT_NE(background(2), background(1));
        EXPECT_NE(background(4), background(1));
        EXPECT_NE(background(2), background(4));
        // A screen reader reads the same lines.
        QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(text);
        ASSERT_NE(reader, nullptr);
        ASSERT_NE(reader->textInterface(), nullptr);
        // Reads the whole text, from 0 up to the character count, as a screen reader would.
        const QString heard = reader->textInterface()->text(0, reader->textInterface()->characterCount());
        EXPECT_TRUE(heard.contains("- /visual on")) << heard.toStdString();
        EXPECT_TRUE(heard.contains("+ /visual off")) << heard.toStdString();
        EXPECT_EQ(dialog->focusWidget(), text) << "the keys start on the lines, to scroll and read them";
    });
    // Checked after the dialog closed, so focus must have returned to the table.
    EXPECT_EQ(QApplication::focusWidget(), table()) << "the keys are back where Ctrl+R was pressed";
    // Reviewing wrote nothing, and left the changes to Save.
    EXPECT_EQ(readFile(scriptPath()), kScript);
    // The deletion stays in the window, one row left, and the window has not ended.
    EXPECT_EQ(rows(), 1);
    EXPECT_EQ(terminated->size(), 0);
}

TEST_F(SaveReviewWindowTest, WithoutAScriptEveryLineOfTheNewOneIsAdded)
{
    open();
    reviewing(*this, [&] { click("buttonReview"); }, [&](SaveReviewDialog* dialog) {
        const QString text = dialog->reviewText();
        EXPECT_TRUE(text.startsWith("~/.wevelrc (a new file): ")) << text.toStdString();
        EXPECT_TRUE(text.contains("+ /visual on")) << text.toStdString();
        EXPECT_FALSE(text.contains(" - ")) << text.toStdString();
    });
    // Reviewing created no script; the expected text is what readFile gives when there is no file.
    EXPECT_EQ(readFile(scriptPath()), "<missing>");
}

TEST_F(SaveReviewWindowTest, AScriptChangedOnDiskSinceReadingIsSaid)
{
    writeScript(kScript);
    open();
    widget<QCheckBox>("checkUseMore")->click();
    // Written after open(), so the file on disk differs from what the window read.
    writeScript(kScript + "/def x = y\n");
    reviewing(*this, [&] { click("buttonReview"); }, [&](SaveReviewDialog* dialog) {
        auto* note = dialog->findChild<QLabel*>("labelReviewNote");
        EXPECT_FALSE(note->isHidden());
        EXPECT_TRUE(note->text().startsWith("Another program has changed ~/.wevelrc")) << note->text().toStdString();
    });
}

} // namespace
