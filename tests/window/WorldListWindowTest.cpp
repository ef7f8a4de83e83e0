/*
 * Drives the world list window through the fixture's helpers the way a player does, then checks
 * what the table shows, which row is selected, the window's modified flag and, often, the script
 * saved to disk and read back. Most tests write a script, call open(), act by keys, buttons, drops
 * or the world editor, and read the result back through names(), selected(), rows() and cell().
 * Parameterised suites take their cases from tables of plain structs. Where a case needs to reach
 * editor widgets, it goes through WorldListTest::get or the test's own this pointer.
 */
#include "WindowFixture.h"

#include "ScriptDocument.h"
#include "ScriptReader.h"
#include "WorldOptions.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QMimeData>
#include <QToolButton>

// The world list as players use it: order, duplicates, the filter, the
// world options in the editor and the warnings the client would give.

namespace {

using wevel::WorldKey;

const std::string kFour = "/addworld -T'tiny' Alpha ann pa alpha.example.org 4000\n"
                          "/addworld -xe -s10.0.0.1 -T'lp' Beta bob pb beta.example.net 5000 beta.tf\n"
                          "/addworld -T'tiny.mush' Gamma gil pc gamma.example.org 6000\n"
                          "/addworld Delta delta.example.com 23\n";

// Adds list-level helpers on top of the window fixture: reading names, driving the filter, saving,
// reading back the saved world lines, and simulating drops.
class WorldListTest : public WindowTest {
public:
    // For the cases of the tables below, which act from outside.
    template <class T>
    T* get(const char* name) const
    {
        // Public so that the lambdas in the case tables, which get only a WorldListTest*, can
        // reach editor widgets that widget<T> keeps protected.
        return widget<T>(name);
    }

protected:
    // Column 0 of the table's model, so under a filter it holds only the rows in sight, not the
    // whole list.
    QStringList names() const { return column(0); }
    QLineEdit* filter() const { return widget<QLineEdit>("textFilter"); }
    void typeFilter(const QString& text)
    {
        // The shortcut is pressed from the table, so it also checks that Ctrl+F moves the focus
        // from the list to the filter. EXPECT rather than ASSERT lets the typing go ahead even
        // when focus went elsewhere.
        pressInWindow(table(), Qt::Key_F, Qt::ControlModifier);
        EXPECT_EQ(QApplication::focusWidget(), filter()) << "Ctrl+F goes to the filter";
        QTest::keyClicks(filter(), text);
    }
    // The world lines of the saved script, in order.
    std::vector<std::string> savedWorldLines() const
    {
        std::vector<std::string> lines;
        const std::string saved = readFile(scriptPath());
        // Each "/addworld" match runs to the next newline. On a last line with no newline, end is
        // npos, substr takes the rest, and the next find from npos ends the loop.
        for (std::size_t at = 0; (at = saved.find("/addworld", at)) != std::string::npos;) {
            const std::size_t end = saved.find('\n', at);
            lines.push_back(saved.substr(at, end - at));
            at = end;
        }
        return lines;
    }
    void save()
    {
        // A save counts as done only when pressing Ctrl+S prints something; when it prints
        // nothing, the status text is reported as the reason.
        const std::string out = printedBy([&] { pressInWindow(table(), Qt::Key_S, Qt::ControlModifier); });
        ASSERT_FALSE(out.empty()) << status().toStdString();
    }
    // A row dragged in the table and dropped at `at`, as the table receives
    // it from the window system.
    void dropRow(int row, QPoint at)
    {
        // The row is selected first so the drag starts from a selected row, as it does with a
        // mouse.
        selectRow(row);
        // The mime data comes from the model itself, as a real drag would carry it. The unique_ptr
        // owns it because the events below only point at it.
        std::unique_ptr<QMimeData> mime(table()->model()->mimeData({table()->model()->index(row, 0)}));
        ASSERT_NE(mime, nullptr);
        QDragEnterEvent enter(at, Qt::MoveAction, mime.get(), Qt::LeftButton, {});
        // Enter, move and drop go straight to the viewport, which is where the view handles drag
        // events. If the enter is refused, the view ignores the move and drop, so the assertion
        // stops the case early.
        QApplication::sendEvent(table()->viewport(), &enter);
        ASSERT_TRUE(enter.isAccepted()) << "the table takes the row";
        QDragMoveEvent move(at, Qt::MoveAction, mime.get(), Qt::LeftButton, {});
        QApplication::sendEvent(table()->viewport(), &move);
        QDropEvent drop(at, Qt::MoveAction, mime.get(), Qt::LeftButton, {});
        QApplication::sendEvent(table()->viewport(), &drop);
    }
    // Column 0's cell rectangle in viewport coordinates, the same space the drop positions are
    // given in.
    QRect rowRect(int row) const { return table()->visualRect(table()->model()->index(row, 0)); }
};

// ---------------------------------------------------------------- Order

enum class Move { UpButton, DownButton, UpKey, DownKey, DropOnRow, DropAboveRow, DropBelowAll };

struct MoveCase {
    const char* name;
    Move how;
    // Used by the drop cases only; the button and key cases leave it at 0.
    int row;    // the row moved
    int target; // the row dropped on or above
    QStringList order;
    // The row index the selection should be on after the move, that is, wherever the moved world
    // ended up.
    int selectedAfter;
};

class MoveTest : public WorldListTest, public ::testing::WithParamInterface<MoveCase> {
protected:
    // Opens the four worlds, selects the case's row and moves it the case's way.
    void moveAsTheCaseSays(const MoveCase& c)
    {
        writeScript(kFour);
        open();
        selectRow(c.row);
        switch (c.how) {
        case Move::UpButton: click("buttonMoveUp"); break;
        case Move::DownButton: click("buttonMoveDown"); break;
        case Move::UpKey: pressInWindow(table(), Qt::Key_Up, Qt::ControlModifier); break;
        case Move::DownKey: pressInWindow(table(), Qt::Key_Down, Qt::ControlModifier); break;
        // The centre of a row is a drop onto it, and the moved world takes the target's index.
        // Delta dropped on row 0 becomes first; Alpha dropped on Gamma, at row 2, ends at row 2
        // after Gamma.
        case Move::DropOnRow: dropRow(c.row, rowRect(c.target).center()); break;
        // Five pixels in and one pixel below the row's top edge lands in the view's above-item
        // margin, so the world goes in before the target. Alpha dropped above Gamma ends at row 1.
        case Move::DropAboveRow: dropRow(c.row, rowRect(c.target).topLeft() + QPoint(5, 1)); break;
        // Twenty pixels under the last row, row 3 of the four, is empty viewport, so the world is
        // appended at the end.
        case Move::DropBelowAll: dropRow(c.row, QPoint(5, rowRect(3).bottom() + 20)); break;
        }
    }
};

TEST_P(MoveTest, MovesTheWorldAndSaveWritesTheOrder)
{
    const MoveCase& c = GetParam();
    moveAsTheCaseSays(c);
    EXPECT_EQ(names(), c.order);
    EXPECT_EQ(selected(), c.selectedAfter) << "the selection follows the world";
    EXPECT_TRUE(window->isWindowModified());
    // Beta is looked up where it now stands, so this passes only when its flag words travelled
    // with its name and were not left on the row it vacated.
    EXPECT_EQ(window->worlds().at(std::size_t(names().indexOf("Beta"))).value(WorldKey::UseProxy),
              "-xe -s10.0.0.1")
        << "a world moves whole";

    save();
    const auto lines = savedWorldLines();
    ASSERT_EQ(lines.size(), 4u);
    // The name is matched with a space on each side, so it must stand as its own word in the line.
    // Each saved line must name the world the case expects at that position.
    for (int i = 0; i < 4; ++i)
        EXPECT_NE(lines[std::size_t(i)].find(" " + c.order[i].toStdString() + " "), std::string::npos)
            << lines[std::size_t(i)];
}

TEST_P(MoveTest, UndoPutsTheWorldBack)
{
    const MoveCase& c = GetParam();
    moveAsTheCaseSays(c);
    // The undo action's tooltip names the last step, so this checks that the move was recorded as
    // one undoable change.
    EXPECT_TRUE(action("actionUndo")->toolTip().contains("move the world")) << action("actionUndo")->toolTip().toStdString();
    pressInWindow(table(), Qt::Key_Z, Qt::ControlModifier);
    // After undo, the order returns to the script's order, the selection returns to the row the
    // world started on, and the modified flag clears, meaning the undo stack is back at its clean
    // point.
    EXPECT_EQ(names(), (QStringList{"Alpha", "Beta", "Gamma", "Delta"}));
    EXPECT_EQ(selected(), c.row);
    EXPECT_FALSE(window->isWindowModified());
}

// The final lambda gives each instance its case's name, so failures read as, for example,
// Ways/MoveTest.dropOnALaterRow.
INSTANTIATE_TEST_SUITE_P(
    Ways, MoveTest,
    ::testing::Values(
        MoveCase{"upButton", Move::UpButton, 2, 0, {"Alpha", "Gamma", "Beta", "Delta"}, 1},
        MoveCase{"downButton", Move::DownButton, 0, 0, {"Beta", "Alpha", "Gamma", "Delta"}, 1},
        MoveCase{"upKey", Move::UpKey, 1, 0, {"Beta", "Alpha", "Gamma", "Delta"}, 0},
        MoveCase{"downKey", Move::DownKey, 2, 0, {"Alpha", "Beta", "Delta", "Gamma"}, 3},
        MoveCase{"dropOnFirstRow", Move::DropOnRow, 3, 0, {"Delta", "Alpha", "Beta", "Gamma"}, 0},
        MoveCase{"dropOnALaterRow", Move::DropOnRow, 0, 2, {"Beta", "Gamma", "Alpha", "Delta"}, 2},
        MoveCase{"dropAboveARow", Move::DropAboveRow, 0, 2, {"Beta", "Alpha", "Gamma", "Delta"}, 1},
        MoveCase{"dropBelowEveryRow", Move::DropBelowAll, 1, 0, {"Alpha", "Gamma", "Delta", "Beta"}, 3}),
    [](const auto& info) { return info.param.name; });

TEST_F(WorldListTest, NothingMovesPastTheEnds)
{
    writeScript(kFour);
    open();
    selectRow(0);
    // At the top row only Down is enabled, and at the bottom row only Up. The Ctrl+Up and
    // Ctrl+Down presses at those ends must leave the order and the modified flag untouched.
    EXPECT_FALSE(widget<QToolButton>("buttonMoveUp")->isEnabled());
    EXPECT_TRUE(widget<QToolButton>("buttonMoveDown")->isEnabled());
    pressInWindow(table(), Qt::Key_Up, Qt::ControlModifier);
    selectRow(3);
    EXPECT_TRUE(widget<QToolButton>("buttonMoveUp")->isEnabled());
    EXPECT_FALSE(widget<QToolButton>("buttonMoveDown")->isEnabled());
    pressInWindow(table(), Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(names(), (QStringList{"Alpha", "Beta", "Gamma", "Delta"}));
    EXPECT_FALSE(window->isWindowModified());
}

TEST_F(WorldListTest, TheFirstRowIsMarkedAsTheWorldConnectedToAtStart)
{
    writeScript(kFour);
    open();
    // Reads the tooltip the model gives for a row's first cell; the first row's tooltip says that
    // world is the one connected to at start.
    const auto tip = [&](int row) { return table()->model()->index(row, 0).data(Qt::ToolTipRole).toString(); };
    EXPECT_TRUE(tip(0).contains("connects to this world when it is started")) << tip(0).toStdString();
    EXPECT_FALSE(tip(1).contains("connects to this world when it is started"));
    EXPECT_TRUE(table()->model()->index(0, 0).data(Qt::FontRole).value<QFont>().bold());
    selectRow(2);
    // Two moves up bring Gamma from row 2 to row 0. The tooltip mark and the bold font must move
    // with first place, not stay with Alpha.
    click("buttonMoveUp");
    click("buttonMoveUp");
    EXPECT_EQ(names().first(), "Gamma");
    EXPECT_TRUE(tip(0).contains("connects to this world when it is started"));
    EXPECT_FALSE(tip(1).contains("connects to this world when it is started")) << "Alpha is no longer first";
    EXPECT_FALSE(table()->model()->index(1, 0).data(Qt::FontRole).value<QFont>().bold());
}

// ---------------------------------------------------------------- Duplicate

TEST_F(WorldListTest, DuplicateOpensACopyUnderANewNameAndAddsItAfterTheOriginal)
{
    writeScript(kFour);
    open();
    selectRow(1);
    QStringList shown;
    QString title;
    // Ctrl+D opens the editor on a copy of Beta. The visit records the title and every field in a
    // fixed order: name, character, password, confirm, host, port, local address, file, type, then
    // secure, direct and echo. It also changes the character before OK, to show the copy is edited
    // apart from the original.
    const auto visit = inEditor([&] { pressInWindow(table(), Qt::Key_D, Qt::ControlModifier); }, [&](QDialog* panel) {
        title = panel->windowTitle();
        for (const char* f : {"textWorldName", "textCharacter", "textPassword", "textConfPass", "textHost", "textPort",
                              "textLocalAddress", "textFile"})
            shown << widget<QLineEdit>(f)->text();
        shown << widget<QComboBox>("comboType")->currentText();
        for (const char* box : {"checkSecure", "checkDirect", "checkEcho"})
            shown << (widget<QCheckBox>(box)->isChecked() ? "on" : "off");
        EXPECT_EQ(panel->focusWidget(), widget<QLineEdit>("textWorldName")) << "ready to take a name";
        widget<QLineEdit>("textCharacter")->setText("bert");
        click("buttonWorldOK");
    });
    ASSERT_TRUE(visit.opened);
    EXPECT_FALSE(visit.leftOpen);
    EXPECT_EQ(title, "Duplicate World");
    EXPECT_EQ(shown, (QStringList{"Beta-2", "bob", "pb", "pb", "beta.example.net", "5000", "10.0.0.1", "beta.tf",
                                  "lp", "on", "off", "on"}));
    // The copy goes in right after the original, at index 2, and becomes the selection.
    EXPECT_EQ(names(), (QStringList{"Alpha", "Beta", "Beta-2", "Gamma", "Delta"}));
    EXPECT_EQ(selected(), 2);
    const wevel::WorldRecord& copy = window->worlds().at(2);
    EXPECT_EQ(copy.value(WorldKey::Character), "bert");
    EXPECT_EQ(copy.value(WorldKey::UseProxy), "-xe -s10.0.0.1") << "the flag words as written";
    EXPECT_EQ(copy.value(WorldKey::UseFile), "beta.tf");
    EXPECT_EQ(window->worlds().at(1).value(WorldKey::Character), "bob") << "the original is untouched";

    EXPECT_TRUE(action("actionUndo")->toolTip().contains("duplicate")) << action("actionUndo")->toolTip().toStdString();
    pressInWindow(table(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(names(), (QStringList{"Alpha", "Beta", "Gamma", "Delta"}));
}

TEST_F(WorldListTest, DuplicateProposesANameNoWorldHas)
{
    // Home-2 and home-3 differ in case, and Dash- ends in a dash with no digits, to test how a
    // free name is found.
    writeScript("/addworld Home h 1\n/addworld Home-2 h 1\n/addworld home-3 h 1\n/addworld Alt-7 h 1\n"
                "/addworld -T'tiny' Dash- h 1\n");
    open();
    const auto proposed = [&](int row) {
        selectRow(row);
        QString name;
        inEditor([&] { click("buttonDuplicateWorld"); }, [&](QDialog* panel) {
            name = widget<QLineEdit>("textWorldName")->text();
            // Rejecting closes the editor without adding, so each call leaves the list at five
            // worlds.
            panel->reject();
        });
        return name;
    };
    // Home-2 and home-3 are both taken, letter case aside, so Home gets Home-4. Home-2 gets Home-4
    // too, because its own number is stripped back to the base Home. Alt-7 gets Alt-8, counting on
    // past the number already there. Dash- has no number after its dash, so -2 is added to the
    // whole name.
    EXPECT_EQ(proposed(0), "Home-4");
    EXPECT_EQ(proposed(1), "Home-4");
    EXPECT_EQ(proposed(3), "Alt-8");
    EXPECT_EQ(proposed(4), "Dash--2");
    EXPECT_EQ(rows(), 5) << "cancelled duplicates add nothing";
}

// ---------------------------------------------------------------- Filter

struct FilterCase {
    const char* name;
    const char* text;
    QStringList shown;
};

class FilterTest : public WorldListTest, public ::testing::WithParamInterface<FilterCase> {};

// The filter matches without regard to letter case, on name, host, type and character, but not on
// password or file. Escape clears it and restores all four rows without ending the window.
TEST_P(FilterTest, ShowsTheWorldsThatHoldTheText)
{
    writeScript(kFour);
    open();
    typeFilter(GetParam().text);
    EXPECT_EQ(names(), GetParam().shown);
    // Filtering moves the selection to the first row in sight, or to -1 when nothing matches.
    EXPECT_EQ(selected(), GetParam().shown.isEmpty() ? -1 : 0) << "a world in sight is selected";
    EXPECT_FALSE(window->isWindowModified()) << "filtering changes nothing";
    QTest::keyClick(filter(), Qt::Key_Escape);
    EXPECT_EQ(filter()->text(), "");
    EXPECT_EQ(rows(), 4);
    EXPECT_EQ(terminated->count(), 0) << "Escape in the filter only clears it";
}

TEST_F(WorldListTest, EscapeInTheFilterGivesCtrlZBackToTheWindow)
{
    writeScript(kFour);
    open();
    // Ctrl+Up from row 1 gives the window one undoable move before any filtering is done.
    selectRow(1);
    pressInWindow(table(), Qt::Key_Up, Qt::ControlModifier);
    ASSERT_EQ(names(), (QStringList{"Beta", "Alpha", "Gamma", "Delta"}));
    typeFilter("alpha");
    QTest::keyClick(filter(), Qt::Key_Escape);
    EXPECT_EQ(QApplication::focusWidget(), table()) << "the keys go back to the worlds";
    // Ctrl+Z is sent to whatever has focus, which Escape returned to the table. So it reaches the
    // window's undo and not the line edit's own undo of the filter text.
    pressInWindow(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(filter()->text(), "") << "the typing in the filter is not what Ctrl+Z undoes";
    EXPECT_EQ(names(), (QStringList{"Alpha", "Beta", "Gamma", "Delta"})) << "the move is undone";
}

INSTANTIATE_TEST_SUITE_P(
    Texts, FilterTest,
    ::testing::Values(FilterCase{"name", "gAmMa", {"Gamma"}}, FilterCase{"host", "EXAMPLE.ORG", {"Alpha", "Gamma"}},
                      FilterCase{"type", "mush", {"Gamma"}}, FilterCase{"character", "BOB", {"Beta"}},
                      FilterCase{"oneLetter", "h", {"Alpha", "Gamma"}},
                      FilterCase{"notThePassword", "pc", {}}, FilterCase{"notTheFile", "tf", {}},
                      FilterCase{"nothing", "zzz", {}}),
    [](const auto& info) { return info.param.name; });

// Every action on a filtered row acts on the world the user sees selected.
TEST_F(WorldListTest, EditDeleteAndDuplicateActOnTheFilteredRow)
{
    writeScript(kFour);
    open();
    typeFilter("h");
    ASSERT_EQ(names(), (QStringList{"Alpha", "Gamma"}));
    selectRow(1); // Gamma, the world list's third

    QString edited;
    inEditor([&] { pressInWindow(table(), Qt::Key_Return); }, [&](QDialog*) {
        edited = widget<QLineEdit>("textWorldName")->text();
        widget<QLineEdit>("textPort")->setText("2323");
        click("buttonWorldOK");
    });
    EXPECT_EQ(edited, "Gamma");
    // The port change lands on index 2, Gamma's index in the whole list, and not on index 1,
    // Beta's.
    EXPECT_EQ(window->worlds().at(2).value(WorldKey::Port), "2323");
    EXPECT_EQ(window->worlds().at(1).value(WorldKey::Port), "5000") << "not the second of the whole list";
    EXPECT_EQ(selected(), 1);

    // The copy of Gamma keeps its type tiny.mush, whose h keeps it in sight. It goes in after
    // Gamma at index 3 of the whole list.
    inEditor([&] { pressInWindow(table(), Qt::Key_D, Qt::ControlModifier); },
             [&](QDialog*) { click("buttonWorldOK"); });
    EXPECT_EQ(names(), (QStringList{"Alpha", "Gamma", "Gamma-2"})) << "the copy matches the filter too";
    EXPECT_EQ(window->worlds().at(3).value(WorldKey::World), "Gamma-2");
    EXPECT_EQ(selected(), 2);

    selectRow(0);
    // Deleting filtered row 0 removes Alpha from the whole list; Beta and Delta, hidden by the
    // filter, stay.
    pressInWindow(table(), Qt::Key_Delete);
    EXPECT_EQ(names(), (QStringList{"Gamma", "Gamma-2"}));
    QStringList all;
    for (const auto& w : window->worlds())
        all << QString::fromStdString(std::string(w.value(WorldKey::World)));
    EXPECT_EQ(all, (QStringList{"Beta", "Gamma", "Gamma-2", "Delta"}));
    EXPECT_EQ(selected(), 0);
    EXPECT_EQ(filter()->text(), "h") << "the filter stayed on throughout";
}

TEST_F(WorldListTest, MovingIsOffWhileFiltered)
{
    writeScript(kFour);
    open();
    typeFilter("a");
    selectRow(1);
    // While filtered, both move buttons are off, Ctrl+Up does nothing, and rows lose their drag
    // flag. Each of these routes could otherwise reorder worlds the user cannot see.
    EXPECT_FALSE(widget<QToolButton>("buttonMoveUp")->isEnabled());
    EXPECT_FALSE(widget<QToolButton>("buttonMoveDown")->isEnabled());
    pressInWindow(table(), Qt::Key_Up, Qt::ControlModifier);
    EXPECT_FALSE(table()->model()->flags(table()->model()->index(1, 0)) & Qt::ItemIsDragEnabled);
    // Clearing the filter shows the order unchanged and the window unmodified, and turns the move
    // buttons back on for a selected row.
    QTest::keyClick(filter(), Qt::Key_Escape);
    EXPECT_EQ(names(), (QStringList{"Alpha", "Beta", "Gamma", "Delta"}));
    EXPECT_FALSE(window->isWindowModified());
    selectRow(1);
    EXPECT_TRUE(widget<QToolButton>("buttonMoveUp")->isEnabled()) << "on again";
}

// A change to a world the filter would hide turns the filter off, so the
// user sees the world the change touched.
TEST_F(WorldListTest, AWorldTheFilterHidesIsShownAfterAChange)
{
    writeScript(kFour);
    open();
    typeFilter("gamma");
    // Omega does not contain "gamma", so keeping the filter would hide the world just added; the
    // filter is cleared, the new world becomes the selection at row 4, and it is scrolled into
    // view.
    inEditor([&] { click("buttonAddWorld"); }, [&](QDialog*) {
        fillEditor("tiny", "Omega", "c", "p", "p", "omega.example", "1");
        click("buttonWorldOK");
    });
    EXPECT_EQ(filter()->text(), "");
    EXPECT_EQ(rows(), 5);
    EXPECT_EQ(selected(), 4);
    EXPECT_TRUE(rowVisible(4));

    typeFilter("gamma");
    // Undoing the add removes the hidden Omega and keeps the filter, so only Gamma is in sight.
    // The second Ctrl+Z finds nothing more to undo, since filtering is not an undoable step, and
    // the count stays at 1.
    pressInWindow(table(), Qt::Key_Z, Qt::ControlModifier); // the add, undone
    EXPECT_EQ(rows(), 1) << "nothing to show that the filter hides";
    pressInWindow(table(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(rows(), 1);
}

TEST_F(WorldListTest, EscapeInAnEmptyFilterIsCancel)
{
    writeScript(kFour);
    open();
    typeFilter("x");
    // The first Escape only clears the text. The second, on an empty filter, counts as cancel and
    // raises terminated to 1.
    QTest::keyClick(filter(), Qt::Key_Escape);
    EXPECT_EQ(terminated->count(), 0);
    QTest::keyClick(filter(), Qt::Key_Escape);
    EXPECT_EQ(terminated->count(), 1);
}

// ---------------------------------------------------------------- Options

struct OptionCase {
    const char* name;
    // Run while the editor is open, after the required fields are filled.
    std::function<void()> set; // in the editor
    // The UseProxy value expected in the saved script, and the flag string readWorldOptions is
    // given to know what the editor should show.
    const char* flags;         // as saved
    const char* file;
    const char* shown;         // in the table's Options column
};

class OptionTest : public WorldListTest, public ::testing::WithParamInterface<const char*> {
protected:
    // A case needs the test's this pointer to reach editor widgets, so the suite's parameter is
    // only a name and the case is built here. Any name not matched falls through to "all".
    static OptionCase optionCase(const std::string& name, WorldListTest* t)
    {
        // Both helpers return closures instead of acting, so the setting is deferred until c.set()
        // runs inside the editor.
        const auto check = [t](const char* box) { return [t, box] { t->get<QCheckBox>(box)->setChecked(true); }; };
        const auto type = [t](const char* field, QString text) {
            return [t, field, text] { t->get<QLineEdit>(field)->setText(text); };
        };
        if (name == "secure")
            return {"secure", check("checkSecure"), "-x", "", "secure"};
        if (name == "direct")
            return {"direct", check("checkDirect"), "-p", "", "direct"};
        if (name == "echo")
            return {"echo", check("checkEcho"), "-e", "", "echo"};
        if (name == "localAddress")
            return {"localAddress", type("textLocalAddress", "192.0.2.7"), "-s192.0.2.7", "", "from 192.0.2.7"};
        if (name == "file")
            return {"file", type("textFile", "omega.tf"), "", "omega.tf", ""};
        // With every option on, new flags are written as separate words in the order direct,
        // secure, echo, then address. The Options column lists them as secure, direct, echo, then
        // the address.
        return {"all", [=] {
                    check("checkSecure")();
                    check("checkDirect")();
                    check("checkEcho")();
                    type("textLocalAddress", "192.0.2.7")();
                    type("textFile", "omega.tf")();
                }, "-p -x -e -s192.0.2.7", "omega.tf", "secure, direct, echo, from 192.0.2.7"};
    }
};

TEST_P(OptionTest, GoesThroughTheEditorSaveAndTheReader)
{
    const OptionCase c = optionCase(GetParam(), this);
    writeScript("/addworld -T'tiny' Alpha ann pa alpha.example.org 4000\n");
    open();
    const auto visit = inEditor([&] { click("buttonAddWorld"); }, [&](QDialog*) {
        fillEditor("tiny", "Omega", "me", "pw", "pw", "omega.example.org", "4443");
        c.set();
        click("buttonWorldOK");
    });
    ASSERT_FALSE(visit.leftOpen) << widget<QLabel>("labelWorldError")->text().toStdString();
    // Omega was added after the script's one world, so it sits at row 1. Column 5 holds the
    // options in words and column 6 holds the file.
    EXPECT_EQ(cell(1, 5), c.shown) << "the Options column, in words";
    EXPECT_EQ(cell(1, 6), c.file) << "the File column";
    const bool secure = std::string(c.flags).find("-x") != std::string::npos;
    // A row carries a decoration, the secure mark, exactly when its flags include -x.
    EXPECT_EQ(!table()->model()->index(1, 0).data(Qt::DecorationRole).isNull(), secure) << "the secure mark";

    // Back into the editor: it shows what was set.
    selectRow(1);
    inEditor([&] { click("buttonEditWorld"); }, [&](QDialog* panel) {
        // Built in the order WorldOptions takes here: direct, secure, echo, local address. It is
        // compared against what the reader makes of the same flags, so editor and reader must
        // agree.
        const wevel::WorldOptions shown{widget<QCheckBox>("checkDirect")->isChecked(),
                                        widget<QCheckBox>("checkSecure")->isChecked(),
                                        widget<QCheckBox>("checkEcho")->isChecked(),
                                        widget<QLineEdit>("textLocalAddress")->text().toStdString()};
        EXPECT_EQ(shown, wevel::readWorldOptions(c.flags));
        EXPECT_EQ(widget<QLineEdit>("textFile")->text(), c.file);
        panel->reject();
    });

    save();
    // Reading the saved file back with the script reader proves that what the editor wrote
    // survives a round trip through the text format.
    const wevel::ScriptRead back = wevel::readScriptText(readFile(scriptPath()));
    ASSERT_EQ(back.worlds.size(), 2u);
    const wevel::WorldRecord& omega = back.worlds[1];
    EXPECT_EQ(omega.value(WorldKey::World), "Omega");
    EXPECT_EQ(omega.value(WorldKey::Host), "omega.example.org");
    EXPECT_EQ(omega.value(WorldKey::Port), "4443");
    EXPECT_EQ(omega.value(WorldKey::Pass), "pw");
    EXPECT_EQ(omega.value(WorldKey::UseProxy), c.flags);
    EXPECT_EQ(omega.value(WorldKey::UseFile), c.file);
}

INSTANTIATE_TEST_SUITE_P(Options, OptionTest,
                         ::testing::Values("secure", "direct", "echo", "localAddress", "file", "all"));

struct FlagsCase {
    const char* name;
    std::function<void(WorldListTest*)> change;
    const char* line; // the saved line of Beta
};

class KeptFlagsTest : public WorldListTest, public ::testing::WithParamInterface<FlagsCase> {};

TEST_P(KeptFlagsTest, FlagWordsStayAsWrittenUnlessAnOptionChanged)
{
    // Beta's line in kFour has combined flags "-xe", a local address, a quoted type and a file,
    // which lets each case show what is kept and what is rewritten.
    writeScript(kFour);
    open();
    selectRow(1);
    inEditor([&] { click("buttonEditWorld"); }, [&](QDialog*) {
        GetParam().change(this);
        click("buttonWorldOK");
    });
    save();
    const auto lines = savedWorldLines();
    ASSERT_EQ(lines.size(), 4u);
    // Compared with the whole saved line, so quoting, flag spelling and word order all count.
    EXPECT_EQ(lines[1], GetParam().line);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, KeptFlagsTest,
    ::testing::Values(
        FlagsCase{"hostOnly", [](WorldListTest* t) { t->get<QLineEdit>("textHost")->setText("new.example.net"); },
                  "/addworld -xe -s10.0.0.1 -Tlp Beta bob pb new.example.net 5000 beta.tf"},
        FlagsCase{"optionOffAndOnAgain",
                  [](WorldListTest* t) {
                      t->get<QCheckBox>("checkEcho")->setChecked(false);
                      t->get<QCheckBox>("checkEcho")->setChecked(true);
                  },
                  "/addworld -xe -s10.0.0.1 -T'lp' Beta bob pb beta.example.net 5000 beta.tf"},
        FlagsCase{"echoOff", [](WorldListTest* t) { t->get<QCheckBox>("checkEcho")->setChecked(false); },
                  "/addworld -x -s10.0.0.1 -Tlp Beta bob pb beta.example.net 5000 beta.tf"},
        FlagsCase{"directOn", [](WorldListTest* t) { t->get<QCheckBox>("checkDirect")->setChecked(true); },
                  "/addworld -p -x -e -s10.0.0.1 -Tlp Beta bob pb beta.example.net 5000 beta.tf"},
        FlagsCase{"addressCleared", [](WorldListTest* t) { t->get<QLineEdit>("textLocalAddress")->clear(); },
                  "/addworld -x -e -Tlp Beta bob pb beta.example.net 5000 beta.tf"},
        FlagsCase{"everythingOff",
                  [](WorldListTest* t) {
                      t->get<QCheckBox>("checkSecure")->setChecked(false);
                      t->get<QCheckBox>("checkEcho")->setChecked(false);
                      t->get<QLineEdit>("textLocalAddress")->clear();
                      t->get<QLineEdit>("textFile")->clear();
                  },
                  "/addworld -Tlp Beta bob pb beta.example.net 5000"}),
    [](const auto& info) { return info.param.name; });

TEST_F(WorldListTest, BrowseForTheFileStartsInTheScriptFolder)
{
    const std::string folder = home + "/scripts";
    // mkdir returns 0 only when the folder did not exist, so each run needs a fresh home.
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    ASSERT_EQ(::mkdir((folder + "/worlds").c_str(), 0700), 0);
    // The /lcd line makes the folder the script's working folder; the file chooser starts there,
    // and chosen files are named relative to it.
    writeScript("/lcd " + folder + "\n" + kFour);
    { std::FILE* f = std::fopen((folder + "/worlds/alpha.tf").c_str(), "w"); ASSERT_NE(f, nullptr); std::fclose(f); }
    open();
    selectRow(0);
    QString startedIn;
    inEditor([&] { click("buttonEditWorld"); }, [&](QDialog*) {
        click("buttonBrowseFile");
        auto* chooser = window->findChild<QFileDialog*>();
        ASSERT_NE(chooser, nullptr);
        startedIn = chooser->directory().absolutePath();
        // The widget-based QFileDialog names its file name line edit "fileNameEdit"; typing a full
        // path there and pressing Return accepts the dialog.
        QLineEdit* name = chooser->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(name, nullptr);
        name->setText(QString::fromStdString(folder + "/worlds/alpha.tf"));
        QTest::keyClick(name, Qt::Key_Return);
        // The full path chosen is written into the field as "worlds/alpha.tf", relative to the
        // script folder.
        EXPECT_EQ(widget<QLineEdit>("textFile")->text(), "worlds/alpha.tf") << "named from the script folder";
        click("buttonWorldOK");
    });
    EXPECT_EQ(startedIn, QString::fromStdString(folder));
    EXPECT_EQ(window->worlds().at(0).value(WorldKey::UseFile), "worlds/alpha.tf");
}

struct RefusedOptionCase {
    const char* name;
    const char* field;
    const char* value;
    const char* message;
};

class RefusedOptionTest : public WorldListTest, public ::testing::WithParamInterface<RefusedOptionCase> {};

TEST_P(RefusedOptionTest, OkRefusesWhatWouldNotReadBack)
{
    writeScript(kFour);
    open();
    selectRow(1);
    QString error;
    const auto visit = inEditor([&] { click("buttonEditWorld"); }, [&](QDialog*) {
        // Each case puts one bad value in one field and then presses OK. The error label is read
        // after the press, since OK is what runs the check.
        widget<QLineEdit>(GetParam().field)->setText(GetParam().value);
        click("buttonWorldOK");
        error = widget<QLabel>("labelWorldError")->text();
    });
    // A refused OK leaves the editor open, Beta's flags unchanged and the window unmodified.
    EXPECT_TRUE(visit.leftOpen);
    EXPECT_TRUE(error.contains(GetParam().message)) << error.toStdString();
    EXPECT_EQ(window->worlds().at(1).value(WorldKey::UseProxy), "-xe -s10.0.0.1");
    EXPECT_FALSE(window->isWindowModified());
}

INSTANTIATE_TEST_SUITE_P(
    Fields, RefusedOptionTest,
    ::testing::Values(RefusedOptionCase{"blankInAddress", "textLocalAddress", "10.0.0.1 x", "The local address cannot contain spaces"},
                      RefusedOptionCase{"lineBreakInAddress", "textLocalAddress", "a\n/quit", "The local address cannot contain a line break"},
                      RefusedOptionCase{"blankInFile", "textFile", "my file.tf", "The file to load cannot contain spaces"},
                      RefusedOptionCase{"tabInFile", "textFile", "my\tfile.tf", "The file to load cannot contain spaces"}),
    [](const auto& info) { return info.param.name; });

// ---------------------------------------------------------------- Warnings

struct WarningCase {
    const char* name;
    const char* world;
    const char* host;
    const char* port;
    // Read from the warning label when the world is accepted, and from the error label when it is
    // refused.
    const char* said;  // what the warning (or, when refused, the error) says; "" for nothing
    bool accepted;     // as the client accepts the line
    // When set, OK must ask exactly one question, and proceeding replaces the world of that name,
    // so the row count stays at four.
    bool replaces = false; // another world has the name: OK asks, and the world replaces it
};

class WarningTest : public WorldListTest, public ::testing::WithParamInterface<WarningCase> {};

TEST_P(WarningTest, WarnsAsTheClientWouldAndRefusesOnlyWhatItRefuses)
{
    const WarningCase& c = GetParam();
    writeScript(kFour);
    open();
    QString warning;
    QString error;
    QStringList asked;
    const auto visit = inEditor([&] { click("buttonAddWorld"); }, [&](QDialog* panel) {
        // Character and passwords stay empty; only the name, host and port vary from case to case.
        fillEditor("tiny", c.world, "", "", "", c.host, c.port);
        // Leaving the fields lets the editor run its field checks before the warning label is
        // read.
        leaveFields(panel);
        QLabel* label = widget<QLabel>("labelWorldWarning");
        // A hidden label may still hold text from an earlier check, so only a label visible in the
        // editor counts as a warning.
        warning = label->isVisibleTo(label->window()) ? label->text() : QString();
        // Every message box OK raises is answered with proceed, and answering returns the boxes
        // that were shown, so a replace asks once and other cases ask nothing.
        asked = answering({[](QMessageBox* box) { proceed(box); }}, [&] { click("buttonWorldOK"); });
        error = widget<QLabel>("labelWorldError")->isVisibleTo(label->window()) ? widget<QLabel>("labelWorldError")->text()
                                                                                : QString();
    });
    const QString& said = c.accepted ? warning : error;
    if (*c.said)
        EXPECT_TRUE(said.contains(c.said)) << said.toStdString();
    else
        EXPECT_EQ(warning, "");
    EXPECT_EQ(visit.leftOpen, !c.accepted) << error.toStdString();
    EXPECT_EQ(asked.size(), c.replaces ? 1 : 0);
    // Only an accepted world that replaces nothing adds a fifth row.
    EXPECT_EQ(rows(), c.accepted && !c.replaces ? 5 : 4);
}

INSTANTIATE_TEST_SUITE_P(
    Worlds, WarningTest,
    ::testing::Values(
        WarningCase{"plain", "Omega", "omega.example", "23", "", true},
        WarningCase{"nameTaken", "Gamma", "omega.example", "23", "keeps only one of the two worlds", true, true},
        WarningCase{"otherCase", "gamma", "omega.example", "23", "does not tell capital from small letters", true, true},
        WarningCase{"defaultWorld", "default", "", "", "lends its character, password, type and file", true},
        WarningCase{"defaultWithHost", "default", "omega.example", "23", "has no host or port", false},
        WarningCase{"hostWithoutPort", "Omega", "omega.example", "", "A host needs a port", false},
        WarningCase{"portWithoutHost", "Omega", "", "23", "A port needs a host", false},
        WarningCase{"nameBeginsWithParenthesis", "(Omega)", "omega.example", "23", "cannot begin with \"(\"", false}),
    [](const auto& info) { return info.param.name; });

TEST_F(WorldListTest, EditingAWorldDoesNotWarnAboutItsOwnName)
{
    writeScript(kFour);
    open();
    selectRow(2);
    // It starts as "unread" so that a visit that never ran fails the check rather than passing on
    // an empty string.
    QString warning = "unread";
    inEditor([&] { click("buttonEditWorld"); }, [&](QDialog* panel) {
        // Read as soon as the editor opens on Gamma: its own name must not count as taken.
        warning = widget<QLabel>("labelWorldWarning")->text();
        panel->reject();
    });
    EXPECT_EQ(warning, "");
}

// ---------------------------------------------------------------- Password

TEST_F(WorldListTest, ThePasswordIsShownOnlyWhileAskedFor)
{
    writeScript(kFour);
    open();
    selectRow(0);
    QLineEdit* password = nullptr;
    QLineEdit* confirm = nullptr;
    inEditor([&] { click("buttonEditWorld"); }, [&](QDialog* panel) {
        // Offscreen there is no window manager to hand the keys to the editor.
        QApplication::setActiveWindow(panel);
        password = widget<QLineEdit>("textPassword");
        confirm = widget<QLineEdit>("textConfPass");
        EXPECT_EQ(password->echoMode(), QLineEdit::Password);
        QAction* eye = action("actionShowPassword");
        // The eye is an action on the password field itself, and it has a tooltip.
        EXPECT_TRUE(password->actions().contains(eye)) << "an eye on the field";
        EXPECT_FALSE(eye->toolTip().isEmpty());
        // Ctrl+H in the password field shows both the password and the confirmation; each trigger
        // of the eye flips both back.
        pressInWindow(password, Qt::Key_H, Qt::ControlModifier);
        EXPECT_EQ(password->echoMode(), QLineEdit::Normal);
        EXPECT_EQ(confirm->echoMode(), QLineEdit::Normal);
        eye->trigger(); // the eye clicked
        EXPECT_EQ(password->echoMode(), QLineEdit::Password);
        EXPECT_EQ(confirm->echoMode(), QLineEdit::Password);
        eye->trigger();
        EXPECT_EQ(password->echoMode(), QLineEdit::Normal);
        panel->reject(); // left shown
    });
    inEditor([&] { click("buttonEditWorld"); }, [&](QDialog* panel) {
        // The pointers kept from the first visit are read here, so this relies on the same editor
        // widgets being reused. Opening again must hide the password that was left shown.
        EXPECT_EQ(password->echoMode(), QLineEdit::Password) << "hidden again when the editor opens";
        EXPECT_EQ(confirm->echoMode(), QLineEdit::Password);
        panel->reject();
    });
}

} // namespace
