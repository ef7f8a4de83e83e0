// The window as a player meets it: the wheel, undo from any field, messages
// that go with their problem, warnings that never refuse, buttons that are
// on only when they act, the room the worlds get, focus that shows.

#include "WindowFixture.h"

#include "ByteLineEdit.h"

#include <QAbstractItemView>
#include <QFileDialog>
#include <QHeaderView>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStandardItemModel>
#include <QToolButton>
#include <QWheelEvent>
#include <cmath>

namespace {

using wevel::WorldKey;

// Three worlds and a folder line. Row 0 has a type, a character and a password, row 1 the -x and
// -e flags, and row 2 -p, a source address and a file. Later tests rely on this order, on "Secure"
// being row 1 and on ~ existing as a folder.
const std::string kThree = "/lcd ~\n"
                           "/addworld -T'tiny' Elsewhere bob pw elsewhere.example.org 4201\n"
                           "/addworld -x -e Secure sec.example.org 6666\n"
                           "/addworld -p -s10.0.0.5 Direct direct.example.org 23 direct.tf\n";

using PlayerTest = WindowTest;

// A wheel turn over `w`, as the window system sends it to the widget under the pointer.
bool wheel(QWidget* w, int steps)
{
    // The widget's centre, in local coordinates and mapped to global ones, since a wheel event
    // carries both.
    const QPointF at = QPointF(w->rect().center());
    // angleDelta is -120 per step. One notch is 120, and a negative y scrolls down, so steps = 2
    // sends -240.
    QWheelEvent event(at, w->mapToGlobal(at), QPoint(), QPoint(0, -120 * steps), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &event);
    // Reports whether the widget took the event.
    return event.isAccepted();
}

// ---------------------------------------------------------------- The wheel

TEST_F(PlayerTest, WheelOverAnUnfocusedPopupChangesNothing)
{
    writeScript(kThree);
    open();
    for (const std::string& popupName : settingPopups()) {
        const char* name = popupName.c_str();
        auto* popup = widget<QComboBox>(name);
        // Focus goes to the table first, so the pop-up is unfocused when the wheel turns over it.
        table()->setFocus();
        const int before = popup->currentIndex();
        wheel(popup, 2);
        EXPECT_EQ(popup->currentIndex(), before) << name;
        EXPECT_FALSE(window->isWindowModified()) << name;
        EXPECT_EQ(popup->focusPolicy(), Qt::StrongFocus) << name << ": the wheel gives it no focus";
        // Once the user has put the focus on it, the wheel is the pop-up's.
        popup->setFocus();
        // Once the pop-up has the focus, a single step must move its index.
        wheel(popup, 1);
        EXPECT_NE(popup->currentIndex(), before) << name;
        // Ctrl+Z undoes the wheel's change, so the next pop-up's isWindowModified check starts
        // from an unchanged window.
        QTest::keyClick(popup, Qt::Key_Z, Qt::ControlModifier);
    }
}

// ---------------------------------------------------------------- Undo from any field

TEST_F(PlayerTest, CtrlZInAnyFieldUndoesTheWindowsLastChange)
{
    // Each field gets a fresh window, and in each the deletion of row 0 (Elsewhere) is the
    // window's change to undo.
    for (const char* field : {"textFilter", "textScriptFolder"}) {
        SCOPED_TRACE(field);
        writeScript(kThree);
        open();
        selectRow(0);
        click("buttonDeleteWorld");
        ASSERT_EQ(rows(), 2);
        auto* edit = widget<QLineEdit>(field);
        edit->setFocus();
        QTest::keyClicks(edit, "x");
        // In the filter one Ctrl+Z undoes the deletion, so typing there is not on the window's
        // undo stack. In the folder field the typed x takes the first Ctrl+Z, so a second one is
        // needed.
        QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
        if (std::string(field) == "textScriptFolder")
            QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier); // the typing was a change of its own
        EXPECT_EQ(window->worlds().size(), 3u) << "the deletion is undone";
        EXPECT_EQ(window->worlds().front().value(WorldKey::World), "Elsewhere");
        // Ctrl+Shift+Z redoes the deletion from the same field.
        QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(window->worlds().size(), 2u) << "and redone";
        // Destroys the window so the next field starts from a fresh open().
        window.reset();
    }
}

// ---------------------------------------------------------------- Messages go with their problem

TEST_F(PlayerTest, TheFoldersBackslashMessageGoesWhenTheBackslashDoes)
{
    writeScript(kThree);
    open();
    auto* folder = widget<ByteLineEdit>("textScriptFolder");
    // A trailing backslash makes Save refuse: the status names the backslash, and no termination
    // is emitted.
    folder->setText("~/worlds\\");
    click("buttonSave");
    ASSERT_TRUE(status().contains("backslash")) << status().toStdString();
    ASSERT_EQ(terminated->count(), 0);
    folder->setFocus();
    // Backspace removes the trailing backslash while the field keeps the focus.
    QTest::keyClick(folder, Qt::Key_Backspace);
    EXPECT_EQ(status(), "") << "gone as the backslash is";
    EXPECT_EQ(window->focusWidget(), folder) << "the user goes on typing";
    // Typing it back does not bring the message back before a Save.
    QTest::keyClicks(folder, "\\");
    EXPECT_EQ(status(), "");
}

TEST_F(PlayerTest, TheLineBreakMessageGoesWithAnUndo)
{
    writeScript(kThree);
    open();
    auto* folder = widget<ByteLineEdit>("textScriptFolder");
    // showBytes puts raw bytes holding a line break into the field, which Save then refuses.
    folder->showBytes("~/a\nb");
    click("buttonSave");
    ASSERT_TRUE(status().contains("line break")) << status().toStdString();
    // Undo brings the field back, and the line-break message leaves with the problem.
    click("buttonUndo");
    EXPECT_EQ(status(), "");
}

TEST_F(PlayerTest, TheEditorsErrorGoesWhenThePasswordsAgree)
{
    writeScript(kThree);
    open();
    selectRow(0);
    QString afterOk, afterFix;
    // The confirmation differs from the loaded password, so OK refuses with an error. Setting the
    // confirmation to pw, Elsewhere's password in kThree, must hide the error without another OK.
    inEditor([&] { click("buttonEditWorld"); }, [&](QDialog*) {
        auto* error = widget<QLabel>("labelWorldError");
        widget<QLineEdit>("textConfPass")->setText("other");
        click("buttonWorldOK");
        afterOk = error->isVisible() ? error->text() : QString();
        QTest::keyClicks(widget<QLineEdit>("textPassword"), "");
        widget<QLineEdit>("textConfPass")->setText("pw");
        afterFix = error->isVisible() ? error->text() : QString();
    });
    EXPECT_TRUE(afterOk.contains("passwords differ")) << afterOk.toStdString();
    EXPECT_EQ(afterFix, "");
}

// ---------------------------------------------------------------- Warnings, never refusals

TEST_F(PlayerTest, AFolderThatDoesNotExistIsWarnedOfAndStillSaved)
{
    writeScript(kThree);
    open();
    auto* warning = widget<QLabel>("labelFolderWarning");
    EXPECT_FALSE(warning->isVisible()) << "~ exists";
    auto* folder = widget<ByteLineEdit>("textScriptFolder");
    // ~/no-such-folder does not exist under the test home, so the warning shows as soon as the
    // text changes, with no Save needed.
    folder->setText("~/no-such-folder");
    EXPECT_TRUE(warning->isVisible());
    EXPECT_TRUE(warning->text().contains("does not exist")) << warning->text().toStdString();
    // With the folder now created, a trailing slash still names it, and the warning goes.
    ASSERT_EQ(::mkdir((home + "/no-such-folder").c_str(), 0700), 0);
    folder->setText("~/no-such-folder/");
    EXPECT_FALSE(warning->isVisible()) << "it exists now";
    // ~/gone does not exist, but Save still writes it into the /lcd line and ends the window.
    folder->setText("~/gone");
    const std::string out = printedBy([&] { click("buttonSave"); });
    EXPECT_EQ(terminated->count(), 1) << "a warning does not stop a Save";
    EXPECT_NE(readFile(scriptPath()).find("/lcd ~/gone\n"), std::string::npos);
}

// One row of the parameter table. name serves both as the instance's name suffix and as what
// PrintTo shows.
struct WarnCase {
    const char* name;
    const char* world; // typed as the world's name
    const char* port;
    const char* expected; // in the warning; "" for none
    bool replaces = false; // another world has the name: OK asks, and it replaces that world
};

// Lets gtest print a case by its name instead of dumping its raw bytes in failure messages.
void PrintTo(const WarnCase& c, std::ostream* os)
{
    *os << c.name;
}

// Runs IsWarnedOfAndAccepted once for each WarnCase below.
class LikelyMistakeTest : public WindowTest, public ::testing::WithParamInterface<WarnCase> {};

// Each likely mistake is said once the user has left the field, and OK still
// adds the world as typed.
TEST_P(LikelyMistakeTest, IsWarnedOfAndAccepted)
{
    const WarnCase& c = GetParam();
    writeScript(kThree);
    open();
    QString warned;
    QStringList asked;
    inEditor([&] { click("buttonAddWorld"); }, [&](QDialog* panel) {
        // Focus moves, and fields are left, in the active window.
        QApplication::setActiveWindow(panel);
        ASSERT_EQ(QApplication::activeWindow(), panel);
        auto* warning = widget<QLabel>("labelWorldWarning");
        auto* name = widget<QLineEdit>("textWorldName");
        name->setFocus();
        // The warning is checked while the name field still has the focus, so nothing may show
        // before the field is left.
        QTest::keyClicks(name, c.world);
        EXPECT_FALSE(warning->isVisible()) << "nothing yet about a field being typed: " << warning->text().toStdString();
        widget<QLineEdit>("textHost")->setFocus();
        // A case with no port leaves the host empty too, so only the name's warning can appear.
        QTest::keyClicks(widget<QLineEdit>("textHost"), *c.port ? "h.example.org" : "");
        auto* port = widget<QLineEdit>("textPort");
        port->setFocus();
        QTest::keyClicks(port, c.port);
        // Moving the focus to the character field leaves the port field. By now both the name and
        // the port have been left, so their warnings are read next.
        widget<QLineEdit>("textCharacter")->setFocus();
        warned = warning->isVisible() ? warning->text() : QString();
        // proceed answers a replace question if one comes, and asked lists each question that was
        // shown.
        asked = answering({[](QMessageBox* box) { proceed(box); }}, [&] { click("buttonWorldOK"); });
    });
    if (*c.expected)
        EXPECT_TRUE(warned.contains(c.expected)) << warned.toStdString();
    else
        EXPECT_EQ(warned, "");
    EXPECT_EQ(asked.size(), c.replaces ? 1 : 0);
    // "elsewhere" matches "Elsewhere" in another case, so OK replaces row 0 with the typed
    // spelling and the count stays at three.
    if (c.replaces) {
        // The list never holds two worlds the client holds as one.
        ASSERT_EQ(window->worlds().size(), 3u);
        EXPECT_EQ(window->worlds()[0].value(WorldKey::World), c.world);
        return;
    }
    ASSERT_EQ(window->worlds().size(), 4u) << "a warning never refuses";
    EXPECT_EQ(window->worlds().back().value(WorldKey::World), c.world);
}

// The last argument names each instance from WarnCase::name, for example
// Cases/LikelyMistakeTest.IsWarnedOfAndAccepted/PortZero.
INSTANTIATE_TEST_SUITE_P(
    Cases, LikelyMistakeTest,
    ::testing::Values(WarnCase{"PortNotAServiceName", "New", "abc", "neither a number from 1 to 65535"},
                      WarnCase{"PortTooLarge", "New", "99999", "number from 1 to 65535"},
                      WarnCase{"PortZero", "New", "0", "number from 1 to 65535"},
                      WarnCase{"PortNumber", "New", "4201", ""},
                      WarnCase{"PortServiceName", "New", "telnet", ""},
                      WarnCase{"NameTakenInAnotherCase", "elsewhere", "4201", "a world is already named \"Elsewhere\"", true},
                      WarnCase{"DefaultInCapitals", "DEFAULT", "", "default world"},
                      WarnCase{"DefaultMixed", "Default", "", "default world"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- Buttons on when they act

TEST_F(PlayerTest, WorldButtonsAreOnExactlyWhenTheyCanAct)
{
    // Lists the enabled world buttons, with mid(6) cutting off the six letters of "button", so
    // that "buttonMoveUp" becomes "MoveUp".
    const auto on = [&] {
        QStringList enabled;
        for (const char* b : {"buttonEditWorld", "buttonDuplicateWorld", "buttonDeleteWorld", "buttonMoveUp",
                              "buttonMoveDown"})
            if (widget<QAbstractButton>(b)->isEnabled())
                enabled << QString::fromLatin1(b).mid(6);
        return enabled;
    };
    // An empty script gives no world, so no world button may be on.
    writeScript("");
    open();
    EXPECT_EQ(on(), QStringList{}) << "no world";
    window.reset();

    writeScript(kThree);
    open();
    selectRow(1);
    EXPECT_EQ(on(), (QStringList{"EditWorld", "DuplicateWorld", "DeleteWorld", "MoveUp", "MoveDown"}));
    selectRow(0);
    // Row 0 cannot move up, so MoveUp drops out while the other four stay on.
    EXPECT_EQ(on(), (QStringList{"EditWorld", "DuplicateWorld", "DeleteWorld", "MoveDown"}));
    table()->clearSelection();
    EXPECT_EQ(on(), QStringList{}) << "nothing selected";
    // A filter that matches nothing leaves no row to act on, and the menu actions must follow the
    // buttons.
    widget<QLineEdit>("textFilter")->setText("nothing matches this");
    EXPECT_EQ(on(), QStringList{}) << "no match";
    EXPECT_FALSE(action("actionDeleteWorld")->isEnabled());
    EXPECT_FALSE(action("actionDuplicateWorld")->isEnabled());
    widget<QLineEdit>("textFilter")->setText("sec");
    EXPECT_EQ(on(), (QStringList{"EditWorld", "DuplicateWorld", "DeleteWorld"})) << "a match, but moving is off";
    // Deleting the last world leaves nothing to act on.
    widget<QLineEdit>("textFilter")->clear();
    // Three deletions at row 0 empty the list.
    for (int i = 0; i < 3; ++i) {
        selectRow(0);
        click("buttonDeleteWorld");
    }
    EXPECT_EQ(on(), QStringList{});
}

// ---------------------------------------------------------------- Options in words, counts, title

TEST_F(PlayerTest, OptionsShowInWordsWithATipInWords)
{
    writeScript(kThree);
    open();
    EXPECT_EQ(table()->model()->headerData(5, Qt::Horizontal).toString(), "Options");
    EXPECT_EQ(column(5), (QStringList{"", "secure, echo", "direct, from 10.0.0.5"}));
    // The tooltip for row 2's Options cell spells each option out and never shows the raw flag.
    const QString tip = table()->model()->index(2, 5).data(Qt::ToolTipRole).toString();
    EXPECT_TRUE(tip.contains("direct, not through the proxy")) << tip.toStdString();
    EXPECT_TRUE(tip.contains("from the address 10.0.0.5")) << tip.toStdString();
    EXPECT_FALSE(tip.contains("-p"));
}

TEST_F(PlayerTest, FilteringSaysHowManyWorldsMatch)
{
    std::string script;
    // 120 worlds named W0 to W119, each on host h and port 1.
    for (int i = 0; i < 120; ++i)
        script += "/addworld W" + std::to_string(i) + " h 1\n";
    writeScript(script);
    open();
    auto* count = widget<QLabel>("labelFilterCount");
    EXPECT_FALSE(count->isVisible()) << "no filter, no count";
    widget<QLineEdit>("textFilter")->setText("W11");
    EXPECT_TRUE(count->isVisible());
    EXPECT_EQ(count->text(), "11 of 120 worlds"); // W11, W110 … W119
    widget<QLineEdit>("textFilter")->clear();
    EXPECT_FALSE(count->isVisible());
}

TEST_F(PlayerTest, TitleNamesTheFileAndFirstRunSaysItWillBeCreated)
{
    open();
    // With no script, the title shows the path with ~ for home. [*] is Qt's placeholder for the
    // modified mark.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("~/.wevelrc[*] — wevelconf"));
    auto* note = widget<QLabel>("labelScriptNote");
    EXPECT_TRUE(note->isVisible());
    EXPECT_TRUE(note->text().contains("does not exist yet")) << note->text().toStdString();
    EXPECT_TRUE(note->text().contains("Save will create it"));
    window.reset();
    writeScript(kThree);
    open();
    EXPECT_FALSE(widget<QLabel>("labelScriptNote")->isVisible()) << "a script to read";
}

// ---------------------------------------------------------------- Room

std::string manyWorlds(int count)
{
    // Builds count worlds with every column filled with long values, so widths and visible rows
    // are measured on wide content.
    std::string script;
    for (int i = 0; i < count; ++i)
        script += "/addworld -x -e -T'tiny.mush' FurryMuck" + std::to_string(i)
                  + " character password furrymuck.example.org 8899 furry-world-" + std::to_string(i) + ".tf\n";
    return script;
}

// Counts the rows whose column-0 cell lies wholly inside the viewport. A partly shown row does not
// count.
int rowsInView(QTableView* t)
{
    int shown = 0;
    for (int r = 0; r < t->model()->rowCount(); ++r)
        if (t->viewport()->rect().contains(t->visualRect(t->model()->index(r, 0))))
            ++shown;
    return shown;
}

TEST_F(PlayerTest, OpensShowingTenWorldsWithTheirValuesWhole)
{
    writeScript(manyWorlds(30));
    open();
    // What the window asks for, on a 1280×800 screen less a title bar.
    const QSize wanted = window->sizeHint().boundedTo(QSize(1280, 760));
    // The resize, then processEvents, lets the layout settle before rows and widths are measured.
    window->resize(wanted);
    QCoreApplication::processEvents();
    EXPECT_GE(rowsInView(table()), 10) << "at " << wanted.width() << "x" << wanted.height();
    // Every shown column must be wider than its longest cell text in the table's font, so that no
    // value is cut.
    for (int c = 0; c < table()->model()->columnCount(); ++c) {
        if (table()->isColumnHidden(c))
            continue;
        int longest = 0;
        for (int r = 0; r < rows(); ++r)
            longest = std::max(longest, table()->fontMetrics().horizontalAdvance(cell(r, c)));
        if (c == 0) // the padlock
            longest += table()->style()->pixelMetric(QStyle::PM_SmallIconSize);
        EXPECT_GT(table()->columnWidth(c), longest)
            << table()->model()->headerData(c, Qt::Horizontal).toString().toStdString() << " is cut";
    }
    // Made larger, the table takes the room.
    const int before = table()->height();
    // Adding 200 pixels of height must give the table at least 150 of them.
    window->resize(wanted + QSize(200, 200));
    QCoreApplication::processEvents();
    EXPECT_GE(table()->height(), before + 150);
}

TEST_F(PlayerTest, AWidthTheUserSetStaysThroughResizesAndFiltering)
{
    writeScript(manyWorlds(30));
    open();
    QHeaderView* header = table()->horizontalHeader();
    // A drag on the border between File's heading and the one before it.
    const int column = 6;
    // Sets column 6 to 333 pixels. The window is then resized both ways and the filter set and
    // cleared, any of which could re-fit the columns, and the 333 must survive them all.
    header->resizeSection(column, 333);
    window->resize(window->size() + QSize(120, 40));
    QCoreApplication::processEvents();
    widget<QLineEdit>("textFilter")->setText("FurryMuck1");
    widget<QLineEdit>("textFilter")->clear();
    window->resize(window->size() - QSize(60, 0));
    QCoreApplication::processEvents();
    EXPECT_EQ(header->sectionSize(column), 333);
}

TEST_F(PlayerTest, ASmallWindowKeepsOneScrollingListWithItsButtonsInView)
{
    writeScript(manyWorlds(30));
    open();
    // 1280×800 at scale 2: 640×400, less a title bar.
    window->resize(640, 370);
    QCoreApplication::processEvents();
    // Walks every ancestor of the table. None may be a scroll area, so the table is the only thing
    // that scrolls the worlds.
    for (QWidget* w = table()->parentWidget(); w; w = w->parentWidget())
        EXPECT_EQ(qobject_cast<QAbstractScrollArea*>(w), nullptr)
            << "the worlds scroll in no other scroll area: " << w->objectName().toStdString();
    // Each button's rectangle, mapped into window coordinates, must lie inside the window at 640
    // by 370.
    for (const char* b : {"buttonAddWorld", "buttonEditWorld", "buttonDeleteWorld", "buttonMoveDown", "buttonSave"}) {
        QWidget* button = widget<QWidget>(b);
        const QRect at(button->mapTo(window.get(), QPoint(0, 0)), button->size());
        EXPECT_TRUE(window->rect().contains(at)) << b << " is in view";
    }
    EXPECT_GE(rowsInView(table()), 2);
}

TEST_F(PlayerTest, TheWorldsGiveWayBeforeTheSettingsScroll)
{
    // A folder that does not exist: its warning adds a line to the settings.
    writeScript("/lcd ~/no such folder\n" + manyWorlds(30));
    open();
    auto* settings = widget<QScrollArea>("scrollSettings");
    // whole is the height the settings need to show without scrolling, and full is the window's
    // preferred height.
    const int whole = settings->widget()->sizeHint().height();
    const int full = window->sizeHint().height();
    struct Case {
        int height;
        bool settingsWhole;
    };
    // A little lower than asked for (1024x600: five and eight rows fewer),
    // then as low as 1280x800 at scale 2.
    const int row = table()->verticalHeader()->defaultSectionSize();
    // Lowering the window by five and then by eight rows must come out of the worlds list, leaving
    // the settings whole. At 370 pixels the settings scroll, yet two rows must stay in view.
    for (const Case c : {Case{full - 5 * row, true}, Case{full - 8 * row, true}, Case{370, false}}) {
        SCOPED_TRACE(c.height);
        window->resize(window->width(), c.height);
        QCoreApplication::processEvents();
        EXPECT_EQ(settings->viewport()->height() >= whole, c.settingsWhole)
            << settings->viewport()->height() << " of " << whole;
        EXPECT_GE(rowsInView(table()), 2);
    }
}

// Alt and a letter reaches a setting out of sight in a low window, and
// brings it into view as Tab would.
TEST_F(PlayerTest, AnAltKeyBringsItsSettingIntoView)
{
    writeScript(manyWorlds(30));
    open();
    window->resize(640, 370);
    QCoreApplication::processEvents();
    auto* settings = widget<QScrollArea>("scrollSettings");
    QWidget* folder = widget<QWidget>("textScriptFolder");
    const auto inView = [&] {
        const QRect at(folder->mapTo(settings->viewport(), QPoint(0, 0)), folder->size());
        return settings->viewport()->rect().contains(at);
    };
    // The settings are scrolled to the top, so the folder field starts out of sight.
    settings->verticalScrollBar()->setValue(0);
    ASSERT_FALSE(inView()) << "the window is low enough for the folder to be out of sight";
    // Alt+F pressed from the table must move the focus to the folder field and scroll it into the
    // viewport.
    pressInWindow(table(), Qt::Key_F, Qt::AltModifier);
    ASSERT_EQ(window->focusWidget(), folder);
    EXPECT_TRUE(inView());
}

// ---------------------------------------------------------------- Focus after a dialog

TEST_F(PlayerTest, FocusShowsAfterGoingBackFromTheUnsavedQuestion)
{
    writeScript(kThree);
    open();
    selectRow(0);
    click("buttonDeleteWorld");
    widget<QLineEdit>("textFilter")->setFocus();
    // Clears the flag Qt uses to draw the keyboard focus frame, so the last check shows that the
    // window set it again.
    window->setAttribute(Qt::WA_KeyboardFocusChange, false);
    QStringList buttons;
    // Escape with a deletion pending asks the unsaved question. Clicking Cancel keeps the window
    // open, as terminated staying at 0 shows.
    inModal<QMessageBox>([&] { press(table(), Qt::Key_Escape); }, [&](QMessageBox* box) {
        for (QAbstractButton* b : box->buttons())
            buttons << b->text();
        box->button(QMessageBox::Cancel)->click();
    });
    // Sorted, so the order the box lays out its buttons does not matter.
    buttons.sort();
    EXPECT_EQ(buttons, (QStringList{"&Back to the Window", "&Discard", "&Save"})) << "a key for every answer";
    EXPECT_EQ(terminated->count(), 0);
    EXPECT_EQ(window->focusWidget(), widget<QLineEdit>("textFilter")) << "back where the user was";
    EXPECT_TRUE(window->testAttribute(Qt::WA_KeyboardFocusChange)) << "and the focus is drawn";
}

TEST_F(PlayerTest, TheCurrentRowsFrameStandsOutFromTheSelection)
{
    writeScript(kThree);
    open();
    selectRow(1);
    table()->setFocus();
    const QImage image = table()->viewport()->grab().toImage();
    const QRect row = table()->visualRect(table()->model()->index(1, 0));
    // Samples the pixel one in from the left and top edges of row 1, where the current row's frame
    // is drawn.
    const QColor frame = image.pixelColor(1, row.top() + 1);
    const QColor highlight = table()->palette().color(QPalette::Highlight);
    // WCAG relative luminance: each sRGB channel is linearised, then weighted 0.2126, 0.7152 and
    // 0.0722.
    const auto lum = [](const QColor& c) {
        const auto ch = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * ch(c.redF()) + 0.7152 * ch(c.greenF()) + 0.0722 * ch(c.blueF());
    };
    // The contrast ratio is the larger of L+0.05 over the smaller. White on black gives 1.05 /
    // 0.05 = 21, and at least 3 is required here.
    const double a = lum(frame) + 0.05, b = lum(highlight) + 0.05;
    EXPECT_GE(std::max(a, b) / std::min(a, b), 3.0) << frame.name().toStdString() << " on "
                                                      << highlight.name().toStdString();
}

// ---------------------------------------------------------------- The editor

TEST_F(PlayerTest, TheEditorKeepsItsSizeWhileTypingAndFitsEachWorld)
{
    // Row 0's host is 120 characters of h and row 1's is short, so each opening of the editor must
    // size itself to its own world.
    writeScript("/addworld Long char pw " + std::string(120, 'h') + ".example.org 4201\n"
                "/addworld Short char pw s.org 23\n");
    open();
    QSize forLong, forShort, afterTyping;
    selectRow(0);
    inEditor([&] { click("buttonEditWorld"); }, [&](QDialog* panel) { forLong = panel->size(); });
    QSize withMessages;
    selectRow(1);
    inEditor([&] { click("buttonEditWorld"); }, [&](QDialog* panel) {
        forShort = panel->size();
        // Warnings and errors come and go; the dialog grows only as far as
        // they need, never while typing, and never shrinks.
        widget<QLineEdit>("textHost")->clear();
        widget<QLineEdit>("textPort")->clear();
        // A cleared host and port and a differing confirmation make OK refuse, with messages
        // shown.
        widget<QLineEdit>("textConfPass")->setText("x");
        click("buttonWorldOK");
        withMessages = panel->size();
        // Typing into the confirmation must leave the size exactly as it was with the messages.
        QTest::keyClicks(widget<QLineEdit>("textConfPass"), "yz");
        afterTyping = panel->size();
    });
    EXPECT_LT(forShort.width(), forLong.width()) << "fitted afresh, not kept from the long host";
    EXPECT_EQ(withMessages.width(), forShort.width());
    EXPECT_GE(withMessages.height(), forShort.height());
    EXPECT_EQ(afterTyping, withMessages);
}

TEST_F(PlayerTest, TheTypeBoxSaysWhatEachTypeIsFor)
{
    writeScript(kThree);
    open();
    inEditor([&] { click("buttonAddWorld"); }, [&](QDialog*) {
        // Column 1 of the box's model holds a description for each type, while the box's current
        // text stays the bare type name.
        auto* box = widget<QComboBox>("comboType");
        QStringList types;
        for (int i = 0; i < box->count(); ++i) {
            types << box->itemText(i);
            EXPECT_FALSE(box->model()->index(i, 1).data().toString().isEmpty()) << box->itemText(i).toStdString();
        }
        for (const char* type : {"tiny", "lp", "lpp", "diku", "telnet"})
            EXPECT_TRUE(types.contains(type)) << type;
        box->setCurrentIndex(types.indexOf("lp"));
        EXPECT_EQ(box->currentText(), "lp") << "the box holds the type alone";
    });
}

// Escape in the editor throws away what was typed only once the player says so.
TEST_F(PlayerTest, EscapeInTheEditorAsksBeforeThrowingAwayWhatWasTyped)
{
    writeScript(kThree);
    open();
    QStringList asked;
    const auto visit = inEditor([&] { click("buttonAddWorld"); }, [&](QDialog* panel) {
        // Typing a name gives the editor a change, so Escape must now ask a question.
        widget<QLineEdit>("textWorldName")->setText("Typed");
        // Back to the editor, the name still there; then thrown away.
        asked << answering({goBack}, [&] { pressInWindow(widget<QLineEdit>("textHost"), Qt::Key_Escape); });
        EXPECT_TRUE(panel->isVisible());
        EXPECT_EQ(widget<QLineEdit>("textWorldName")->text(), "Typed");
        // discard answers the second Escape's question and the editor closes. By now asked holds
        // both questions.
        asked << answering({discard}, [&] { pressInWindow(widget<QLineEdit>("textHost"), Qt::Key_Escape); });
        EXPECT_FALSE(panel->isVisible());
    });
    EXPECT_TRUE(visit.opened);
    EXPECT_FALSE(visit.leftOpen);
    EXPECT_EQ(asked.size(), 2);
    EXPECT_EQ(rows(), 3) << "nothing added";
    // An editor with nothing changed closes at once.
    selectRow(0);
    // Nothing is changed in this editor, so Escape closes it with no question and asked stays
    // empty.
    const auto untouched = inEditor([&] { click("buttonEditWorld"); }, [&](QDialog* panel) {
        asked = answering({}, [&] { pressInWindow(widget<QLineEdit>("textHost"), Qt::Key_Escape); });
        EXPECT_FALSE(panel->isVisible());
    });
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_FALSE(untouched.leftOpen);
}

TEST_F(PlayerTest, DownInTheFilterGoesToTheWorldsItShows)
{
    writeScript(kThree);
    open();
    auto* filter = widget<QLineEdit>("textFilter");
    filter->setFocus();
    // "ec" matches Secure and Direct. Down moves the focus into the table and selects the first
    // shown, Secure.
    QTest::keyClicks(filter, "ec");
    pressInWindow(filter, Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), table());
    ASSERT_GE(selected(), 0);
    EXPECT_EQ(cell(selected(), 0), "Secure");
}

// Rows a line of text high, and columns that keep their widths while the
// player filters or edits: what was under the pointer stays there.
TEST_F(PlayerTest, RowsAreCompactAndColumnsDoNotJump)
{
    writeScript(manyWorlds(30) + "/addworld Short char pw " + std::string(60, 'h') + ".org 23\n");
    open();
    const int line = table()->fontMetrics().height();
    // The row height is at most one and a half lines plus 2 pixels, for example 26 for a 16-pixel
    // line, and at least a small icon's size so the padlock fits.
    EXPECT_LE(table()->verticalHeader()->defaultSectionSize(), line * 3 / 2 + 2);
    EXPECT_GE(table()->verticalHeader()->defaultSectionSize(), table()->style()->pixelMetric(QStyle::PM_SmallIconSize));
    QHeaderView* header = table()->horizontalHeader();
    const auto widths = [&] {
        QList<int> w;
        for (int c = 0; c < header->count(); ++c)
            w << header->sectionSize(c);
        return w;
    };
    const QList<int> before = widths();
    widget<QLineEdit>("textFilter")->setText("FurryMuck1"); // too few rows for a scroll bar
    QCoreApplication::processEvents();
    EXPECT_EQ(widths(), before) << "filtering";
    widget<QLineEdit>("textFilter")->clear();
    QCoreApplication::processEvents();
    // Row 30 is the Short world added after the thirty FurryMucks. Its 60-character host is
    // shortened to s.org, and the columns must not narrow.
    selectRow(30);
    inEditor([&] { click("buttonEditWorld"); }, [&](QDialog*) {
        widget<QLineEdit>("textHost")->setText("s.org");
        click("buttonWorldOK");
    });
    QCoreApplication::processEvents();
    EXPECT_EQ(widths(), before) << "a shorter value";
}

// The editor's warnings show whole: the dialog grows for them while the
// screen has room, rather than scrolling them inside.
TEST_F(PlayerTest, TheEditorGrowsForItsWarnings)
{
    writeScript(kThree);
    open();
    inEditor([&] { click("buttonAddWorld"); }, [&](QDialog* panel) {
        QFont large = panel->font();
        // Half again the font size makes the warnings wrap onto more lines, testing how far the
        // dialog grows.
        large.setPointSizeF(large.pointSizeF() * 1.5);
        panel->setFont(large);
        widget<QLineEdit>("textWorldName")->setText("ELSEWHERE");
        widget<QLineEdit>("textHost")->setText("h");
        widget<QLineEdit>("textPort")->setText("99999");
        widget<QLineEdit>("textPassword")->setText("a");
        widget<QLineEdit>("textConfPass")->setText("b");
        click("buttonWorldOK"); // refused, and every field seen: every warning shows
        ASSERT_TRUE(panel->isVisible());
        QCoreApplication::processEvents();
        QLabel* warning = widget<QLabel>("labelWorldWarning");
        ASSERT_TRUE(warning->isVisible());
        auto* fields = widget<QScrollArea>("scrollWorldFields");
        // A maximum of 0 means the field area has nothing to scroll.
        EXPECT_EQ(fields->verticalScrollBar()->maximum(), 0) << "nothing scrolled out of sight";
        // The label is at least as tall as its text needs at its current width.
        EXPECT_GE(warning->height(), warning->heightForWidth(warning->width()));
        EXPECT_LE(panel->height(), panel->screen()->availableGeometry().height());
    });
}

// A warning that appears moves no world from under the pointer: a
// double-click then edits the world the player aimed at.
TEST_F(PlayerTest, AWarningAppearingMovesNoRow)
{
    writeScript(kThree);
    open();
    QCoreApplication::processEvents();
    // Row 1's top-left mapped into window coordinates, so any shift of the table inside the window
    // would show.
    const auto rowTop = [&] {
        return table()->viewport()->mapTo(window.get(), table()->visualRect(table()->model()->index(1, 0)).topLeft());
    };
    const QPoint before = rowTop();
    // A folder that does not exist makes the warning label appear above or beside the table.
    widget<QLineEdit>("textScriptFolder")->setText("~/no such folder");
    QCoreApplication::processEvents();
    ASSERT_TRUE(widget<QLabel>("labelFolderWarning")->isVisible());
    EXPECT_EQ(rowTop(), before);
}

} // namespace
