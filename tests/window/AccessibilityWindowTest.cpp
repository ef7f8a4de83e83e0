// The window as assistive technology and a keyboard user meet it: read
// through Qt's own accessibility interfaces, the ones the platform's bridge
// (AT-SPI on Linux) serves to a screen reader.

#include "WindowFixture.h"

#include <QAccessible>
#include <QCheckBox>
#include <QAbstractItemView>
#include <QComboBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QMessageBox>
#include <QScreen>
#include <QStyleFactory>
#include <QToolButton>
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include <cmath>
#include <map>
#include <vector>

namespace {

using wevel::WorldKey;

// What an accessibility event told: its kind, its object and any text it carried.
struct Heard {
    QAccessible::Event type;
    QObject* object;
    QString text;
    int child = -1;
};
std::vector<Heard>* g_heard = nullptr;

void hear(QAccessibleEvent* event)
{
    if (!g_heard)
        return;
    QString text;
    switch (event->type()) {
    case QAccessible::TextInserted:
        text = static_cast<QAccessibleTextInsertEvent*>(event)->textInserted();
        break;
    case QAccessible::TextRemoved:
        text = static_cast<QAccessibleTextRemoveEvent*>(event)->textRemoved();
        break;
    case QAccessible::TextUpdated: {
        auto* e = static_cast<QAccessibleTextUpdateEvent*>(event);
        text = e->textRemoved() + QLatin1Char('|') + e->textInserted();
        break;
    }
    case QAccessible::ValueChanged:
        text = static_cast<QAccessibleValueChangeEvent*>(event)->value().toString();
        break;
    case QAccessible::ObjectShow:
        // A notification coming into view is read out: what it says then.
        if (QAccessibleInterface* shown = event->accessibleInterface(); shown && shown->role() == QAccessible::Notification)
            text = shown->text(QAccessible::Name);
        break;
    default:
        break;
    }
    g_heard->push_back({event->type(), event->object(), text, event->child()});
}

// Accessibility switched on as a screen reader switches it on, with every
// event that would reach the platform's bridge heard.
class AccessibleWindowTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        QPlatformAccessibility* platform = QGuiApplicationPrivate::platformIntegration()->accessibility();
        ASSERT_NE(platform, nullptr);
        platform->setActive(true);
        g_heard = &heard;
        // The window puts its own handler in front of this one when it opens.
        QAccessible::installUpdateHandler(&hear);
    }
    void TearDown() override
    {
        window.reset();
        g_heard = nullptr;
        QAccessible::installUpdateHandler(nullptr);
        QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(false);
        WindowTest::TearDown();
    }

    // How often `words` were read out, wherever the focus was.
    int timesSaid(const QString& words) const
    {
        int times = 0;
        for (const Heard& h : heard)
            times += h.type == QAccessible::ObjectShow && !words.isEmpty() && h.text == words;
        return times;
    }
    bool heardSaid(const QString& words) const { return timesSaid(words) > 0; }
    bool heardCaretOf(const QObject* field) const
    {
        return std::any_of(heard.begin(), heard.end(), [field](const Heard& h) {
            return h.object == field && h.type == QAccessible::TextCaretMoved;
        });
    }

    static QAccessibleInterface* a11y(QObject* object) { return QAccessible::queryAccessibleInterface(object); }
    static QString name(QObject* object) { return a11y(object)->text(QAccessible::Name); }
    static QString description(QObject* object) { return a11y(object)->text(QAccessible::Description); }

    std::vector<Heard> heard;
};

struct Control {
    QAccessible::Role role;
    QString name;
};

// Every control the keyboard reaches in the tree under `root`, by object
// name (a part without one by its owner's), with its role and name. The
// cells of a table and the list of a closed pop-up are not walked into.
std::map<QString, Control> focusableControls(QAccessibleInterface* root)
{
    std::map<QString, Control> found;
    std::vector<QAccessibleInterface*> todo{root};
    while (!todo.empty()) {
        QAccessibleInterface* iface = todo.back();
        todo.pop_back();
        const QAccessible::State state = iface->state();
        if (state.invisible)
            continue;
        if (state.focusable && iface->object() && iface->object() != root->object()) {
            QString key = iface->object()->objectName();
            if (key.isEmpty() || key.startsWith(QLatin1String("qt_")))
                key = iface->object()->parent()->objectName() + QLatin1String("/")
                      + QString::fromLatin1(iface->object()->metaObject()->className());
            for (int n = 2; found.count(key); ++n) // parts without names, such as a box's buttons
                key = key.section(QLatin1Char('#'), 0, 0) + QLatin1Char('#') + QString::number(n);
            found[key] = {iface->role(), iface->text(QAccessible::Name)};
        }
        if (iface->role() == QAccessible::Table)
            continue;
        for (int i = 0; i < iface->childCount(); ++i)
            if (QAccessibleInterface* child = iface->child(i))
                todo.push_back(child);
    }
    return found;
}

void expectControls(const std::map<QString, Control>& found, const std::map<QString, Control>& expected)
{
    for (const auto& [key, control] : found) {
        const auto want = expected.find(key);
        if (want == expected.end()) {
            ADD_FAILURE() << "a focusable control this table does not know: " << key.toStdString()
                          << " named \"" << control.name.toStdString() << "\"";
            continue;
        }
        EXPECT_EQ(control.role, want->second.role) << key.toStdString();
        EXPECT_EQ(control.name, want->second.name) << key.toStdString();
    }
    for (const auto& [key, control] : expected)
        EXPECT_TRUE(found.count(key)) << "not reachable: " << key.toStdString();
}

const std::string kThree = "/lcd /old/scripts\n"
                           "/addworld -T'tiny' A ca pa ha 1\n"
                           "/addworld -p -T'lp' B cb pb-secret elsewhere.example.org 2\n"
                           "/addworld -T'tiny' C cc pc hc 3\n";

// ---------------------------------------------------------------- Names

TEST_F(AccessibleWindowTest, EveryControlOfTheMainWindowHasARoleAndAName)
{
    writeScript(kThree);
    open();
    widget<QLabel>("textStatus")->show(); // reachable while it shows a message
    using R = QAccessible::Role;
    expectControls(focusableControls(a11y(window.get())),
                   {
                       {"checkUseVisual", {R::CheckBox, "Visual screen mode (separate input window)"}},
                       {"checkUseMore", {R::CheckBox, "Pause output at each screenful (more)"}},
                       {"checkAllowRedef", {R::CheckBox, "Allow redefining macros"}},
                       {"popupISize", {R::ComboBox, "Input window size (lines):"}},
                       {"popupDefMatch", {R::ComboBox, "Default matching style:"}},
                       {"textScriptFolder", {R::EditableText, "Script folder:"}},
                       {"buttonBrowseFolder", {R::Button, "Browse for the script folder"}},
                       {"tableWorlds", {R::Table, "Worlds"}},
                       {"buttonAddWorld", {R::Button, "Add…"}},
                       {"buttonEditWorld", {R::Button, "Edit…"}},
                       {"buttonDuplicateWorld", {R::Button, "Duplicate…"}},
                       {"buttonDeleteWorld", {R::Button, "Delete"}},
                       {"buttonMoveUp", {R::Button, "Move up"}},
                       {"buttonMoveDown", {R::Button, "Move down"}},
                       {"textFilter", {R::EditableText, "Filter:"}},
                       {"buttonUndo", {R::Button, "Undo"}},
                       {"buttonRedo", {R::Button, "Redo"}},
                       {"textStatus", {R::StaticText, "Status"}},
                       {"buttonReview", {R::Button, "Review Changes…"}},
                       {"buttonCancel", {R::Button, "Cancel"}},
                       {"buttonSave", {R::Button, "Save"}},
                   });
    // A pop-up is named by its label; its value is its value.
    EXPECT_EQ(a11y(widget<QComboBox>("popupISize"))->text(QAccessible::Value),
              widget<QComboBox>("popupISize")->currentText());
    EXPECT_NE(name(widget<QComboBox>("popupISize")), widget<QComboBox>("popupISize")->currentText());
    EXPECT_EQ(a11y(widget<QLineEdit>("textScriptFolder"))->text(QAccessible::Value), "/old/scripts");
    // Descriptions say more, and give the keys.
    for (const char* w : {"checkUseVisual", "popupISize", "textScriptFolder", "buttonBrowseFolder", "tableWorlds",
                          "buttonAddWorld", "buttonEditWorld", "buttonDuplicateWorld", "buttonDeleteWorld",
                          "buttonMoveUp", "buttonMoveDown", "textFilter", "buttonUndo", "buttonRedo",
                          "buttonReview", "buttonCancel", "buttonSave"})
        EXPECT_FALSE(description(widget<QWidget>(w)).isEmpty()) << w;
    EXPECT_TRUE(description(table()).contains("Return")) << description(table()).toStdString();
}

TEST_F(AccessibleWindowTest, EveryControlOfTheEditorHasARoleAndAName)
{
    writeScript(kThree);
    open();
    selectRow(1);
    std::map<QString, Control> found;
    QString typeValue;
    const auto visit = inEditor([&] { click("buttonEditWorld"); }, [&](QDialog* panel) {
        found = focusableControls(a11y(panel));
        typeValue = a11y(widget<QComboBox>("comboType"))->text(QAccessible::Value);
        panel->reject();
    });
    ASSERT_TRUE(visit.opened);
    using R = QAccessible::Role;
    expectControls(found, {
                              {"comboType", {R::ComboBox, "Type:"}},
                              {"comboType/ByteLineEdit", {R::EditableText, "Type"}},
                              {"textWorldName", {R::EditableText, "World:"}},
                              {"textCharacter", {R::EditableText, "Character:"}},
                              {"textPassword", {R::EditableText, "Password:"}},
                              {"textConfPass", {R::EditableText, "Confirm password:"}},
                              {"textHost", {R::EditableText, "Host:"}},
                              {"textPort", {R::EditableText, "Port:"}},
                              {"buttonTestConnection", {R::Button, "Test Connection"}},
                              {"checkSecure", {R::CheckBox, "Secure connection (SSL/TLS)"}},
                              {"checkDirect", {R::CheckBox, "Connect directly, not through the proxy"}},
                              {"checkEcho", {R::CheckBox, "Echo what is sent"}},
                              {"textLocalAddress", {R::EditableText, "Local address:"}},
                              {"textFile", {R::EditableText, "File to load:"}},
                              {"buttonBrowseFile", {R::Button, "Browse for the file to load"}},
                              {"buttonWorldCancel", {R::Button, "Cancel"}},
                              {"buttonWorldOK", {R::Button, "OK"}},
                          });
    EXPECT_EQ(typeValue, "lp");
    // The closed editor is no window a reader is offered: not shown.
    QAccessibleInterface* app = a11y(qApp);
    for (int i = 0; i < app->childCount(); ++i) {
        if (app->child(i)->object() == widget<QDialog>("panelWorld")) {
            EXPECT_TRUE(app->child(i)->state().invisible);
        }
    }
    EXPECT_TRUE(a11y(widget<QDialog>("panelWorld"))->state().invisible);
}

TEST_F(AccessibleWindowTest, CellsAreReadWithTheirColumn)
{
    writeScript(kThree);
    open();
    QAccessibleTableInterface* grid = a11y(table())->tableInterface();
    ASSERT_NE(grid, nullptr);
    const int host = static_cast<int>(std::find(WorldTableModel::kColumnIdentifiers.begin(),
                                                WorldTableModel::kColumnIdentifiers.end(), "Host")
                                      - WorldTableModel::kColumnIdentifiers.begin());
    QAccessibleInterface* cell = grid->cellAt(1, host);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->text(QAccessible::Name), "Host: elsewhere.example.org");
    const QList<QAccessibleInterface*> headers = cell->tableCellInterface()->columnHeaderCells();
    ASSERT_EQ(headers.size(), 1);
    EXPECT_EQ(headers.first()->text(QAccessible::Name), "Host");
}

// A pop-up's value is its text, as a reader reads it; a change is told as
// the new value, and the list's selected item is the value.
TEST_F(AccessibleWindowTest, PopupsSayTheirValueAndTellItsChanges)
{
    writeScript(kThree);
    open();
    for (const std::string& popupName : settingPopups()) {
        const char* name = popupName.c_str();
        SCOPED_TRACE(name);
        auto* popup = widget<QComboBox>(name);
        QAccessibleTextInterface* text = a11y(popup)->textInterface();
        ASSERT_NE(text, nullptr) << "the value is readable as text";
        EXPECT_EQ(text->text(0, text->characterCount()), popup->currentText());
        heard.clear();
        pressInWindow(popup, Qt::Key_Down);
        const QString now = popup->currentText();
        EXPECT_EQ(text->text(0, text->characterCount()), now);
        EXPECT_TRUE(std::any_of(heard.begin(), heard.end(), [&](const Heard& h) {
            return h.type == QAccessible::ValueChanged && h.object == popup && h.text == now;
        })) << "the change is told with the new value";
        QAccessibleInterface* list = a11y(popup->view());
        ASSERT_NE(list, nullptr);
        const QModelIndexList picked = popup->view()->selectionModel()->selectedIndexes();
        ASSERT_FALSE(picked.isEmpty()) << "the list has a selected item";
        EXPECT_EQ(picked.first().data().toString(), now);
    }
}

// What the bold name and the padlock show is in the cell's description, and
// the parts Qt makes without a name have one.
TEST_F(AccessibleWindowTest, StartWorldAndUnnamedPartsAreSaid)
{
    writeScript("/addworld default bob pw\n/addworld -x First h 1\n/addworld Second h 2\n");
    open();
    QAccessibleTableInterface* grid = a11y(table())->tableInterface();
    ASSERT_NE(grid, nullptr);
    const int nameColumn = static_cast<int>(std::find(WorldTableModel::kColumnIdentifiers.begin(),
                                                WorldTableModel::kColumnIdentifiers.end(), "World")
                                      - WorldTableModel::kColumnIdentifiers.begin());
    const QString first = grid->cellAt(1, nameColumn)->text(QAccessible::Description);
    EXPECT_TRUE(first.contains("connects to this world")) << first.toStdString();
    EXPECT_TRUE(first.contains("securely")) << first.toStdString();
    EXPECT_FALSE(grid->cellAt(0, nameColumn)->text(QAccessible::Description).contains("connects to this world"));
    EXPECT_FALSE(grid->cellAt(2, nameColumn)->text(QAccessible::Description).contains("connects to this world"));

    const QList<QToolButton*> clear = widget<QLineEdit>("textFilter")->findChildren<QToolButton*>();
    ASSERT_FALSE(clear.isEmpty());
    for (QToolButton* button : clear)
        EXPECT_EQ(name(button), "Clear the filter");

    // The type list's columns are named, not numbered.
    buildEditor();
    QAbstractItemModel* types = window->findChild<QComboBox*>("comboType")->model();
    for (int column = 0; column < 2; ++column) {
        const QString heading = types->headerData(column, Qt::Horizontal).toString();
        EXPECT_FALSE(heading.isEmpty());
        EXPECT_NE(heading, QString::number(column + 1));
    }
}

TEST_F(AccessibleWindowTest, EmptyTableSaysHowToAddAWorld)
{
    open();
    EXPECT_TRUE(description(table()).contains("Ctrl+N")) << description(table()).toStdString();
    inEditor([&] { click("buttonAddWorld"); }, [&](QDialog*) {
        fillEditor("tiny", "W", "c", "p", "p", "h", "1");
        click("buttonWorldOK");
    });
    ASSERT_EQ(rows(), 1);
    EXPECT_FALSE(description(table()).contains("No worlds")) << description(table()).toStdString();

    // Emptied by the filter, it says so instead.
    widget<QLineEdit>("textFilter")->setText("zzz");
    ASSERT_EQ(rows(), 0);
    EXPECT_TRUE(description(table()).contains("No world matches the filter \"zzz\"")) << description(table()).toStdString();
    widget<QLineEdit>("textFilter")->clear();
    EXPECT_FALSE(description(table()).contains("No world")) << description(table()).toStdString();
}

// The question asked before unsaved work is dropped: an alert whose every
// button has a name, with the focus on going back.
TEST_F(AccessibleWindowTest, UnsavedChangesQuestionIsAnAlertWithNamedButtons)
{
    writeScript(kThree);
    open();
    widget<QCheckBox>("checkUseVisual")->click();
    std::map<QString, Control> found;
    QAccessible::Role role = QAccessible::NoRole;
    QString text;
    QWidget* focus = nullptr;
    QWidget* cancel = nullptr;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        QAccessibleInterface* i = a11y(box);
        role = i->role();
        text = i->text(QAccessible::Name) + QLatin1Char(' ') + i->text(QAccessible::Value)
               + QLatin1Char(' ') + i->text(QAccessible::Description);
        found = focusableControls(i);
        focus = box->focusWidget();
        cancel = box->button(QMessageBox::Cancel);
        box->button(QMessageBox::Cancel)->click();
    });
    timer.start(0);
    click("buttonCancel");
    ASSERT_FALSE(found.empty()) << "the question was asked";
    EXPECT_EQ(role, QAccessible::AlertMessage);
    EXPECT_TRUE(text.contains("~/.wevelrc")) << text.toStdString();
    std::set<QString> buttons;
    for (const auto& [key, control] : found) {
        if (control.role == QAccessible::Button)
            buttons.insert(control.name);
        else // its texts, which the keyboard can select and copy
            EXPECT_TRUE(control.role == QAccessible::StaticText && !control.name.isEmpty()) << key.toStdString();
    }
    EXPECT_EQ(buttons, (std::set<QString>{"Save", "Discard", "Back to the Window"}));
    EXPECT_EQ(focus, cancel) << "the focus is on going back";
}

// A question Save asks before it writes: an alert too, its buttons named,
// going back the default.
TEST_F(AccessibleWindowTest, SaveQuestionIsAnAlertWithNamedButtons)
{
    writeScript(kThree, 0400);
    open();
    std::map<QString, Control> found;
    QAccessible::Role role = QAccessible::NoRole;
    QString title;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        role = a11y(box)->role();
        title = a11y(box)->text(QAccessible::Name);
        found = focusableControls(a11y(box));
        EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::Cancel));
        box->button(QMessageBox::Cancel)->click();
    });
    timer.start(0);
    const std::string out = printedBy([&] { click("buttonSave"); });
    EXPECT_EQ(out, "") << "going back writes nothing";
    EXPECT_EQ(role, QAccessible::AlertMessage);
    EXPECT_FALSE(title.isEmpty());
    std::set<QString> buttons;
    for (const auto& [key, control] : found)
        if (control.role == QAccessible::Button)
            buttons.insert(control.name);
    EXPECT_EQ(buttons, (std::set<QString>{"Replace", "Back to the Window"}));
}

// ---------------------------------------------------------------- Messages

TEST_F(AccessibleWindowTest, RefusedWorldIsAnnouncedAndFocusGoesToTheField)
{
    writeScript(kThree);
    open();
    selectRow(0);
    QWidget* focus = nullptr;
    QString said;
    bool alerted = false;
    inEditor([&] { click("buttonEditWorld"); }, [&](QDialog* panel) {
        QApplication::setActiveWindow(panel);
        widget<QLineEdit>("textHost")->setText("two words");
        heard.clear();
        click("buttonWorldOK");
        focus = QApplication::focusWidget();
        said = description(widget<QLineEdit>("textHost"));
        alerted = heardSaid(widget<QLabel>("labelWorldError")->text());
    });
    EXPECT_TRUE(alerted) << "an alert from the error line";
    EXPECT_EQ(focus, widget<QLineEdit>("textHost")) << "focus on the field to fix";
    EXPECT_TRUE(said.contains("The host cannot contain spaces")) << said.toStdString();
}

TEST_F(AccessibleWindowTest, WarningIsAnnouncedOnceAndTiedToItsFields)
{
    open();
    QString before, hostSays;
    int alerts = 0;
    inEditor([&] { click("buttonAddWorld"); }, [&](QDialog* panel) {
        QApplication::setActiveWindow(panel);
        before = widget<QLabel>("labelWorldWarning")->text();
        heard.clear();
        QLineEdit* name = widget<QLineEdit>("textWorldName");
        name->setFocus();
        QTest::keyClicks(name, "Elsewhere");
        // Past the host and the port, left empty.
        widget<QWidget>("textHost")->setFocus();
        widget<QWidget>("textPort")->setFocus();
        widget<QWidget>("textCharacter")->setFocus();
        alerts = timesSaid(widget<QLabel>("labelWorldWarning")->text());
        hostSays = description(widget<QLineEdit>("textHost"));
    });
    EXPECT_EQ(before, "") << "an empty form warns of nothing yet";
    EXPECT_EQ(alerts, 1) << "announced as it appears, not at every key";
    EXPECT_TRUE(hostSays.contains("a host and a port")) << hostSays.toStdString();
}

TEST_F(AccessibleWindowTest, FailedSaveIsAnnouncedAndTakesTheFocus)
{
    writeScript(kThree);
    open();
    takeHomeAway();
    heard.clear();
    const std::string out = printedBy([&] { click("buttonSave"); });
    EXPECT_EQ(out, "");
    QLabel* line = widget<QLabel>("textStatus");
    EXPECT_TRUE(heardSaid(line->text()));
    EXPECT_EQ(QApplication::focusWidget(), line) << "the message can be read and copied";
    EXPECT_TRUE(description(line).startsWith("Not saved")) << description(line).toStdString();
    EXPECT_TRUE(line->text().contains(QString::fromStdString(home + "/.wevelrc"))) << "names the file";
}

// A pasted line break shows as a mark, and is still refused as one: Save
// takes the user to the field that holds it.
TEST_F(AccessibleWindowTest, LineBreakShowsAsAMarkAndIsRefused)
{
    writeScript(kThree);
    open();
    const QChar mark(0x23CE);
    QLineEdit* folder = widget<QLineEdit>("textScriptFolder");
    folder->setText("/tmp\n/quit");
    EXPECT_EQ(folder->text(), QString("/tmp") + mark + "/quit");

    heard.clear();
    const std::string out = printedBy([&] { click("buttonSave"); });
    EXPECT_EQ(out, "");
    EXPECT_TRUE(status().contains(mark)) << status().toStdString();
    EXPECT_TRUE(heardSaid(status()));
    EXPECT_EQ(QApplication::focusWidget(), folder);
    EXPECT_TRUE(description(folder).startsWith("Not saved")) << description(folder).toStdString();

    selectRow(0);
    QString shown, error;
    inEditor([&] { click("buttonEditWorld"); }, [&](QDialog*) {
        widget<QLineEdit>("textHost")->setText("h\r\n/quit");
        shown = widget<QLineEdit>("textHost")->text();
        click("buttonWorldOK");
        error = widget<QLabel>("labelWorldError")->text();
    });
    EXPECT_EQ(shown, QString("h") + mark + mark + "/quit");
    EXPECT_TRUE(error.contains("line break")) << error.toStdString();

    // Once the mark is gone, the message and the description go with it.
    folder->setText("/tmp");
    const std::string saved = printedBy([&] { click("buttonSave"); });
    EXPECT_NE(saved.find("/lcd /tmp\n"), std::string::npos);
}

TEST_F(AccessibleWindowTest, RefusedFolderIsAnnounced)
{
    writeScript(kThree);
    const QString chosen = QString::fromStdString(home + "/evil\nquit");
    ASSERT_EQ(::mkdir(chosen.toLocal8Bit().constData(), 0700), 0);
    open();
    click("buttonBrowseFolder");
    QFileDialog* chooser = window->findChild<QFileDialog*>();
    ASSERT_NE(chooser, nullptr);
    QLineEdit* fileName = chooser->findChild<QLineEdit*>("fileNameEdit");
    fileName->setText(chosen);
    heard.clear();
    QTest::keyClick(fileName, Qt::Key_Return);
    EXPECT_TRUE(heardSaid(status()));
    EXPECT_TRUE(status().contains(QString::fromStdString(home + "/evil") + QChar(0x23CE) + "quit"))
        << "the line break is shown as a mark: " << status().toStdString();
    EXPECT_EQ(QApplication::focusWidget(), widget<QPushButton>("buttonBrowseFolder"));
    EXPECT_TRUE(description(widget<QPushButton>("buttonBrowseFolder")).contains("line break"));
}

// ---------------------------------------------------------------- Passwords

TEST_F(AccessibleWindowTest, NoEventCarriesThePassword)
{
    writeScript(kThree);
    open();
    selectRow(1);
    QStringList readBack;
    inEditor([&] { click("buttonEditWorld"); }, [&](QDialog* panel) {
        QApplication::setActiveWindow(panel);
        QLineEdit* pass = widget<QLineEdit>("textPassword");
        pass->setFocus();
        QTest::keyClick(pass, Qt::Key_End);
        QTest::keyClicks(pass, "-more");
        QTest::keyClick(pass, Qt::Key_Backspace);
        for (QLineEdit* f : {pass, widget<QLineEdit>("textConfPass")}) {
            QAccessibleInterface* i = a11y(f);
            readBack << i->text(QAccessible::Name) << i->text(QAccessible::Value)
                     << i->text(QAccessible::Description) << i->textInterface()->text(0, f->text().size())
                     << f->toolTip();
        }
        panel->reject();
    });
    // Add right after Edit empties both fields.
    inEditor([&] { click("buttonAddWorld"); }, [](QDialog* panel) { panel->reject(); });

    int maskedTextEvents = 0;
    for (const Heard& h : heard) {
        for (const char* secret : {"pb-secret", "-mor", "ecret"})
            EXPECT_FALSE(h.text.contains(secret)) << "event " << h.type << " carries \"" << h.text.toStdString() << "\"";
        if (h.object == widget<QLineEdit>("textPassword") && h.type == QAccessible::TextInserted && !h.text.isEmpty())
            ++maskedTextEvents;
    }
    EXPECT_GE(maskedTextEvents, 5) << "the bridge still hears that the field changed";
    for (const QString& text : readBack)
        EXPECT_FALSE(text.contains("secret")) << text.toStdString();
    for (int c = 0; c < table()->model()->columnCount(); ++c)
        EXPECT_FALSE(cell(1, c).contains("secret")) << "no column shows it";
}

// ---------------------------------------------------------------- Keyboard

// One whole job with the keyboard alone: add a world with every field,
// edit one, delete another, choose a folder, save.
TEST_F(AccessibleWindowTest, WholeJobByKeyboardAlone)
{
    writeScript(kThree);
    const QString folder = QString::fromStdString(home + "/my scripts");
    ASSERT_EQ(::mkdir(folder.toLocal8Bit().constData(), 0700), 0);
    open();
    QApplication::setActiveWindow(window.get());
    const auto key = [](int k, Qt::KeyboardModifiers m = {}) {
        QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(k), m);
    };
    const auto type = [](const char* text) { QTest::keyClicks(QApplication::focusWidget(), text); };
    ASSERT_EQ(QApplication::focusWidget(), table()) << "the keys start on the worlds";

    // Add, every field in Tab order.
    const auto added = inEditor([&] { key(Qt::Key_N, Qt::ControlModifier); }, [&](QDialog* panel) {
        QApplication::setActiveWindow(panel);
        for (const char* text : {"tiny.mush", "New", "me", "pw", "pw", "new.example.org", "4000"}) {
            type(text);
            key(Qt::Key_Tab);
        }
        // The port's connection test, and the world's options, left as they are.
        for (const char* option : {"buttonTestConnection", "checkSecure", "checkDirect", "checkEcho", "textLocalAddress", "textFile",
                                   "buttonBrowseFile"}) {
            EXPECT_EQ(QApplication::focusWidget(), widget<QWidget>(option));
            key(Qt::Key_Tab);
        }
        EXPECT_EQ(QApplication::focusWidget(), widget<QPushButton>("buttonWorldCancel"));
        key(Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), widget<QPushButton>("buttonWorldOK"));
        key(Qt::Key_Return);
    });
    EXPECT_FALSE(added.leftOpen);
    ASSERT_EQ(rows(), 4);
    ASSERT_EQ(QApplication::focusWidget(), table()) << "back to the worlds";

    // Edit the first world: Ctrl+Home and Space select it, Return edits;
    // to Host, replace it, Return.
    key(Qt::Key_Home, Qt::ControlModifier);
    key(Qt::Key_Space);
    ASSERT_EQ(table()->selectionModel()->selectedRows().value(0).row(), 0);
    const auto edited = inEditor([&] { key(Qt::Key_Return); }, [&](QDialog* panel) {
        QApplication::setActiveWindow(panel);
        key(Qt::Key_H, Qt::AltModifier);
        EXPECT_EQ(QApplication::focusWidget(), widget<QLineEdit>("textHost"));
        key(Qt::Key_A, Qt::ControlModifier);
        type("first.example.org");
        EXPECT_EQ(widget<QLineEdit>("textHost")->text(), "first.example.org");
        EXPECT_EQ(widget<QLineEdit>("textWorldName")->text(), "A");
        key(Qt::Key_Return);
    });
    EXPECT_TRUE(edited.opened);
    EXPECT_FALSE(edited.leftOpen);
    EXPECT_EQ(QApplication::focusWidget(), table()) << "back to the worlds";

    // Delete the third world (C).
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    key(Qt::Key_Delete);
    ASSERT_EQ(column(0), (QStringList{"A", "B", "New"}));

    // Choose the folder: Alt+B, type its path, Return.
    key(Qt::Key_B, Qt::AltModifier);
    // A button's mnemonic presses it as a click would be seen: a moment later.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->findChild<QFileDialog*>() != nullptr; }));
    QFileDialog* chooser = window->findChild<QFileDialog*>();
    QApplication::setActiveWindow(chooser);
    QLineEdit* fileName = chooser->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(fileName, nullptr);
    EXPECT_EQ(QApplication::focusWidget(), fileName) << "the chooser starts where a path is typed";
    key(Qt::Key_A, Qt::ControlModifier);
    type(folder.toUtf8().constData());
    key(Qt::Key_Return);
    QCoreApplication::processEvents(); // the window's activation, queued as it closed
    EXPECT_EQ(widget<QLineEdit>("textScriptFolder")->text(), folder);
    EXPECT_EQ(QApplication::focusWidget(), widget<QLineEdit>("textScriptFolder")) << "the keys are back";

    // Save.
    const std::string out = printedBy([&] { key(Qt::Key_S, Qt::ControlModifier); });
    EXPECT_NE(out.find("/lcd " + folder.toStdString() + "\n"), std::string::npos) << out << status().toStdString();
    const std::string saved = readFile(scriptPath());
    EXPECT_NE(saved.find("/addworld -Ttiny A ca pa first.example.org 1\n"
                         "/addworld -p -T'lp' B cb pb-secret elsewhere.example.org 2\n"
                         "/addworld -Ttiny.mush New me pw new.example.org 4000\n"),
              std::string::npos)
        << saved;
    EXPECT_EQ(saved.find(" C cc "), std::string::npos);
}

// A message on show is in the Tab order where it is read: after the
// worlds' buttons, before Undo; nothing traps the focus.
TEST_F(AccessibleWindowTest, TabReachesTheMessageInReadingOrder)
{
    writeScript(kThree);
    open();
    QApplication::setActiveWindow(window.get());
    widget<QCheckBox>("checkUseMore")->click(); // something to undo
    takeHomeAway();
    printedBy([&] { click("buttonSave"); });
    ASSERT_FALSE(status().isEmpty());
    // The first world is selected: it can move down, not up.
    const char* order[] = {"buttonDeleteWorld", "buttonMoveDown", "textStatus", "buttonUndo", "buttonReview",
                           "buttonCancel", "buttonSave", "checkUseVisual"};
    widget<QWidget>(order[0])->setFocus();
    for (std::size_t i = 1; i < std::size(order); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), widget<QWidget>(order[i])) << "after " << order[i - 1] << " came " << QApplication::focusWidget()->objectName().toStdString();
    }
}

// The current row is framed while the table has the focus, in a colour that
// stands out from the selection, and only then.
TEST_F(AccessibleWindowTest, FocusedTableFramesTheCurrentRow)
{
    writeScript(kThree);
    open();
    QApplication::setActiveWindow(window.get());
    selectRow(1);
    const QRect row = table()->visualRect(table()->model()->index(1, 0));
    const QPoint onFrame(row.left() + 1, row.center().y());
    const auto colourAt = [&] { return table()->viewport()->grab().toImage().pixelColor(onFrame); };
    table()->setFocus();
    ASSERT_TRUE(table()->hasFocus());
    // Of the two text colours, the one that stands out more from the selection.
    const QColor framed = colourAt();
    const QPalette palette = table()->palette();
    EXPECT_TRUE(framed == palette.color(QPalette::Text) || framed == palette.color(QPalette::HighlightedText))
        << framed.name().toStdString();
    widget<QWidget>("buttonAddWorld")->setFocus();
    EXPECT_NE(colourAt(), framed);
}

// Only the focused button of the editor is outlined: Cancel takes the
// Return key, and the outline, from OK while it has the focus.
TEST_F(AccessibleWindowTest, OnlyTheFocusedEditorButtonIsOutlined)
{
    open();
    bool okDefaultWhileCancelFocused = true, okDefaultInAField = false;
    inEditor([&] { click("buttonAddWorld"); }, [&](QDialog* panel) {
        QApplication::setActiveWindow(panel);
        okDefaultInAField = widget<QPushButton>("buttonWorldOK")->isDefault();
        widget<QPushButton>("buttonWorldCancel")->setFocus();
        okDefaultWhileCancelFocused = widget<QPushButton>("buttonWorldOK")->isDefault();
        panel->reject();
    });
    EXPECT_TRUE(okDefaultInAField) << "Return in a field is OK";
    EXPECT_FALSE(okDefaultWhileCancelFocused);
}

// ---------------------------------------------------------------- Layout and colours

TEST_F(AccessibleWindowTest, HostAndNameTakeTheRoom)
{
    writeScript(kThree);
    open();
    window->resize(900, 500);
    QCoreApplication::processEvents();
    QHeaderView* header = table()->horizontalHeader();
    const auto width = [&](std::string_view id) {
        const auto& ids = WorldTableModel::kColumnIdentifiers;
        return header->sectionSize(static_cast<int>(std::find(ids.begin(), ids.end(), id) - ids.begin()));
    };
    EXPECT_GT(width("Host"), width("Port"));
    EXPECT_GT(width("Host"), width("Type"));
    EXPECT_GT(width("World"), width("Port"));
    EXPECT_GE(width("Host"), table()->fontMetrics().horizontalAdvance("elsewhere.example.org"))
        << "a usual host shows whole";
    EXPECT_GE(width("Type"), table()->fontMetrics().horizontalAdvance("tiny.mush"));
}

// With a large system font the window still fits the screen, with no
// field or button squeezed below the height its text needs: what does not
// fit scrolls.
TEST_F(AccessibleWindowTest, WindowFitsTheScreenWithLargeText)
{
    writeScript(kThree);
    const QFont normal = QApplication::font();
    for (const double scale : {1.0, 2.5}) {
        QFont large = normal;
        large.setPointSizeF(normal.pointSizeF() * scale);
        QApplication::setFont(large);
        open();
        const QRect room = window->screen()->availableGeometry();
        EXPECT_LE(window->frameGeometry().width(), room.width()) << scale;
        EXPECT_LE(window->frameGeometry().height(), room.height()) << scale;
        for (QWidget* w : window->findChildren<QWidget*>()) {
            if (!w->isVisible() || w->window() != window.get())
                continue;
            if (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractButton*>(w)) {
                EXPECT_GE(w->height(), w->minimumSizeHint().height())
                    << w->objectName().toStdString() << " at " << scale;
            }
        }
        // The editor too: its fields scroll, its messages and buttons stay.
        selectRow(0);
        inEditor([&] { click("buttonEditWorld"); }, [&](QDialog* panel) {
            EXPECT_LE(panel->height(), room.height()) << scale;
            for (QWidget* w : panel->findChildren<QWidget*>()) {
                if (w->objectName().isEmpty() || w->objectName().startsWith(QLatin1String("qt_")))
                    continue; // Qt's own parts, such as the eye in the password field
                if (qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractButton*>(w)) {
                    EXPECT_GE(w->height(), w->minimumSizeHint().height())
                        << w->objectName().toStdString() << " at " << scale;
                }
            }
            panel->reject();
        });
        window.reset();
    }
    QApplication::setFont(normal);
}

TEST_F(AccessibleWindowTest, EditorShowsLongValuesWholeAndGrowsWithItsMessages)
{
    const std::string host = "a-rather-long-host-name.of.a.world.that.lives.far.away.example.org";
    writeScript("/addworld -T'tiny' W c p " + host + " 1\n");
    open();
    selectRow(0);
    inEditor([&] { click("buttonEditWorld"); }, [&](QDialog* panel) {
        QLineEdit* field = widget<QLineEdit>("textHost");
        EXPECT_EQ(field->cursorPosition(), 0) << "the start of the value shows";
        EXPECT_GE(field->width(), field->fontMetrics().horizontalAdvance(QString::fromStdString(host)))
            << "the editor is wide enough for the whole host";
        // A warning and an error at once: no field is squeezed.
        for (const char* f : {"textCharacter", "textPassword", "textConfPass", "textHost", "textPort"})
            widget<QLineEdit>(f)->clear(); // no host or port: warned about
        widget<QLineEdit>("textWorldName")->setText("two words");
        click("buttonWorldOK");
        QCoreApplication::processEvents();
        for (const char* f : {"textWorldName", "textCharacter", "textPassword", "textConfPass", "textHost", "textPort"})
            EXPECT_GE(widget<QLineEdit>(f)->height(), widget<QLineEdit>(f)->sizeHint().height()) << f;
        for (const char* l : {"labelWorldWarning", "labelWorldError"}) {
            QLabel* label = widget<QLabel>(l);
            EXPECT_TRUE(label->isVisible()) << l;
            EXPECT_GE(label->height(), label->heightForWidth(label->width())) << l << " shows all its lines";
        }
        EXPECT_LE(panel->height(), panel->screen()->availableGeometry().height());
    });
}

// The messages take their colour from the palette, and read on a dark one.
TEST_F(AccessibleWindowTest, MessageColoursReadOnLightAndDarkPalettes)
{
    const auto luminance = [](const QColor& c) {
        const auto ch = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * ch(c.redF()) + 0.7152 * ch(c.greenF()) + 0.0722 * ch(c.blueF());
    };
    const auto contrast = [&](const QColor& a, const QColor& b) {
        const double x = luminance(a) + 0.05, y = luminance(b) + 0.05;
        return x > y ? x / y : y / x;
    };
    open();
    buildEditor();
    const QPalette light = QApplication::palette();
    QPalette dark = light;
    dark.setColor(QPalette::Window, QColor(0x20, 0x20, 0x20));
    dark.setColor(QPalette::WindowText, QColor(0xe0, 0xe0, 0xe0));
    dark.setColor(QPalette::Base, QColor(0x18, 0x18, 0x18));
    dark.setColor(QPalette::Text, QColor(0xe0, 0xe0, 0xe0));
    for (const QPalette& palette : {light, dark}) {
        QApplication::setPalette(palette);
        QCoreApplication::processEvents();
        for (const char* l : {"textStatus", "labelWorldWarning", "labelWorldError"}) {
            QLabel* label = widget<QLabel>(l);
            EXPECT_TRUE(label->styleSheet().isEmpty()) << l;
            EXPECT_GE(contrast(label->palette().color(QPalette::WindowText), label->palette().color(QPalette::Window)), 4.5)
                << l << " on " << (palette.color(QPalette::Window) == light.color(QPalette::Window) ? "light" : "dark");
        }
    }
    QApplication::setPalette(light);
}

TEST_F(AccessibleWindowTest, ChooserOpensAtTheFolderTheFieldNames)
{
    const QString folder = QString::fromStdString(home + "/scripts");
    ASSERT_EQ(::mkdir(folder.toLocal8Bit().constData(), 0700), 0);
    writeScript("/lcd ~/scripts\n");
    open();
    click("buttonBrowseFolder");
    QFileDialog* chooser = window->findChild<QFileDialog*>();
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->directory().absolutePath(), folder);
    chooser->reject();
}

// ---------------------------------------------------------------- Changes said aloud

// Tab into the filter ends on the field's focus; typing in it never tells
// of another focus, and says how many worlds it shows.
TEST_F(AccessibleWindowTest, TheFilterKeepsTheFocusAndSaysItsCount)
{
    writeScript(kThree);
    open();
    QLineEdit* filter = widget<QLineEdit>("textFilter");
    table()->setFocus();
    heard.clear();
    press(table(), Qt::Key_Backtab);
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), filter);
    // The field's first word is its focus: a caret told before it moves a
    // screen reader there in silence.
    const Heard* first = nullptr;
    for (const Heard& h : heard)
        if (!first && h.object == filter)
            first = &h;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->type, QAccessible::Focus);
    EXPECT_EQ(name(filter), "Filter:") << "named on Tab";

    heard.clear();
    QTest::keyClicks(filter, "else");
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), filter);
    for (const Heard& h : heard)
        EXPECT_FALSE(h.type == QAccessible::Focus && h.object != filter)
            << "a focus told elsewhere while typing: " << h.object->objectName().toStdString();
    EXPECT_TRUE(heardSaid("1 of 3 worlds"));
    EXPECT_EQ(name(widget<QLabel>("labelFilterCount")), "1 of 3 worlds");
    // A letter that leaves the count as it was adds nothing to the letter.
    heard.clear();
    QTest::keyClicks(filter, "w");
    QCoreApplication::processEvents();
    EXPECT_EQ(widget<QLabel>("labelFilterCount")->text(), "1 of 3 worlds");
    EXPECT_FALSE(heardSaid("1 of 3 worlds"));
}

// A delete and its undo are said in words, where the focus alone would
// say only the next world.
TEST_F(AccessibleWindowTest, ADeleteAndItsUndoAreSaid)
{
    writeScript(kThree);
    open();
    selectRow(0);
    heard.clear();
    pressInWindow(table(), Qt::Key_Delete);
    auto* said = widget<QLabel>("labelAnnouncement");
    EXPECT_TRUE(heardSaid(said->text()));
    EXPECT_EQ(said->text(), "“A” deleted, 2 worlds");
    EXPECT_EQ(name(said), "Last change");
    EXPECT_EQ(description(said), said->text());
    heard.clear();
    pressInWindow(table(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(heardSaid(said->text()));
    EXPECT_EQ(said->text(), "Undone: the world “A” back");
    // An undone setting says what it is now.
    auto* box = window->findChildren<QCheckBox*>().first();
    const bool was = box->isChecked();
    box->click();
    heard.clear();
    pressInWindow(table(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(heardSaid(said->text()));
    EXPECT_TRUE(said->text().startsWith("Undone: ")) << said->text().toStdString();
    EXPECT_TRUE(said->text().endsWith(was ? ", now on" : ", now off")) << said->text().toStdString();
}

// Coming to the table tells the current world's cell after the table, and
// Ctrl+Home and Ctrl+End go to a world's name.
TEST_F(AccessibleWindowTest, TheTableSaysTheCurrentWorldAndItsEndsAreWorlds)
{
    writeScript(kThree);
    open();
    selectRow(1);
    widget<QLineEdit>("textFilter")->setFocus();
    heard.clear();
    table()->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    const Heard* cell = nullptr;
    for (const Heard& h : heard)
        if (h.type == QAccessible::Focus && h.object == table() && h.child >= 0)
            cell = &h;
    ASSERT_NE(cell, nullptr) << "the current cell is told";
    EXPECT_EQ(a11y(table())->child(cell->child)->text(QAccessible::Name), "B");

    press(table(), Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(table()->currentIndex().row(), 2);
    EXPECT_EQ(table()->currentIndex().column(), 0) << "on the world's name";
    press(table(), Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(table()->currentIndex().row(), 0);
    EXPECT_EQ(table()->currentIndex().column(), 0);
}

// The editor closed, the keys are back on the row edited; meanwhile the
// hidden table told no focus of its own.
TEST_F(AccessibleWindowTest, TheEditedRowHasTheFocusAfterTheEditor)
{
    writeScript(kThree);
    open();
    selectRow(2);
    bool strayFocus = false;
    inEditor([&] { pressInWindow(table(), Qt::Key_Return); }, [&](QDialog* panel) {
        QApplication::setActiveWindow(panel);
        heard.clear();
        widget<QLineEdit>("textPort")->setText("33");
        QTest::keyClick(panel, Qt::Key_R, Qt::AltModifier);
        for (const Heard& h : heard)
            strayFocus = strayFocus || (h.type == QAccessible::Focus && h.object == table());
        click("buttonWorldOK");
    });
    EXPECT_FALSE(strayFocus);
    EXPECT_EQ(QApplication::focusWidget(), table());
    EXPECT_EQ(table()->currentIndex().row(), 2);
}

// The open list of a pop-up is named after its setting.
TEST_F(AccessibleWindowTest, APopupsListIsNamedAfterItsSetting)
{
    open();
    for (const auto& [popup, named] : {std::pair{"popupISize", "the input window size"},
                                       std::pair{"popupDefMatch", "the matching style"}}) {
        auto* box = widget<QComboBox>(popup);
        EXPECT_EQ(name(box->view()), named) << popup;
    }
}

// What a screen reader reads of a field: the whole text as one run, a
// selection whole, and the word at the very end, where asking once hung
// the window.
TEST_F(AccessibleWindowTest, AFieldServesItsWholeText)
{
    writeScript(kThree);
    open();
    selectRow(1);
    const QString whole = "elsewhere.example.org";
    inEditor([&] { click("buttonEditWorld"); }, [&](QDialog* panel) {
        QApplication::setActiveWindow(panel);
        auto* host = widget<QLineEdit>("textHost");
        host->setFocus(Qt::TabFocusReason);
        QAccessibleTextInterface* text = a11y(host)->textInterface();
        ASSERT_NE(text, nullptr);
        int start = -9, end = -9;
        for (int at : {0, 9, 20, 21}) {
            text->attributes(at, &start, &end);
            EXPECT_EQ(start, 0) << at;
            EXPECT_EQ(end, 21) << "one run, to the last character, from " << at;
        }
        host->selectAll();
        ASSERT_EQ(text->selectionCount(), 1);
        text->selection(0, &start, &end);
        EXPECT_EQ(text->text(start, end), whole);

        struct Ask {
            QAccessible::TextBoundaryType boundary;
            int offset;
            QString answer;
        };
        for (const Ask& ask : {Ask{QAccessible::WordBoundary, 21, "org"}, Ask{QAccessible::WordBoundary, -1, "org"},
                               Ask{QAccessible::WordBoundary, 0, "elsewhere"},
                               Ask{QAccessible::SentenceBoundary, 21, whole}, Ask{QAccessible::LineBoundary, 21, whole},
                               Ask{QAccessible::CharBoundary, 20, "g"}, Ask{QAccessible::CharBoundary, 21, ""}}) {
            EXPECT_EQ(text->textAtOffset(ask.offset, ask.boundary, &start, &end), ask.answer)
                << "boundary " << ask.boundary << " at " << ask.offset;
        }
        // A password field serves the dots it shows.
        QAccessibleTextInterface* password = a11y(widget<QLineEdit>("textPassword"))->textInterface();
        ASSERT_NE(password, nullptr);
        const QString dots = password->text(0, -1);
        EXPECT_EQ(dots.size(), QString("pb-secret").size());
        EXPECT_FALSE(dots.contains("pb")) << dots.toStdString();
        EXPECT_EQ(a11y(widget<QLineEdit>("textPassword"))->text(QAccessible::Value), dots);
        // Written to as typed, a password field too, and never read back in clear.
        a11y(widget<QLineEdit>("textPassword"))->setText(QAccessible::Value, "new-secret");
        EXPECT_EQ(widget<QLineEdit>("textPassword")->text(), "new-secret");
        EXPECT_FALSE(password->text(0, -1).contains("new")) << password->text(0, -1).toStdString();
        a11y(host)->editableTextInterface()->replaceText(0, 9, "far");
        EXPECT_EQ(host->text(), "far.example.org");
    });
}

// Tab from field to field: the field reached is told as focused before
// anything of its caret or its selection, and nothing is told of the one
// left, whose selection goes as the focus leaves it.
TEST_F(AccessibleWindowTest, TabBetweenFieldsTellsTheFocusFirst)
{
    writeScript(kThree);
    open();
    selectRow(0);
    inEditor([&] { click("buttonEditWorld"); }, [&](QDialog* panel) {
        QApplication::setActiveWindow(panel);
        auto* name = widget<QLineEdit>("textWorldName");
        auto* character = widget<QLineEdit>("textCharacter");
        name->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(name->hasSelectedText());
        heard.clear();
        QTest::keyClick(name, Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), character);
        ASSERT_TRUE(character->hasSelectedText());
        const Heard* first = nullptr;
        for (const Heard& h : heard) {
            EXPECT_FALSE(h.object == name && (h.type == QAccessible::TextSelectionChanged
                                              || h.type == QAccessible::TextCaretMoved))
                << "told of the field left: " << h.type;
            if (!first && h.object == character)
                first = &h;
        }
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->type, QAccessible::Focus);
        // Once it has the focus, its caret is told again as it moves.
        heard.clear();
        QTest::keyClick(character, Qt::Key_Home);
        EXPECT_TRUE(heardCaretOf(character));
    });
}

// A screen reader started while a field has the focus hears its caret:
// nothing is held back for a focus that was never told.
TEST_F(AccessibleWindowTest, AReaderStartedLaterHearsTheCaretOfTheFieldInUse)
{
    writeScript(kThree);
    open();
    QPlatformAccessibility* platform = QGuiApplicationPrivate::platformIntegration()->accessibility();
    platform->setActive(false);
    QLineEdit* filter = widget<QLineEdit>("textFilter");
    QApplication::setActiveWindow(window.get());
    filter->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(filter, "el");
    platform->setActive(true);
    heard.clear();
    QTest::keyClick(filter, Qt::Key_Home);
    EXPECT_TRUE(heardCaretOf(filter));
}

// The first run's notice is said once the window is active, and once.
TEST_F(AccessibleWindowTest, TheFirstRunNoticeIsSaidOnce)
{
    open();
    const QString notice = widget<QLabel>("labelScriptNote")->text();
    ASSERT_FALSE(notice.isEmpty());
    QApplication::setActiveWindow(window.get());
    QCoreApplication::processEvents();
    EXPECT_EQ(timesSaid(notice), 1);
    QApplication::setActiveWindow(nullptr);
    QApplication::setActiveWindow(window.get());
    QCoreApplication::processEvents();
    EXPECT_EQ(timesSaid(notice), 1) << "not again at each activation";
}

} // namespace
