#include "WindowFixture.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMenu>
#include <QScrollBar>

namespace {

using wevel::WorldKey;
using wevel::WorldRecord;

const std::string kThree = "/addworld -T'tiny' A ca pa ha 1\n"
                           "/addworld -p -T'lp' B cb pb hb 2 b.tf\n"
                           "/addworld -T'tiny' C cc pc hc 3\n";

using ActionsTest = WindowTest;

// ---------------------------------------------------------------- Delete

TEST_F(ActionsTest, DeleteWithoutSelectionChangesNothing)
{
    writeScript(kThree);
    open();
    table()->clearSelection();
    click("buttonDeleteWorld");
    EXPECT_EQ(column(0), (QStringList{"A", "B", "C"}));
}

TEST_F(ActionsTest, DeleteFirstOfThreeMovesTheOthersUp)
{
    writeScript(kThree);
    open();
    selectRow(0);
    click("buttonDeleteWorld");
    EXPECT_EQ(column(0), (QStringList{"B", "C"}));
    EXPECT_EQ(window->worlds().at(0).value(WorldKey::UseFile), "b.tf");
}

TEST_F(ActionsTest, DeleteKeyOnTheTableDeletesTheSelectedWorld)
{
    writeScript(kThree);
    open();
    selectRow(1);
    table()->setFocus();
    QTest::keyClick(table(), Qt::Key_Delete);
    EXPECT_EQ(column(0), (QStringList{"A", "C"}));

    // In the folder field, Delete edits text and leaves the worlds alone.
    QLineEdit* folder = widget<QLineEdit>("textScriptFolder");
    folder->setText("/abc");
    folder->setFocus();
    folder->setCursorPosition(0);
    selectRow(0);
    folder->setFocus();
    QTest::keyClick(folder, Qt::Key_Delete);
    EXPECT_EQ(folder->text(), "abc");
    EXPECT_EQ(rows(), 2);
}

TEST_F(ActionsTest, DeleteOnlyWorldThenSaveWritesNoWorldLine)
{
    writeScript("/addworld -T'tiny' Only c p h 1\n");
    open();
    selectRow(0);
    click("buttonDeleteWorld");
    EXPECT_EQ(rows(), 0);
    const std::string out = printedBy([&] { click("buttonSave"); });
    EXPECT_FALSE(out.empty());
    EXPECT_EQ(readFile(scriptPath()).find("/addworld"), std::string::npos);
}

TEST_F(ActionsTest, DeleteThenSaveLeavesTheWorldOut)
{
    writeScript(kThree);
    open();
    selectRow(1);
    click("buttonDeleteWorld");
    const std::string out = printedBy([&] { click("buttonSave"); });
    const std::string saved = readFile(scriptPath());
    EXPECT_NE(saved.find("/addworld -T'tiny' A ca pa ha 1\n/addworld -T'tiny' C cc pc hc 3\n"), std::string::npos);
    EXPECT_EQ(saved.find(" B "), std::string::npos);
}

TEST_F(ActionsTest, DeleteThenCancelLeavesFileAndOutputUntouched)
{
    writeScript(kThree);
    open();
    selectRow(0);
    click("buttonDeleteWorld");
    std::string out;
    EXPECT_TRUE(answeringUnsaved(QMessageBox::Discard, [&] { out = printedBy([&] { click("buttonCancel"); }); }));
    EXPECT_EQ(out, "");
    EXPECT_EQ(terminated->count(), 1);
    EXPECT_EQ(readFile(scriptPath()), kThree);
}

TEST_F(ActionsTest, ClosingTheWindowWritesAndPrintsNothing)
{
    writeScript(kThree);
    open();
    const std::string out = printedBy([&] { window->close(); });
    EXPECT_EQ(out, "");
    EXPECT_EQ(readFile(scriptPath()), kThree);
}

// ---------------------------------------------------------------- Folder chooser

class ChooserTest : public WindowTest {
protected:
    // Opens the chooser from the browse button and finishes it with `finish`.
    void choose(const std::function<void(QFileDialog*)>& finish)
    {
        click("buttonBrowseFolder");
        QFileDialog* chooser = window->findChild<QFileDialog*>();
        ASSERT_NE(chooser, nullptr);
        EXPECT_TRUE(chooser->isVisible());
        EXPECT_EQ(chooser->windowModality(), Qt::WindowModal);
        EXPECT_EQ(chooser->fileMode(), QFileDialog::Directory) << "folders only";
        finish(chooser);
    }
    // Types the folder's path into the chooser and confirms it with Return.
    void chooseTyped(const QString& path)
    {
        choose([&](QFileDialog* chooser) {
            QLineEdit* name = chooser->findChild<QLineEdit*>("fileNameEdit");
            ASSERT_NE(name, nullptr);
            name->setText(path);
            QTest::keyClick(name, Qt::Key_Return);
        });
    }
    QString folderText() const { return widget<QLineEdit>("textScriptFolder")->text(); }
};

TEST_F(ChooserTest, ConfirmedFolderReplacesTheFieldWhole)
{
    writeScript("/lcd /old\n");
    const QString chosen = QString::fromStdString(home + "/my scripts");
    ASSERT_EQ(::mkdir(chosen.toLocal8Bit().constData(), 0700), 0);
    open();
    chooseTyped(chosen);
    EXPECT_EQ(folderText(), chosen);
}

TEST_F(ChooserTest, CancelledChooserKeepsTheField)
{
    writeScript("/lcd /old\n");
    open();
    choose([](QFileDialog* chooser) { QTest::keyClick(chooser, Qt::Key_Escape); });
    EXPECT_EQ(folderText(), "/old");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window->findChild<QFileDialog*>(), nullptr) << "the chooser is gone";
}

// A folder under the home folder keeps the "~/" form the field used, and an
// empty field takes it; the
// folder already shown, however it is written, is no change.
TEST_F(ChooserTest, KeepsTheHomeFormAndTheSameFolderChangesNothing)
{
    struct Case {
        const char* script;     // the /lcd line read
        const char* chosen;     // under the home folder
        const char* field;      // what the field then shows
        bool changed;
    };
    const Case cases[] = {
        {"/lcd ~/worlds\n", "other", "~/other", true},
        {"/lcd ~/worlds\n", "worlds", "~/worlds", false},
        {"/lcd ~/worlds\n", "worlds/.", "~/worlds", false},
        {"/lcd ~\n", "other", "~/other", true},
        {"/more on\n", "other", "~/other", true}, // an empty field takes the home form
        {"/more on\n", ".", "~", true},
        {"/lcd /tmp\n", "other", nullptr, true}, // an absolute field stays absolute
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.script) + " → " + c.chosen);
        writeScript(c.script);
        for (const char* dir : {"/worlds", "/other"})
            ::mkdir((home + dir).c_str(), 0700);
        open();
        chooseTyped(QString::fromStdString(home + "/" + c.chosen));
        EXPECT_EQ(folderText(), c.field ? QString(c.field) : QString::fromStdString(home + "/other"));
        EXPECT_EQ(window->isWindowModified(), c.changed);
        EXPECT_EQ(action("actionUndo")->isEnabled(), c.changed);
        window.reset();
    }
}

// The line where the client stops reading is still in the script whatever
// the window does: its message stays, and comes back when another goes.
TEST_F(ChooserTest, TheStopLineMessageStaysWhileTheLineDoes)
{
    writeScript("/more on\n  ; my worlds\n/addworld W h 1\n");
    ::mkdir((home + "/worlds").c_str(), 0700);
    open();
    const QString stop = status();
    ASSERT_TRUE(stop.contains("line 2")) << stop.toStdString();
    chooseTyped(QString::fromStdString(home + "/worlds"));
    EXPECT_EQ(folderText(), "~/worlds");
    EXPECT_EQ(status(), stop) << "after a folder is chosen";
    pressInWindow(table(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(folderText(), "");
    EXPECT_EQ(status(), stop) << "after an undo";
    // A refused Save says its own word; put right, the stop line's comes back.
    widget<QLineEdit>("textScriptFolder")->setText(" ~/worlds");
    EXPECT_EQ(printedBy([&] { pressInWindow(table(), Qt::Key_S, Qt::ControlModifier); }), "");
    EXPECT_TRUE(status().contains("begins with a space")) << status().toStdString();
    widget<QLineEdit>("textScriptFolder")->setText("~/worlds");
    EXPECT_EQ(status(), stop) << "after the refused Save's cause is put right";
}

// Cancelling the chooser gives the keys back to its button, with the focus drawn.
TEST_F(ChooserTest, FocusShowsOnTheButtonAfterTheChooserIsCancelled)
{
    writeScript("/lcd /old\n");
    open();
    window->setAttribute(Qt::WA_KeyboardFocusChange, false);
    choose([](QFileDialog* chooser) { QTest::keyClick(chooser, Qt::Key_Escape); });
    EXPECT_EQ(window->focusWidget(), widget<QWidget>("buttonBrowseFolder"));
    EXPECT_TRUE(window->testAttribute(Qt::WA_KeyboardFocusChange));
}

TEST_F(ChooserTest, FolderNameWithLineBreakIsRefused)
{
    writeScript("/lcd /old\n");
    const QString chosen = QString::fromStdString(home + "/evil\nquit");
    ASSERT_EQ(::mkdir(chosen.toLocal8Bit().constData(), 0700), 0);
    open();
    chooseTyped(chosen);
    EXPECT_EQ(folderText(), "/old");
    EXPECT_TRUE(status().contains("line break")) << status().toStdString();
}

// ---------------------------------------------------------------- World editor

TEST_F(ActionsTest, AddThenOkAppendsTheLastRowWithSixKeys)
{
    writeScript(kThree);
    open();
    selectRow(1);
    const auto visit = inEditor([&] { click("buttonAddWorld"); }, [&](QDialog*) {
        fillEditor("tiny.mush", "New", "me", "pw", "pw", "new.example.org", "4000");
        click("buttonWorldOK");
    });
    ASSERT_TRUE(visit.opened);
    EXPECT_FALSE(visit.leftOpen);
    ASSERT_EQ(rows(), 4);
    EXPECT_EQ(column(0).last(), "New");
    const wevel::WorldRecord& added = window->worlds().back();
    for (WorldKey k : {WorldKey::Type, WorldKey::World, WorldKey::Character, WorldKey::Pass, WorldKey::Host,
                       WorldKey::Port})
        EXPECT_TRUE(added.has(k));
    EXPECT_FALSE(added.has(WorldKey::UseProxy));
    EXPECT_FALSE(added.has(WorldKey::UseFile));
    EXPECT_EQ(added.value(WorldKey::Pass), "pw");
    EXPECT_EQ(added.value(WorldKey::Type), "tiny.mush");
    EXPECT_EQ(window->objectValueForTableColumn("UseProxy", 3), "");
    EXPECT_EQ(table()->selectionModel()->selectedRows().value(0).row(), 3) << "the new row is selected";
}

TEST_F(ActionsTest, AddedRowIsScrolledIntoView)
{
    std::string many;
    for (int i = 0; i < 200; ++i)
        many += "/addworld -T'tiny' W" + std::to_string(i) + " c p h 1\n";
    writeScript(many);
    open();
    ASSERT_EQ(table()->verticalScrollBar()->value(), 0);
    inEditor([&] { QTest::keyClick(window.get(), Qt::Key_N, Qt::ControlModifier); }, [&](QDialog*) {
        fillEditor("tiny", "Last", "c", "p", "p", "h", "1");
        QTest::keyClick(widget<QLineEdit>("textPort"), Qt::Key_Return); // Return is OK
    });
    ASSERT_EQ(rows(), 201);
    const QRect lastRow = table()->visualRect(table()->model()->index(200, 0));
    EXPECT_TRUE(table()->viewport()->rect().intersects(lastRow)) << "the new row is visible";
}

TEST_F(ActionsTest, EditThenCancelChangesNothing)
{
    writeScript(kThree);
    open();
    const auto before = window->worlds();
    selectRow(0);
    const auto visit = inEditor([&] { click("buttonEditWorld"); }, [&](QDialog* panel) {
        fillEditor("x", "Changed", "x", "x", "x", "x", "x");
        // Escape is Cancel, once the typed fields may go.
        EXPECT_EQ(answering({discard}, [&] { QTest::keyClick(panel, Qt::Key_Escape); }).size(), 1);
    });
    ASSERT_TRUE(visit.opened);
    EXPECT_FALSE(visit.leftOpen);
    EXPECT_EQ(window->worlds(), before);
    EXPECT_EQ(cell(0, 0), "A");
}

TEST_F(ActionsTest, EditShowsTheRecordAndOkKeepsProxyAndFile)
{
    writeScript(kThree);
    open();
    selectRow(1);
    QStringList shown;
    const auto visit = inEditor([&] { click("buttonEditWorld"); }, [&](QDialog*) {
        for (const char* f : {"textWorldName", "textCharacter", "textPassword", "textConfPass", "textHost", "textPort"})
            shown << widget<QLineEdit>(f)->text();
        shown << widget<QComboBox>("comboType")->currentText();
        widget<QLineEdit>("textHost")->setText("new.example.net");
        click("buttonWorldOK");
    });
    ASSERT_TRUE(visit.opened);
    EXPECT_EQ(shown, (QStringList{"B", "cb", "pb", "pb", "hb", "2", "lp"}));
    const wevel::WorldRecord& edited = window->worlds().at(1);
    EXPECT_EQ(edited.value(WorldKey::Host), "new.example.net");
    EXPECT_EQ(edited.value(WorldKey::UseProxy), "-p");
    EXPECT_EQ(edited.value(WorldKey::UseFile), "b.tf");
    EXPECT_EQ(cell(1, 3), "new.example.net");
    EXPECT_EQ(rows(), 3);
}

TEST_F(ActionsTest, EditWithoutSelectionDoesNotOpen)
{
    writeScript(kThree);
    open();
    table()->clearSelection();
    const auto visit = inEditor([&] { click("buttonEditWorld"); }, [](QDialog*) {});
    EXPECT_FALSE(visit.opened);
}

TEST_F(ActionsTest, ReturnOrDoubleClickOnARowEdits)
{
    writeScript(kThree);
    open();
    selectRow(2);
    table()->setFocus();
    QString name;
    auto readName = [&](QDialog* panel) {
        name = widget<QLineEdit>("textWorldName")->text();
        panel->reject();
    };
    EXPECT_TRUE(inEditor([&] { QTest::keyClick(table(), Qt::Key_Return); }, readName).opened);
    EXPECT_EQ(name, "C");
    name.clear();
    const QRect row0 = table()->visualRect(table()->model()->index(0, 0));
    EXPECT_TRUE(inEditor([&] {
        QTest::mouseClick(table()->viewport(), Qt::LeftButton, {}, row0.center());
        QTest::mouseDClick(table()->viewport(), Qt::LeftButton, {}, row0.center());
    }, readName).opened);
    EXPECT_EQ(name, "A");
}

TEST_F(ActionsTest, AddRightAfterEditShowsEmptyFields)
{
    writeScript(kThree);
    open();
    selectRow(0);
    inEditor([&] { click("buttonEditWorld"); }, [](QDialog* panel) { panel->reject(); });
    QStringList shown;
    inEditor([&] { click("buttonAddWorld"); }, [&](QDialog* panel) {
        for (const char* f : {"textWorldName", "textCharacter", "textPassword", "textConfPass", "textHost", "textPort"})
            shown << widget<QLineEdit>(f)->text();
        shown << widget<QComboBox>("comboType")->currentText();
        panel->reject();
    });
    EXPECT_EQ(shown, QStringList(7, ""));
}

TEST_F(ActionsTest, DifferingPasswordsAreRefused)
{
    writeScript(kThree);
    open();
    QString error;
    const auto visit = inEditor([&] { click("buttonAddWorld"); }, [&](QDialog*) {
        fillEditor("tiny", "New", "me", "secret", "secrte", "h", "1");
        click("buttonWorldOK");
        error = widget<QLabel>("labelWorldError")->text();
    });
    EXPECT_TRUE(visit.leftOpen) << "OK does not close the editor";
    EXPECT_TRUE(error.contains("passwords differ")) << error.toStdString();
    EXPECT_EQ(rows(), 3) << "nothing is stored";
}

struct RefusedCase {
    const char* name;
    const char* field;
    QString value;
    const char* message;
};

class RefusedValueTest : public WindowTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedValueTest, OkRefusesWhatWouldNotReadBack)
{
    writeScript(kThree);
    open();
    selectRow(0);
    QString error;
    const auto visit = inEditor([&] { click("buttonEditWorld"); }, [&](QDialog*) {
        widget<QLineEdit>(GetParam().field)->setText(GetParam().value);
        if (QString(GetParam().field) == "textPassword")
            widget<QLineEdit>("textConfPass")->setText(GetParam().value);
        click("buttonWorldOK");
        error = widget<QLabel>("labelWorldError")->text();
    });
    EXPECT_TRUE(visit.leftOpen);
    EXPECT_TRUE(error.contains(GetParam().message)) << error.toStdString();
    EXPECT_EQ(cell(0, 0), "A");
    EXPECT_EQ(window->worlds().at(0).value(WorldKey::Character), "ca");
}

INSTANTIATE_TEST_SUITE_P(
    Fields, RefusedValueTest,
    ::testing::Values(RefusedCase{"blankInWorld", "textWorldName", "Two Words", "The world name cannot contain spaces"},
                      RefusedCase{"blankInPassword", "textPassword", "a b", "The password cannot contain spaces"},
                      RefusedCase{"lineBreakInHost", "textHost", "h\n/quit", "The host cannot contain a line break"},
                      RefusedCase{"typeFlagAsName", "textWorldName", "-Tname", "A world name cannot begin with \"-\""},
                      RefusedCase{"noName", "textWorldName", "", "Give the world a name"},
                      RefusedCase{"noPassword", "textPassword", "", "Fill in both character and password, or neither"},
                      RefusedCase{"noHost", "textHost", "", "needs a host and a port too"}),
    [](const auto& info) { return info.param.name; });

// The client refuses a world line with a host but no port, and would read
// no world at all: the editor refuses it, at the port.
TEST_F(ActionsTest, HostWithoutPortIsRefusedAtThePort)
{
    open();
    QString error;
    QString described;
    const auto visit = inEditor([&] { click("buttonAddWorld"); }, [&](QDialog*) {
        fillEditor("tiny", "W", "", "", "", "host.example", "");
        click("buttonWorldOK");
        error = widget<QLabel>("labelWorldError")->text();
        described = widget<QLineEdit>("textPort")->accessibleDescription();
    });
    EXPECT_TRUE(visit.leftOpen);
    EXPECT_TRUE(error.contains("A host needs a port")) << error.toStdString();
    EXPECT_TRUE(described.contains("A host needs a port")) << "the port field says what is wrong";
    EXPECT_EQ(rows(), 0);
}

// An edited world is checked with the file its line carries: emptying the
// port would let the client read the file as the port.
TEST_F(ActionsTest, EditIsCheckedWithTheWorldsFile)
{
    writeScript(kThree);
    open();
    selectRow(1);
    QString error;
    const auto visit = inEditor([&] { click("buttonEditWorld"); }, [&](QDialog*) {
        fillEditor("lp", "B", "", "", "", "hb", "");
        click("buttonWorldOK");
        error = widget<QLabel>("labelWorldError")->text();
    });
    EXPECT_TRUE(visit.leftOpen);
    EXPECT_TRUE(error.contains("A host needs a port")) << error.toStdString();
    EXPECT_EQ(window->worlds().at(1).value(WorldKey::Port), "2");
}

TEST_F(ActionsTest, AddedAndEditedWorldsAreSaved)
{
    writeScript(kThree);
    open();
    const auto visit = inEditor([&] { QTest::keyClick(window.get(), Qt::Key_Insert); }, [&](QDialog*) {
        fillEditor("", "Lone", "", "", "", "", "");
        click("buttonWorldOK");
    });
    ASSERT_TRUE(visit.opened);
    EXPECT_FALSE(visit.leftOpen);
    ASSERT_TRUE(window->isActiveWindow()) << "the window has the keys again";
    const std::string out = printedBy([&] { QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier); });
    EXPECT_FALSE(out.empty()) << status().toStdString();
    EXPECT_NE(readFile(scriptPath()).find(kThree + "/addworld Lone\n"), std::string::npos);
}

TEST_F(ActionsTest, PasswordFieldsAreMaskedAndExplained)
{
    open();
    buildEditor();
    EXPECT_EQ(widget<QLineEdit>("textPassword")->echoMode(), QLineEdit::Password);
    EXPECT_EQ(widget<QLineEdit>("textConfPass")->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(widget<QLabel>("labelPasswordNote")->text().contains("~/.wevelrc"));
}

} // namespace

namespace {

// Return is OK from every field of the editor, the type box included.
class ReturnInEditorTest : public WindowTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(ReturnInEditorTest, AcceptsTheWorld)
{
    open();
    const auto visit = inEditor([&] { click("buttonAddWorld"); }, [&](QDialog*) {
        fillEditor("tiny", "W", "c", "p", "p", "h", "1");
        QWidget* field = window->findChild<QWidget*>(GetParam());
        if (auto* combo = qobject_cast<QComboBox*>(field))
            field = combo->lineEdit();
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Return);
    });
    EXPECT_FALSE(visit.leftOpen);
    EXPECT_EQ(rows(), 1);
}

INSTANTIATE_TEST_SUITE_P(Fields, ReturnInEditorTest,
                         ::testing::Values("comboType", "textWorldName", "textPassword", "textConfPass", "textPort"));

} // namespace

namespace {

// The type box lists lower-case types; a type typed or read in another case
// is stored as it stands when Return accepts the editor.
TEST_F(ActionsTest, TypeKeepsItsCaseThroughReturn)
{
    writeScript("/addworld -T'TINY' W c p h 1\n");
    open();
    selectRow(0);
    inEditor([&] { click("buttonEditWorld"); }, [&](QDialog*) {
        QTest::keyClick(widget<QComboBox>("comboType")->lineEdit(), Qt::Key_Return);
    });
    EXPECT_EQ(window->worlds().at(0).value(WorldKey::Type), "TINY");

    const auto visit = inEditor([&] { click("buttonAddWorld"); }, [&](QDialog*) {
        fillEditor("", "V", "c", "p", "p", "h", "1");
        QLineEdit* type = widget<QComboBox>("comboType")->lineEdit();
        type->setFocus();
        QTest::keyClicks(type, "Tin");
        QTest::keyClick(type, Qt::Key_Return);
    });
    EXPECT_FALSE(visit.leftOpen) << "Return accepts at once, with nothing completed";
    ASSERT_EQ(rows(), 2);
    EXPECT_EQ(window->worlds().at(1).value(WorldKey::Type), "Tin");
}

} // namespace

namespace {

// A value too long to edit in a field is shown cut, so painting stays quick,
// and comes back whole unless the user replaces it.
TEST_F(ActionsTest, HugeValuesAreShownCutAndKeptWhole)
{
    const std::string folder = "/" + std::string(1 << 20, 'd');
    const std::string character(1 << 20, 'c');
    writeScript("/lcd " + folder + "\n/addworld -T'tiny' W " + character + " p h 1\n");
    open();
    EXPECT_LT(widget<QLineEdit>("textScriptFolder")->text().size(), 1000);

    selectRow(0);
    QString shown;
    inEditor([&] { click("buttonEditWorld"); }, [&](QDialog*) {
        shown = widget<QLineEdit>("textCharacter")->text();
        widget<QLineEdit>("textHost")->setText("new.example.org");
        click("buttonWorldOK");
    });
    EXPECT_LT(shown.size(), 1000);
    EXPECT_EQ(window->worlds().at(0).value(WorldKey::Character), character) << "kept whole through OK";
    EXPECT_EQ(window->worlds().at(0).value(WorldKey::Host), "new.example.org");

    inEditor([&] { click("buttonEditWorld"); }, [&](QDialog*) {
        widget<QLineEdit>("textCharacter")->setText("short");
        click("buttonWorldOK");
    });
    EXPECT_EQ(window->worlds().at(0).value(WorldKey::Character), "short") << "a replaced value is taken";

    const std::string out = printedBy([&] { click("buttonSave"); });
    EXPECT_NE(out.find("/lcd " + folder + "\n"), std::string::npos) << "the client gets the whole folder";
    EXPECT_NE(readFile(scriptPath()).find("/lcd " + folder + "\n"), std::string::npos);
}

} // namespace

namespace {

// What the editor lets through with a warning, or silently: a world without
// host and port, a port that is no number, a name another world has.
TEST_F(ActionsTest, OddButReadableValuesAreAccepted)
{
    writeScript("/addworld -T'tiny' Dup c p h 1\n");
    open();
    QString warning;
    inEditor([&] { click("buttonAddWorld"); }, [&](QDialog* panel) {
        fillEditor("tiny", "NoHost", "", "", "", "", "");
        leaveFields(panel);
        warning = widget<QLabel>("labelWorldWarning")->text();
        click("buttonWorldOK");
    });
    EXPECT_TRUE(warning.contains("a host and a port")) << warning.toStdString();
    inEditor([&] { click("buttonAddWorld"); }, [&](QDialog* panel) {
        fillEditor("tiny", "Telnet", "c", "p", "p", "h", "telnet");
        leaveFields(panel);
        EXPECT_TRUE(widget<QLabel>("labelWorldWarning")->text().isEmpty());
        click("buttonWorldOK");
    });
    QStringList asked;
    inEditor([&] { click("buttonAddWorld"); }, [&](QDialog* panel) {
        fillEditor("tiny", "Dup", "c", "p", "p", "h", "1");
        leaveFields(panel);
        // The client keeps only one world of a name: said while typing, and
        // asked on OK, where the world replaces the one of that name.
        EXPECT_TRUE(widget<QLabel>("labelWorldWarning")->text().contains("keeps only one"));
        asked = answering({[](QMessageBox* box) { proceed(box); }}, [&] { click("buttonWorldOK"); });
    });
    EXPECT_EQ(asked.size(), 1);
    EXPECT_EQ(column(0), (QStringList{"Dup", "NoHost", "Telnet"}));
    EXPECT_EQ(column(4), (QStringList{"1", "", "telnet"}));
}

// Tab walks the settings, the table and the buttons in reading order; a
// label's mnemonic reaches its field.
TEST_F(ActionsTest, TabOrderAndMnemonics)
{
    open();
    // Without worlds the buttons that act on one are off, and out of the way.
    const char* order[] = {"checkUseVisual", "checkUseMore", "checkAllowRedef", "popupISize",
                           "popupDefMatch", "textScriptFolder", "buttonBrowseFolder", "textFilter",
                           "tableWorlds", "buttonAddWorld", "buttonReview", "buttonCancel", "buttonSave"};
    widget<QWidget>(order[0])->setFocus();
    for (std::size_t i = 1; i < std::size(order); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), widget<QWidget>(order[i])) << "after " << order[i - 1];
    }
    QTest::keyClick(window.get(), Qt::Key_F, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), widget<QWidget>("textScriptFolder"));

    inEditor([&] { click("buttonAddWorld"); }, [&](QDialog* panel) {
        EXPECT_EQ(panel->focusWidget(), widget<QComboBox>("comboType")) << "focus starts on Type";
        // Offscreen there is no window manager to hand the keys to the editor.
        QApplication::setActiveWindow(panel);
        QTest::keyClick(panel, Qt::Key_H, Qt::AltModifier);
        EXPECT_EQ(panel->focusWidget(), widget<QWidget>("textHost"));
        panel->reject();
    });
}

} // namespace

// ---------------------------------------------------------------- Copy, paste and the row's menu

namespace {

QString clipboardText()
{
    return QGuiApplication::clipboard()->text();
}

// A copied world is its script line, its password left out unless asked.
TEST_F(ActionsTest, CopyGivesTheWorldsLineWithoutItsPassword)
{
    writeScript(kThree);
    open();
    selectRow(1);
    pressInWindow(table(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboardText(), "/addworld -p -Tlp B hb 2 b.tf\n");
    pressInWindow(table(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(clipboardText(), "/addworld -p -Tlp B cb pb hb 2 b.tf\n");
    // In a field, Ctrl+C copies its text, not a world.
    auto* filter = widget<QLineEdit>("textFilter");
    filter->setText("ha");
    filter->selectAll();
    pressInWindow(filter, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboardText(), "ha");
}

// Copy follows the selection, not the last menu: a menu opened while no
// world was shown leaves Ctrl+C working once one is selected again.
TEST_F(ActionsTest, CopyWorksAfterAMenuOpenedWithNoWorldShown)
{
    writeScript(kThree);
    open();
    auto* filter = widget<QLineEdit>("textFilter");
    filter->setText("no such world");
    ASSERT_EQ(selected(), -1);
    emit table()->customContextMenuRequested(QPoint(5, 5));
    auto* menu = table()->findChild<QMenu*>("menuWorld");
    ASSERT_NE(menu, nullptr);
    menu->close();
    filter->clear();
    selectRow(1);
    QGuiApplication::clipboard()->clear();
    pressInWindow(table(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboardText(), "/addworld -p -Tlp B hb 2 b.tf\n");
}

// Pasted lines are read as the client reads a script: each world line, in
// any form it takes, becomes a new world after the selected one, under a
// name of its own; one undo takes them all back.
TEST_F(ActionsTest, PasteAddsTheWorldsOfTheLinesAsTheClientReadsThem)
{
    writeScript(kThree);
    open();
    QGuiApplication::clipboard()->setText("  /addworld -xe -T'tiny mush' New bob pw new.example.org 4000\n"
                                          "/adddiku Other o.example.org 23\n"
                                          "/addworld a h 9\n");
    selectRow(0);
    // "a" is A to the client: asked, and pasted under a name of its own.
    const auto underNewNames = [](QMessageBox* box) {
        for (QAbstractButton* button : box->buttons())
            if (button->text() == "Paste under &New Names")
                QTest::mouseClick(button, Qt::LeftButton);
    };
    EXPECT_EQ(answering({underNewNames}, [&] { pressInWindow(table(), Qt::Key_V, Qt::ControlModifier); }).size(), 1);
    // What the window system queued on closing the question (the activation).
    QCoreApplication::processEvents();
    EXPECT_EQ(column(0), (QStringList{"A", "New", "Other", "a-2", "B", "C"}));
    const auto& worlds = window->worlds();
    EXPECT_EQ(worlds[1].value(WorldKey::Type), "tiny mush");
    EXPECT_EQ(worlds[1].value(WorldKey::UseProxy), "-xe") << "the flags as written";
    EXPECT_EQ(worlds[1].value(WorldKey::Pass), "pw");
    EXPECT_EQ(worlds[2].value(WorldKey::Type), "diku");
    EXPECT_EQ(worlds[3].value(WorldKey::Host), "h");
    pressInWindow(table(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(column(0), (QStringList{"A", "B", "C"}));

    // Copied and pasted back, a world is the same but for its name.
    selectRow(1);
    pressInWindow(table(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(answering({underNewNames}, [&] { pressInWindow(table(), Qt::Key_V, Qt::ControlModifier); }).size(), 1);
    QCoreApplication::processEvents();
    ASSERT_EQ(rows(), 4);
    WorldRecord copy = window->worlds()[2];
    EXPECT_EQ(copy.value(WorldKey::World), "B-2");
    copy.set(WorldKey::World, "B");
    EXPECT_EQ(copy, window->worlds()[1]);

    // Text that holds no world line adds nothing, and says so.
    QGuiApplication::clipboard()->setText("connect bob pw");
    pressInWindow(table(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(rows(), 4);
    EXPECT_TRUE(status().contains("no world line")) << status().toStdString();
}

TEST_F(ActionsTest, TheRowsMenuActsOnTheRowUnderThePointer)
{
    writeScript(kThree);
    open();
    selectRow(0);
    const QPoint onC = table()->visualRect(table()->model()->index(2, 0)).center();
    emit table()->customContextMenuRequested(onC);
    auto* menu = table()->findChild<QMenu*>("menuWorld");
    ASSERT_NE(menu, nullptr);
    QStringList texts;
    for (QAction* action : menu->actions())
        if (!action->isSeparator())
            texts << action->text();
    EXPECT_EQ(texts, (QStringList{"&Edit…", "Duplicate World", "Delete World", "&Copy", "Copy with &Password",
                                  "P&aste", "Test Co&nnection…", "Move World Up", "Move World Down"}));
    EXPECT_EQ(cell(selected(), 0), "C") << "the row under the pointer is the one acted on";
    for (QAction* action : menu->actions())
        if (action->text() == "Delete World")
            action->trigger();
    menu->close();
    EXPECT_EQ(column(0), (QStringList{"A", "B"}));
}

// From the keyboard (the Menu key, or Shift+F10 where there is none) the
// row's menu opens once, for the selected row, with its first item
// highlighted: Return then edits that world. The Menu key arrives as a
// desktop's window system sends it: the key, then a context menu event.
TEST_F(ActionsTest, TheKeysOfTheRowsMenuOpenItOnceReadyForReturn)
{
    const std::vector<std::pair<const char*, std::function<void()>>> keys{
        {"Menu",
         [&] {
             QTest::keyClick(table(), Qt::Key_Menu);
             QContextMenuEvent fromKeyboard(QContextMenuEvent::Keyboard, QPoint(1, 1), table()->mapToGlobal(QPoint(1, 1)));
             QApplication::sendEvent(table(), &fromKeyboard);
         }},
        {"Shift+F10", [&] { QTest::keyClick(table(), Qt::Key_F10, Qt::ShiftModifier); }},
    };
    for (const auto& [name, press] : keys) {
        SCOPED_TRACE(name);
        writeScript(kThree);
        open();
        selectRow(1);
        table()->setFocus();
        press();
        QList<QMenu*> shown;
        for (QMenu* menu : table()->findChildren<QMenu*>("menuWorld"))
            if (menu->isVisible())
                shown << menu;
        ASSERT_EQ(shown.size(), 1);
        ASSERT_NE(shown.first()->activeAction(), nullptr);
        EXPECT_EQ(shown.first()->activeAction()->text(), "&Edit…");
        EXPECT_EQ(cell(selected(), 0), "B") << "the menu acts on the selected row";
        shown.first()->close();
    }
}

// A world line pasted into the editor fills its fields, flags as written.
TEST_F(ActionsTest, AWorldLinePastedIntoTheEditorFillsIt)
{
    writeScript(kThree);
    open();
    QGuiApplication::clipboard()->setText("/addworld -xe -Tlp Pasted bob pw p.example.org 4000 p.tf\n");
    const std::string saved = [&] {
        inEditor([&] { click("buttonAddWorld"); }, [&](QDialog*) {
            pressInWindow(widget<QLineEdit>("textWorldName"), Qt::Key_V, Qt::ControlModifier);
            EXPECT_EQ(widget<QLineEdit>("textWorldName")->text(), "Pasted");
            EXPECT_EQ(widget<QLineEdit>("textHost")->text(), "p.example.org");
            EXPECT_TRUE(widget<QCheckBox>("checkSecure")->isChecked());
            click("buttonWorldOK");
        });
        printedBy([&] { pressInWindow(table(), Qt::Key_S, Qt::ControlModifier); });
        return readFile(scriptPath());
    }();
    EXPECT_NE(saved.find("/addworld -xe -Tlp Pasted bob pw p.example.org 4000 p.tf\n"), std::string::npos) << saved;
    // Other text is pasted into the field as usual.
    QGuiApplication::clipboard()->setText("plain");
    inEditor([&] { click("buttonAddWorld"); }, [&](QDialog*) {
        pressInWindow(widget<QLineEdit>("textHost"), Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(widget<QLineEdit>("textHost")->text(), "plain");
    });
}

} // namespace
