/*
 * Checks through the real window, driven only by widgets and keys, that user work is kept.
 * WorkKeptTest adds three things to the WindowTest fixture: a text snapshot of every value a Save
 * would write, a helper that adds a world through the editor by keyboard, and a helper that
 * answers each message box raised while a trigger runs. Most tests follow one order: write a
 * script, open the window, act, then check the table, the selection, the modified flag, the undo
 * actions and the script file. Case structs feed the parameterized suites through GetParam, and a
 * lambda turns each case's name field into the test name.
 */
#include "WindowFixture.h"

#include "SettingTable.h"

#include <QAbstractItemView>
#include <QFileDialog>
#include <QToolButton>

// What the window does so that no work is thrown away: keys that close only
// what is open, the question before unsaved changes are dropped, the
// selection that follows the user's changes, and undo.

namespace {

using wevel::WorldKey;

// Three worlds A, B and C, in rows 0 to 2. B alone carries -p and the file b.tf, so undo tests can
// check that a restored world keeps its flags and file. Tests compare the script file with this
// exact text to show that nothing was written.
const std::string kThree = "/addworld -T'tiny' A ca pa ha 1\n"
                           "/addworld -p -T'lp' B cb pb hb 2 b.tf\n"
                           "/addworld -T'tiny' C cc pc hc 3\n";

// Base for every test here. It adds helpers on top of WindowTest and holds no state of its own.
class WorkKeptTest : public WindowTest {
protected:
    // Everything a Save would write that the user can change in the window.
    QString snapshot() const
    {
        // One entry per setting, one per world and one for the table's first column, joined by
        // newlines. Any difference in any of them makes two snapshots unequal.
        QStringList parts;
        // Every setting of the table, so that a new one cannot be left out.
        for (const wevel::SettingDescription& setting : wevel::kSettings) {
            // The setting's control field is the object name of its widget in the window. The
            // std::string copy supplies the c_str that widget<> takes.
            const std::string control(setting.control);
            // The kind of the setting decides which widget type is read. Number and Choice
            // settings both appear as combo boxes, so both record the current text.
            switch (setting.kind) {
            case wevel::SettingKind::OnOff:
                // The check state is recorded as its number, so Qt::Unchecked becomes 0 and
                // Qt::Checked becomes 2.
                parts << QString::number(widget<QCheckBox>(control.c_str())->checkState());
                break;
            case wevel::SettingKind::Number:
            case wevel::SettingKind::Choice: parts << widget<QComboBox>(control.c_str())->currentText(); break;
            case wevel::SettingKind::Folder: parts << widget<QLineEdit>(control.c_str())->text(); break;
            }
        }
        for (const wevel::WorldRecord& world : window->worlds()) {
            QStringList keys;
            for (int k = 0; k < int(wevel::kWorldKeyCount); ++k) {
                const auto key = WorldKey(k);
                keys << (world.has(key) ? QString::fromStdString(std::string(world.value(key))) : "<none>");
            }
            parts << keys.join(',');
        }
        // The names as the table shows them, so a table out of step with worlds() also changes the
        // snapshot.
        parts << column(0).join('|');
        return parts.join('\n');
    }

    // Adds a world through the editor, opened with Ctrl+N and accepted with Return.
    void addWithKeys(const QString& name)
    {
        // inEditor runs the first lambda to open the editor (Ctrl+N on the table) and runs the
        // second with the dialog. It returns whether the editor opened and whether it was left
        // open. Return in the port field stands for accepting from a field, which presses OK.
        const auto visit = inEditor([&] { pressInWindow(table(), Qt::Key_N, Qt::ControlModifier); }, [&](QDialog*) {
            fillEditor("tiny", name, "c", "p", "p", "h", "1");
            QTest::keyClick(widget<QLineEdit>("textPort"), Qt::Key_Return);
        });
        // A failed ASSERT returns only from this helper, so the calling test goes on and its own
        // checks report the result.
        ASSERT_TRUE(visit.opened);
        ASSERT_FALSE(visit.leftOpen);
    }

    // Every question the window asks while `trigger` runs, each answered
    // by `answer` (a button, or a key pressed in the question).
    struct Answer {
        // NoButton means no button is clicked and key is pressed in the box instead. The cases
        // that expect no question leave both at their defaults.
        QMessageBox::StandardButton button = QMessageBox::NoButton;
        Qt::Key key = Qt::Key_unknown;
    };
    // Returns how many distinct message boxes appeared. The zero-interval timer fires whenever the
    // event loop runs, and that includes the loop of a modal box that blocks trigger(), so each
    // question can be answered while it is open.
    int questionsAnswered(const Answer& answer, const std::function<void()>& trigger)
    {
        int asked = 0;
        QMessageBox* last = nullptr;
        QTimer timer; // dies with this call, so it never fires into a later test
        QObject::connect(&timer, &QTimer::timeout, [&] {
            // Only a modal message box counts as a question. Other modal widgets, such as the
            // world editor or a file chooser, are ignored.
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // The timer fires many times while a single box is open. Remembering the last box
            // answered means each question is counted once, and hidden boxes are skipped.
            if (!box || box == last || !box->isVisible())
                return;
            last = box;
            ++asked;
            // Cancel must be the default button. That is why Return pressed in the question goes
            // back, as the returnGoesBack case expects.
            EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::Cancel)) << "going back is the default";
            if (answer.button != QMessageBox::NoButton)
                box->button(answer.button)->click();
            else
                press(box, answer.key);
        });
        timer.start(0);
        trigger();
        // Lets events left over from the trigger and the answers run before the count is read.
        QCoreApplication::processEvents();
        return asked;
    }
};

// ---------------------------------------------------------------- Keys

struct PopupCase {
    // Becomes the name of the test instance.
    const char* name;
    // Object name of the combo box whose list is opened.
    const char* popup;
    // True to open the list with a mouse click, false to open it with Alt+Down.
    bool byMouse;
};

// ClosesOnlyTheList runs once for each PopupCase.
class EscapeOnPopupTest : public WorkKeptTest, public ::testing::WithParamInterface<PopupCase> {};

TEST_P(EscapeOnPopupTest, ClosesOnlyTheList)
{
    writeScript(kThree);
    open();
    QComboBox* popup = widget<QComboBox>(GetParam().popup);
    // Kept so the test can show that Escape does not change the choice.
    const QString before = popup->currentText();
    if (GetParam().byMouse)
        QTest::mouseClick(popup, Qt::LeftButton);
    else
        pressInWindow(popup, Qt::Key_Down, Qt::AltModifier);
    // While a combo box's list is open it is the active popup widget. The Escape below is sent to
    // that list.
    QWidget* list = QApplication::activePopupWidget();
    ASSERT_NE(list, nullptr) << "the list is open";
    ASSERT_TRUE(popup->view()->isVisible());

    press(list, Qt::Key_Escape);
    EXPECT_FALSE(popup->view()->isVisible()) << "the list is closed";
    // terminated records how the program ended. A count of 0 means Escape on the list did not end
    // the program.
    EXPECT_EQ(terminated->count(), 0) << "the program goes on";
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(popup->currentText(), before);
    EXPECT_FALSE(window->isWindowModified());

    // With the list closed, Escape is Cancel again.
    press(popup, Qt::Key_Escape);
    // The second Escape reaches the combo box itself and cancels the window. That is the only
    // termination in this test.
    EXPECT_EQ(terminated->count(), 1);
}

// Both combo boxes are tested, each opened once by keys and once by mouse. An instance runs as,
// for example, Popups/EscapeOnPopupTest.ClosesOnlyTheList/inputSizeByKeys.
INSTANTIATE_TEST_SUITE_P(Popups, EscapeOnPopupTest,
                         ::testing::Values(PopupCase{"inputSizeByKeys", "popupISize", false},
                                           PopupCase{"inputSizeByMouse", "popupISize", true},
                                           PopupCase{"matchingByKeys", "popupDefMatch", false},
                                           PopupCase{"matchingByMouse", "popupDefMatch", true}),
                         [](const auto& info) { return info.param.name; });

TEST_F(WorkKeptTest, EscapeQuitsFromTheTableAFieldAndABox)
{
    // Four kinds of focused control: the table, a line edit, a check box and a combo box. The
    // window is opened afresh on each pass, and one termination is expected after each Escape.
    for (const char* name : {"tableWorlds", "textScriptFolder", "checkUseVisual", "popupISize"}) {
        SCOPED_TRACE(name);
        open();
        pressInWindow(widget<QWidget>(name), Qt::Key_Escape);
        EXPECT_EQ(terminated->count(), 1);
    }
}

// In the world editor Return presses the focused button, and OK when the
// focus is in a field.
struct EditorKeyCase {
    // Becomes the name of the test instance.
    const char* name;
    int tabs;     // Tab presses from the file field, the last field before the buttons
    int backTabs; // then Shift+Tab presses
    Qt::Key key;
    // Object name expected to hold the focus when the key is pressed.
    const char* focused;
    // Whether the world is expected to be added, which gives 4 rows instead of 3.
    bool added;
};

class EditorKeyTest : public WorkKeptTest, public ::testing::WithParamInterface<EditorKeyCase> {};

// The cases show the focus order: from textFile, 2 Tabs reach buttonWorldCancel and 3 reach
// buttonWorldOK. In returnInAFieldAfterCancel, 2 Tabs followed by 2 Shift+Tabs land back on
// textFile, so Return there presses OK.
TEST_P(EditorKeyTest, PressesTheRightButton)
{
    writeScript(kThree);
    open();
    QString focused;
    const auto visit = inEditor([&] { pressInWindow(table(), Qt::Key_N, Qt::ControlModifier); }, [&](QDialog* panel) {
        fillEditor("tiny", "New", "c", "p", "p", "h", "1");
        widget<QLineEdit>("textFile")->setFocus();
        for (int i = 0; i < GetParam().tabs; ++i)
            press(panel, Qt::Key_Tab);
        for (int i = 0; i < GetParam().backTabs; ++i)
            press(panel, Qt::Key_Backtab, Qt::ShiftModifier);
        // Recorded inside the editor so it can be compared after the dialog closes.
        focused = panel->focusWidget()->objectName();
        // Escape asks before it throws the typed fields away.
        const QStringList asked = answering({discard}, [&] { press(panel, GetParam().key); });
        // answering returns the questions that were asked, each answered with discard. Only the
        // Escape case expects one.
        EXPECT_EQ(asked.size(), GetParam().key == Qt::Key_Escape ? 1 : 0);
    });
    ASSERT_TRUE(visit.opened);
    EXPECT_EQ(focused, GetParam().focused);
    EXPECT_FALSE(visit.leftOpen);
    // kThree loads 3 worlds, so 4 rows means the editor added its world.
    EXPECT_EQ(rows(), GetParam().added ? 4 : 3);
    EXPECT_EQ(window->isWindowModified(), GetParam().added);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, EditorKeyTest,
    ::testing::Values(EditorKeyCase{"returnOnCancel", 2, 0, Qt::Key_Return, "buttonWorldCancel", false},
                      EditorKeyCase{"enterOnCancel", 2, 0, Qt::Key_Enter, "buttonWorldCancel", false},
                      EditorKeyCase{"spaceOnCancel", 2, 0, Qt::Key_Space, "buttonWorldCancel", false},
                      EditorKeyCase{"returnOnOk", 3, 0, Qt::Key_Return, "buttonWorldOK", true},
                      EditorKeyCase{"returnInAFieldAfterCancel", 2, 2, Qt::Key_Return, "textFile", true},
                      EditorKeyCase{"escapeInAField", 0, 0, Qt::Key_Escape, "textFile", false}),
    [](const auto& info) { return info.param.name; });

// ---------------------------------------------------------------- Unsaved changes

TEST_F(WorkKeptTest, TitleMarksUnsavedChanges)
{
    writeScript(kThree);
    open();
    // [*] is Qt's placeholder for the modified mark in a title. The mark shows only while
    // isWindowModified is true.
    EXPECT_TRUE(window->windowTitle().contains("[*]"));
    EXPECT_FALSE(window->isWindowModified());
    // Space toggles the focused check box, and that toggle is the change the test makes.
    pressInWindow(widget<QCheckBox>("checkUseMore"), Qt::Key_Space);
    EXPECT_TRUE(window->isWindowModified());
}

// The three ways to ask to leave: the window's Cancel button, Escape in the table, and closing the
// window.
enum class Trigger { CancelButton, EscapeKey, CloseWindow };

struct QuitCase {
    const char* name;
    Trigger trigger;
    // When true, checkUseMore is toggled before the trigger, so the test expects a question.
    bool changed;
    QMessageBox::StandardButton button;
    Qt::Key key;
    // When true, the case expects printed output and a rewritten script that contains /more on.
    bool saved;
    // When true, the case expects exactly one termination, with exit code 0.
    bool quits;
};

class QuitTest : public WorkKeptTest, public ::testing::WithParamInterface<QuitCase> {
protected:
    void pull(Trigger trigger)
    {
        switch (trigger) {
        case Trigger::CancelButton: click("buttonCancel"); break;
        case Trigger::EscapeKey: pressInWindow(table(), Qt::Key_Escape); break;
        case Trigger::CloseWindow: window->close(); break;
        }
    }
};

TEST_P(QuitTest, AsksOnlyWhenSomethingChanged)
{
    const QuitCase& c = GetParam();
    writeScript(kThree);
    open();
    if (c.changed)
        pressInWindow(widget<QCheckBox>("checkUseMore"), Qt::Key_Space);
    std::string out;
    // printedBy returns what the trigger printed, and questionsAnswered answers the question with
    // the case's button or key. An empty out is taken to mean that nothing was saved.
    const int asked = questionsAnswered({c.button, c.key}, [&] { out = printedBy([&] { pull(c.trigger); }); });
    EXPECT_EQ(asked, c.changed ? 1 : 0);
    EXPECT_EQ(terminated->count(), c.quits ? 1 : 0);
    if (c.quits) {
        // The first argument of the first recorded termination is the exit code.
        EXPECT_EQ(terminated->at(0).at(0).toInt(), 0);
    }
    EXPECT_EQ(!out.empty(), c.saved) << out;
    const std::string script = readFile(scriptPath());
    // The file still equals kThree unless a save happened. The toggled checkUseMore then shows up
    // as /more on.
    EXPECT_EQ(script != kThree, c.saved);
    if (c.saved) {
        EXPECT_NE(script.find("/more on"), std::string::npos);
    }
    // After going back, the window must be usable and still hold the change. Its check box stays
    // Checked and the modified flag stays set.
    if (!c.quits) {
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(window->isEnabled());
        EXPECT_TRUE(window->isWindowModified()) << "the changes are still there";
        EXPECT_EQ(widget<QCheckBox>("checkUseMore")->checkState(), Qt::Checked);
    }
}

constexpr auto kNone = QMessageBox::NoButton;
// Unchanged windows quit without a question. A changed window can be discarded, saved, or kept by
// Cancel. In returnGoesBack the Return lands on the default Cancel, and Escape pressed in the
// question also goes back.
INSTANTIATE_TEST_SUITE_P(
    Answers, QuitTest,
    ::testing::Values(
        QuitCase{"cancelUnchanged", Trigger::CancelButton, false, kNone, Qt::Key_unknown, false, true},
        QuitCase{"escapeUnchanged", Trigger::EscapeKey, false, kNone, Qt::Key_unknown, false, true},
        QuitCase{"closeUnchanged", Trigger::CloseWindow, false, kNone, Qt::Key_unknown, false, true},
        QuitCase{"cancelThenDiscard", Trigger::CancelButton, true, QMessageBox::Discard, Qt::Key_unknown, false, true},
        QuitCase{"escapeThenDiscard", Trigger::EscapeKey, true, QMessageBox::Discard, Qt::Key_unknown, false, true},
        QuitCase{"closeThenDiscard", Trigger::CloseWindow, true, QMessageBox::Discard, Qt::Key_unknown, false, true},
        QuitCase{"cancelThenSave", Trigger::CancelButton, true, QMessageBox::Save, Qt::Key_unknown, true, true},
        QuitCase{"closeThenSave", Trigger::CloseWindow, true, QMessageBox::Save, Qt::Key_unknown, true, true},
        QuitCase{"escapeThenGoBack", Trigger::EscapeKey, true, QMessageBox::Cancel, Qt::Key_unknown, false, false},
        QuitCase{"closeThenGoBack", Trigger::CloseWindow, true, QMessageBox::Cancel, Qt::Key_unknown, false, false},
        QuitCase{"returnGoesBack", Trigger::CancelButton, true, kNone, Qt::Key_Return, false, false},
        QuitCase{"escapeInTheQuestionGoesBack", Trigger::EscapeKey, true, kNone, Qt::Key_Escape, false, false}),
    [](const auto& info) { return info.param.name; });

TEST_F(WorkKeptTest, GoingBackThenCancelAsksAgain)
{
    writeScript(kThree);
    open();
    pressInWindow(widget<QCheckBox>("checkUseVisual"), Qt::Key_Space);
    // The first question is answered by going back. The next click on Cancel must ask again, and
    // answering Discard then quits without writing the file.
    EXPECT_EQ(questionsAnswered({QMessageBox::Cancel}, [&] { click("buttonCancel"); }), 1);
    EXPECT_EQ(questionsAnswered({QMessageBox::Discard}, [&] { click("buttonCancel"); }), 1);
    EXPECT_EQ(terminated->count(), 1);
    EXPECT_EQ(readFile(scriptPath()), kThree);
}

TEST_F(WorkKeptTest, SaveThatFailsFromTheQuestionStaysInTheWindow)
{
    writeScript(kThree);
    open();
    pressInWindow(widget<QCheckBox>("checkUseVisual"), Qt::Key_Space);
    // After takeHomeAway the save is expected to fail. The window must then stay open with its
    // changes, print nothing and report Not saved in the status text.
    takeHomeAway();
    std::string out;
    EXPECT_EQ(questionsAnswered({QMessageBox::Save}, [&] { out = printedBy([&] { window->close(); }); }), 1);
    EXPECT_EQ(out, "");
    EXPECT_EQ(terminated->count(), 0);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(status().contains("Not saved")) << status().toStdString();
    EXPECT_TRUE(window->isWindowModified());
}

// ---------------------------------------------------------------- Selection

TEST_F(WorkKeptTest, StartUpSelectsTheFirstWorld)
{
    writeScript(kThree);
    open();
    // Row 0 is selected on start-up. Return in the table opens the editor for the selected world,
    // which shows A.
    EXPECT_EQ(selected(), 0);
    QString name;
    const auto visit = inEditor([&] { pressInWindow(table(), Qt::Key_Return); }, [&](QDialog* panel) {
        name = widget<QLineEdit>("textWorldName")->text();
        panel->reject();
    });
    EXPECT_TRUE(visit.opened);
    EXPECT_EQ(name, "A");
}

TEST_F(WorkKeptTest, StartUpWithoutWorldsSelectsNothing)
{
    // No script is written here. With no worlds, nothing is selected and Return opens no editor.
    open();
    EXPECT_EQ(selected(), -1);
    EXPECT_FALSE(inEditor([&] { pressInWindow(table(), Qt::Key_Return); }, [](QDialog*) {}).opened);
}

// After Add the new row is selected and shown, so Return and Delete act on
// the world the user sees.
TEST_F(WorkKeptTest, AddSelectsAndShowsTheNewRow)
{
    std::string many;
    // Writes 200 worlds, W0 to W199, so that the table must scroll. The new world lands at index
    // 200, far below row 0.
    for (int i = 0; i < 200; ++i)
        many += "/addworld -T'tiny' W" + std::to_string(i) + " c p h 1\n";
    writeScript(many);
    open();
    selectRow(0);
    addWithKeys("Last");
    EXPECT_EQ(selected(), 200);
    EXPECT_TRUE(rowVisible(200));
    QString name;
    inEditor([&] { pressInWindow(table(), Qt::Key_Return); }, [&](QDialog* panel) {
        name = widget<QLineEdit>("textWorldName")->text();
        panel->reject();
    });
    EXPECT_EQ(name, "Last");
    // Delete acts on the selected row, which is the new world Last. That leaves 200 rows and W0
    // untouched.
    pressInWindow(table(), Qt::Key_Delete);
    EXPECT_EQ(rows(), 200);
    EXPECT_EQ(cell(0, 0), "W0") << "the first world, off screen, is still there";
}

struct SelectionCase {
    const char* name;
    int selectedBefore;
    // When false, the selected row is deleted instead.
    bool add; // else delete
    QStringList rowsAfter;
    // Expected selected row after the change, or -1 when none.
    int selectedAfter;
};

class SelectionTest : public WorkKeptTest, public ::testing::WithParamInterface<SelectionCase> {};

TEST_P(SelectionTest, FollowsTheChange)
{
    writeScript(kThree);
    open();
    selectRow(GetParam().selectedBefore);
    if (GetParam().add)
        addWithKeys("N");
    else
        pressInWindow(table(), Qt::Key_Delete);
    EXPECT_EQ(column(0), GetParam().rowsAfter);
    EXPECT_EQ(selected(), GetParam().selectedAfter);
}

// An added world always goes to the end and is selected at row 3. After a deletion the selection
// stays on the same index: deleting B at row 1 leaves C selected at row 1. When the last row goes,
// the selection moves up: deleting C at row 2 leaves B selected at row 1.
INSTANTIATE_TEST_SUITE_P(
    Rows, SelectionTest,
    ::testing::Values(SelectionCase{"addFromTop", 0, true, {"A", "B", "C", "N"}, 3},
                      SelectionCase{"addFromMiddle", 1, true, {"A", "B", "C", "N"}, 3},
                      SelectionCase{"addFromEnd", 2, true, {"A", "B", "C", "N"}, 3},
                      SelectionCase{"deleteTop", 0, false, {"B", "C"}, 0},
                      SelectionCase{"deleteMiddle", 1, false, {"A", "C"}, 1},
                      SelectionCase{"deleteEnd", 2, false, {"A", "B"}, 1}),
    [](const auto& info) { return info.param.name; });

TEST_F(WorkKeptTest, DeletingTheOnlyWorldLeavesNoSelection)
{
    // One world. After it is deleted there are no rows and nothing is selected.
    writeScript("/addworld -T'tiny' Only c p h 1\n");
    open();
    pressInWindow(table(), Qt::Key_Delete);
    EXPECT_EQ(rows(), 0);
    EXPECT_EQ(selected(), -1);
    pressInWindow(table(), Qt::Key_Delete); // nothing left to delete, nothing happens
    EXPECT_EQ(rows(), 0);
}

// ---------------------------------------------------------------- Undo

enum class Change { Visual, More, Redef, ISize, Matching, FolderTyped, FolderChosen, Add, Edit, Delete };

struct UndoCase {
    const char* name;
    Change change;
    // The tool tips of Undo and Redo must contain this text.
    const char* undoText; // what the tool tips name
};

class UndoEachChangeTest : public WorkKeptTest, public ::testing::WithParamInterface<UndoCase> {
protected:
    // Makes the change through the widgets, as a user would.
    void make(Change change)
    {
        switch (change) {
        case Change::Visual: pressInWindow(widget<QCheckBox>("checkUseVisual"), Qt::Key_Space); break;
        case Change::More: pressInWindow(widget<QCheckBox>("checkUseMore"), Qt::Key_Space); break;
        case Change::Redef: pressInWindow(widget<QCheckBox>("checkAllowRedef"), Qt::Key_Space); break;
        // Down moves the combo box to its next item, which takes the input size from 3 to 4, the
        // value named in the inputSize case.
        case Change::ISize: pressInWindow(widget<QComboBox>("popupISize"), Qt::Key_Down); break;
        case Change::Matching: pressInWindow(widget<QComboBox>("popupDefMatch"), Qt::Key_Down); break;
        case Change::FolderTyped: {
            QLineEdit* folder = widget<QLineEdit>("textScriptFolder");
            folder->setFocus();
            // end(false) moves the cursor to the end without selecting, so the typed /more is
            // added to the loaded /scripts.
            folder->end(false);
            QTest::keyClicks(folder, "/more");
            break;
        }
        case Change::FolderChosen: {
            const QString chosen = QString::fromStdString(home + "/chosen");
            // The folder must exist before it is chosen in the dialog. Mode 0700 keeps it to the
            // test user.
            ASSERT_EQ(::mkdir(chosen.toLocal8Bit().constData(), 0700), 0);
            click("buttonBrowseFolder");
            // The folder chooser is a child of the window. The path typed into its name field and
            // the Return that follows choose the folder.
            QFileDialog* chooser = window->findChild<QFileDialog*>();
            ASSERT_NE(chooser, nullptr);
            QLineEdit* name = chooser->findChild<QLineEdit*>("fileNameEdit");
            name->setText(chosen);
            QTest::keyClick(name, Qt::Key_Return);
            break;
        }
        case Change::Add: addWithKeys("N"); break;
        case Change::Edit:
            // Row 1 is world B, so the undo text names B.
            selectRow(1);
            inEditor([&] { pressInWindow(table(), Qt::Key_Return); }, [&](QDialog*) {
                widget<QLineEdit>("textHost")->setText("new.example.net");
                click("buttonWorldOK");
            });
            break;
        case Change::Delete:
            selectRow(1);
            pressInWindow(table(), Qt::Key_Delete);
            break;
        }
    }
};

// The script starts with /lcd /scripts, which gives the folder field a value to append to. Each
// change must leave Undo naming the change, and Ctrl+Z must restore the exact loaded snapshot.
// Ctrl+Shift+Z must then restore the changed snapshot.
TEST_P(UndoEachChangeTest, UndoAndRedoWithTheKeys)
{
    writeScript("/lcd /scripts\n" + kThree);
    open();
    const QString loaded = snapshot();
    // Loading a script records nothing to undo.
    EXPECT_FALSE(action("actionUndo")->isEnabled());
    make(GetParam().change);
    const QString changed = snapshot();
    ASSERT_NE(changed, loaded);
    EXPECT_TRUE(window->isWindowModified());
    EXPECT_TRUE(action("actionUndo")->toolTip().contains(GetParam().undoText))
        << action("actionUndo")->toolTip().toStdString();
    EXPECT_TRUE(action("actionUndo")->toolTip().contains("Ctrl+Z"));

    // Ctrl+Z in whichever control the change left the focus.
    press(window.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(snapshot(), loaded);
    EXPECT_FALSE(window->isWindowModified()) << "back to what was loaded";
    EXPECT_FALSE(action("actionUndo")->isEnabled());
    EXPECT_TRUE(action("actionRedo")->toolTip().contains(GetParam().undoText))
        << action("actionRedo")->toolTip().toStdString();

    // Ctrl+Shift+Z redoes the undone change, wherever the undo left the focus.
    press(window.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(snapshot(), changed);
    EXPECT_TRUE(window->isWindowModified());
}

// Each kind of change the window allows: three check boxes, two combo boxes, the folder typed or
// chosen, and add, edit and delete of a world.
INSTANTIATE_TEST_SUITE_P(
    Changes, UndoEachChangeTest,
    ::testing::Values(UndoCase{"visual", Change::Visual, "visual screen mode"},
                      UndoCase{"more", Change::More, "pausing at each screenful"},
                      UndoCase{"redef", Change::Redef, "redefining macros"},
                      UndoCase{"inputSize", Change::ISize, "input window size to 4"},
                      UndoCase{"matching", Change::Matching, "matching style to simple"},
                      UndoCase{"folderTyped", Change::FolderTyped, "script folder"},
                      UndoCase{"folderChosen", Change::FolderChosen, "script folder"},
                      UndoCase{"add", Change::Add, "add the world \u201cN\u201d"},
                      UndoCase{"edit", Change::Edit, "edit the world \u201cB\u201d"},
                      UndoCase{"delete", Change::Delete, "delete the world \u201cB\u201d"}),
    [](const auto& info) { return info.param.name; });

// A change that returns to the loaded value counts as no change. Two toggles cancel out, and so do
// x followed by Backspace.
TEST_F(WorkKeptTest, ChangesBackToTheLoadedValueLeaveNothingUnsaved)
{
    writeScript("/lcd /scripts\n" + kThree);
    open();
    QCheckBox* visual = widget<QCheckBox>("checkUseVisual");
    pressInWindow(visual, Qt::Key_Space);
    pressInWindow(visual, Qt::Key_Space);
    EXPECT_FALSE(window->isWindowModified());
    EXPECT_FALSE(action("actionUndo")->isEnabled()) << "nothing to undo";

    QLineEdit* folder = widget<QLineEdit>("textScriptFolder");
    folder->setFocus();
    folder->end(false);
    QTest::keyClicks(folder, "x");
    EXPECT_TRUE(window->isWindowModified());
    QTest::keyClick(folder, Qt::Key_Backspace);
    EXPECT_FALSE(window->isWindowModified());

    // The typing and the combo change are two undo steps. The first Ctrl+Z restores the input
    // size, and the second removes all of /a/b at once.
    QTest::keyClicks(folder, "/a/b");
    pressInWindow(widget<QComboBox>("popupISize"), Qt::Key_Down);
    press(window.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(widget<QComboBox>("popupISize")->currentText(), "3") << "the client's default, as read";
    press(window.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(folder->text(), "/scripts") << "the typing is one step";
    EXPECT_FALSE(window->isWindowModified());
}

// Three steps: delete B, add N, and turn on pausing. Three clicks on Undo return to the loaded
// state, and one Redo brings back only the deletion. Saving then removes exactly B's line from the
// file.
TEST_F(WorkKeptTest, UndoSeveralStepsThenSave)
{
    writeScript(kThree);
    open();
    selectRow(1);
    pressInWindow(table(), Qt::Key_Delete);
    addWithKeys("N");
    pressInWindow(widget<QCheckBox>("checkUseMore"), Qt::Key_Space);
    EXPECT_EQ(column(0), (QStringList{"A", "C", "N"}));

    // The buttons do what the keys do.
    QToolButton* undo = widget<QToolButton>("buttonUndo");
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(undo, Qt::LeftButton);
    EXPECT_EQ(column(0), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(selected(), 1) << "the world brought back is selected";
    // The restored B still has the file and the -p flag it was loaded with. These are values the
    // table does not show.
    EXPECT_EQ(window->worlds().at(1).value(WorldKey::UseFile), "b.tf") << "whole, with its flags and file";
    EXPECT_EQ(window->worlds().at(1).value(WorldKey::UseProxy), "-p");
    EXPECT_FALSE(window->isWindowModified());
    EXPECT_FALSE(undo->isEnabled());

    QTest::mouseClick(widget<QToolButton>("buttonRedo"), Qt::LeftButton);
    EXPECT_EQ(column(0), (QStringList{"A", "C"}));
    EXPECT_TRUE(window->isWindowModified());
    const std::string out = printedBy([&] { pressInWindow(table(), Qt::Key_S, Qt::ControlModifier); });
    EXPECT_FALSE(out.empty()) << status().toStdString();
    // Only the deletion was left: its lines go, nothing else changes.
    EXPECT_EQ(readFile(scriptPath()), "/addworld -T'tiny' A ca pa ha 1\n/addworld -T'tiny' C cc pc hc 3\n");
}

// Undo restores the whole record as loaded, not just the shown name. The selection moves back to
// the restored row even though row 0 was selected before the undo.
TEST_F(WorkKeptTest, UndoneEditKeepsTheWorldWhole)
{
    writeScript(kThree);
    open();
    selectRow(1);
    const wevel::WorldRecord before = window->worlds().at(1);
    inEditor([&] { pressInWindow(table(), Qt::Key_Return); }, [&](QDialog*) {
        fillEditor("", "B2", "x", "y", "y", "z", "9");
        click("buttonWorldOK");
    });
    EXPECT_EQ(cell(1, 0), "B2");
    selectRow(0);
    press(window.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(window->worlds().at(1), before);
    EXPECT_EQ(cell(1, 0), "B");
    EXPECT_EQ(selected(), 1);

    // OK without a change records nothing.
    inEditor([&] { pressInWindow(table(), Qt::Key_Return); }, [&](QDialog*) { click("buttonWorldOK"); });
    EXPECT_FALSE(window->isWindowModified());
    EXPECT_FALSE(action("actionUndo")->isEnabled());
}

// A world line in a short form lacks the keys it leaves out; OK without a
// change neither adds them nor counts as a change.
TEST_F(WorkKeptTest, OkWithoutChangeOnAShortWorldIsNoChange)
{
    // The line has only a name, a host and a port. The world's record must be unchanged after OK.
    writeScript("/addworld Short host.example 23\n");
    open();
    const wevel::WorldRecord before = window->worlds().at(0);
    inEditor([&] { pressInWindow(table(), Qt::Key_Return); }, [&](QDialog*) { click("buttonWorldOK"); });
    EXPECT_EQ(window->worlds().at(0), before);
    EXPECT_FALSE(window->isWindowModified());
}

// The undo and redo buttons have mnemonics of their own. A mnemonic
// presses its button after a short animation, hence the waits on the actions.
TEST_F(WorkKeptTest, AltUUndoesAndAltORedoes)
{
    writeScript(kThree);
    open();
    pressInWindow(widget<QCheckBox>("checkUseVisual"), Qt::Key_Space);
    // The spies watch the actions rather than the buttons because the mnemonic triggers them
    // later. Each wait allows up to 5000 ms.
    QSignalSpy undone(action("actionUndo"), &QAction::triggered);
    pressInWindow(table(), Qt::Key_U, Qt::AltModifier);
    ASSERT_TRUE(undone.wait(5000));
    // checkUseVisual loads as Checked in kThree, so the space made it Unchecked and Alt+U brings
    // back Checked.
    EXPECT_EQ(widget<QCheckBox>("checkUseVisual")->checkState(), Qt::Checked);
    QSignalSpy redone(action("actionRedo"), &QAction::triggered);
    pressInWindow(table(), Qt::Key_O, Qt::AltModifier);
    ASSERT_TRUE(redone.wait(5000));
    EXPECT_EQ(widget<QCheckBox>("checkUseVisual")->checkState(), Qt::Unchecked);
}

// In the editor, Ctrl+Z belongs to the field being typed in, not to the window.
TEST_F(WorkKeptTest, UndoKeysInTheEditorStayInTheField)
{
    // World A is selected on start-up, so the editor shows host ha. Ctrl+Z in the field removes
    // the typed x, and the window's own undo is not used.
    writeScript(kThree);
    open();
    pressInWindow(widget<QCheckBox>("checkUseVisual"), Qt::Key_Space);
    inEditor([&] { pressInWindow(table(), Qt::Key_Return); }, [&](QDialog* panel) {
        QLineEdit* host = widget<QLineEdit>("textHost");
        host->setFocus();
        host->end(false);
        QTest::keyClicks(host, "x");
        press(panel, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(host->text(), "ha");
        panel->reject();
    });
    // The check box toggled before the editor opened keeps its change, so the window's undo did
    // not run.
    EXPECT_EQ(widget<QCheckBox>("checkUseVisual")->checkState(), Qt::Unchecked) << "the window's change stays";
}

} // namespace
