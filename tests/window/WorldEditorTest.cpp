// The world editor on its own: a world handed in, the fields typed into,
// the world read back, with no main window and no modal loop.

#include "WorldEditor.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

using wevel::WorldKey;
using wevel::WorldRecord;
using Mode = WorldEditor::Mode;

namespace {

// A world as the reader makes it from "/addworld -p -xe -T'' W c p h 1 w.tf":
// an empty type that was written, and flag words not in the one form the
// editor writes ("-p -x -e").
WorldRecord readWorld()
{
    return WorldRecord({"", "W", "c", "p", "h", "1", "-p -xe", "w.tf"});
}

class WorldEditorTest : public ::testing::Test {
public: // for the cases' steps
    template <class T>
    T* child(const char* name) const
    {
        T* w = editor.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QLineEdit* field(const char* name) const { return child<QLineEdit>(name); }
    QLineEdit* type() const { return child<QComboBox>("comboType")->lineEdit(); }
    QLabel* error() const { return child<QLabel>("labelWorldError"); }
    QLabel* warning() const { return child<QLabel>("labelWorldWarning"); }
    // What a label shows once the editor is: hidden labels say nothing.
    static QString shown(const QLabel* label) { return label->isVisibleTo(label->window()) ? label->text() : QString(); }

    WorldEditor editor;
};

// ---------------------------------------------------------------- The world read back

struct EditCase {
    const char* name;
    std::function<void(WorldEditorTest&)> type; // what the user does
    WorldRecord expected;
};

void PrintTo(const EditCase& c, std::ostream* os)
{
    *os << c.name;
}

class EditTest : public WorldEditorTest, public ::testing::WithParamInterface<EditCase> {};

// On the world handed in, OK changes only what the user changed: the rest
// keeps its value, and whether the line had it, flag words as written.
TEST_P(EditTest, ChangesOnlyWhatTheUserChanged)
{
    for (Mode mode : {Mode::Edit, Mode::Duplicate}) {
        editor.setWorld(readWorld(), mode);
        GetParam().type(*this);
        const WorldRecord world = editor.world();
        EXPECT_TRUE(world == GetParam().expected) << GetParam().name;
        for (std::size_t k = 0; k < wevel::kWorldKeyCount; ++k) {
            const auto key = static_cast<WorldKey>(k);
            EXPECT_EQ(world.has(key), GetParam().expected.has(key)) << wevel::worldKeyName(key);
            EXPECT_EQ(world.value(key), GetParam().expected.value(key)) << wevel::worldKeyName(key);
        }
    }
}

WorldRecord readWorldWith(WorldKey key, std::string_view value)
{
    WorldRecord world = readWorld();
    world.set(key, value);
    return world;
}

WorldRecord readWorldWithout(WorldKey key)
{
    WorldRecord world = readWorld();
    world.remove(key);
    return world;
}

INSTANTIATE_TEST_SUITE_P(
    Worlds, EditTest,
    ::testing::Values(
        EditCase{"nothing", [](WorldEditorTest&) {}, readWorld()},
        EditCase{"port", [](WorldEditorTest& t) { t.field("textPort")->setText("4201"); },
                 readWorldWith(WorldKey::Port, "4201")},
        EditCase{"typeTyped", [](WorldEditorTest& t) { t.type()->setText("tiny"); },
                 readWorldWith(WorldKey::Type, "tiny")},
        EditCase{"typeTypedAndEmptied",
                 [](WorldEditorTest& t) {
                     t.type()->setText("tiny");
                     t.type()->clear();
                 },
                 readWorld()},
        EditCase{"echoOff", [](WorldEditorTest& t) { t.child<QCheckBox>("checkEcho")->setChecked(false); },
                 readWorldWith(WorldKey::UseProxy, "-p -x")},
        EditCase{"optionsAllOff",
                 [](WorldEditorTest& t) {
                     for (const char* box : {"checkEcho", "checkSecure", "checkDirect"})
                         t.child<QCheckBox>(box)->setChecked(false);
                 },
                 readWorldWithout(WorldKey::UseProxy)},
        EditCase{"localAddress", [](WorldEditorTest& t) { t.field("textLocalAddress")->setText("10.0.0.1"); },
                 readWorldWith(WorldKey::UseProxy, "-p -x -e -s10.0.0.1")},
        EditCase{"fileEmptied", [](WorldEditorTest& t) { t.field("textFile")->clear(); },
                 readWorldWithout(WorldKey::UseFile)}),
    [](const auto& info) { return std::string(info.param.name); });

// A new world has the six keys of a world line, the type only when one is
// typed, and flags and a file only when they are set.
TEST_F(WorldEditorTest, AddBuildsANewWorldFromTheFields)
{
    // Even a world handed in for Add is only a start: nothing of it is kept
    // that the fields do not show.
    editor.setWorld(readWorld(), Mode::Add);
    for (const char* f : {"textWorldName", "textCharacter", "textPassword", "textConfPass", "textHost",
                          "textPort", "textFile"})
        field(f)->clear();
    for (const char* box : {"checkEcho", "checkSecure", "checkDirect"})
        child<QCheckBox>(box)->setChecked(false);
    field("textWorldName")->setText("New");
    field("textHost")->setText("new.example.org");
    field("textPort")->setText("23");
    EXPECT_TRUE(editor.world() == wevel::makeEditorWorld("", "New", "", "", "new.example.org", "23"));
    EXPECT_FALSE(editor.world().has(WorldKey::Type));

    child<QCheckBox>("checkSecure")->setChecked(true);
    field("textFile")->setText("new.tf");
    type()->setText("lp");
    WorldRecord expected = wevel::makeEditorWorld("lp", "New", "", "", "new.example.org", "23");
    expected.set(WorldKey::UseProxy, "-x");
    expected.set(WorldKey::UseFile, "new.tf");
    EXPECT_TRUE(editor.world() == expected);
}

// The fields lose no byte: what is not UTF-8, a value too long to edit, a
// line break typed into a field.
TEST_F(WorldEditorTest, FieldsGiveTheBytesBackUnchanged)
{
    const std::string notUtf8 = "caf\xe9\xff";
    const std::string huge(100000, 'h');
    WorldRecord world = readWorld();
    world.set(WorldKey::Character, notUtf8);
    world.set(WorldKey::Host, huge);
    editor.setWorld(world, Mode::Edit);
    EXPECT_LT(field("textHost")->text().size(), 1000) << "a huge value is shown cut";
    EXPECT_TRUE(editor.world() == world);

    // Once the cut value is changed, the field holds what it shows.
    field("textHost")->setText(field("textHost")->text().left(3));
    EXPECT_EQ(editor.world().value(WorldKey::Host), "hhh");

    // A pasted line break shows as a mark, still reads back as a line break,
    // and OK refuses it at its field.
    field("textCharacter")->setText("a\nb");
    EXPECT_FALSE(field("textCharacter")->text().contains(QLatin1Char('\n')));
    EXPECT_EQ(editor.world().value(WorldKey::Character), "a\nb");
    EXPECT_FALSE(editor.check());
    EXPECT_EQ(editor.focusWidget(), field("textCharacter"));
}

// ---------------------------------------------------------------- The check

struct CheckCase {
    const char* name;
    std::function<void(WorldEditorTest&)> type;
    const char* atField; // the field the error is about
    const char* says;
    // Whether the field carries the error in its description; the local
    // address and the file do not (yet).
    bool described = true;
};

void PrintTo(const CheckCase& c, std::ostream* os)
{
    *os << c.name;
}

class CheckTest : public WorldEditorTest, public ::testing::WithParamInterface<CheckCase> {};

// A refused world is not taken: the error shows, the field at fault takes
// the focus and describes the error to a screen reader.
TEST_P(CheckTest, RefusesAtTheFieldAtFault)
{
    editor.setWorld(readWorld(), Mode::Edit);
    ASSERT_TRUE(editor.check()) << shown(error()).toStdString();
    EXPECT_EQ(shown(error()), "");

    GetParam().type(*this);
    EXPECT_FALSE(editor.check());
    EXPECT_TRUE(shown(error()).contains(QLatin1String(GetParam().says))) << shown(error()).toStdString();
    QLineEdit* at = field(GetParam().atField);
    EXPECT_EQ(editor.focusWidget(), at);
    if (GetParam().described) {
        EXPECT_TRUE(at->accessibleDescription().contains(error()->text())) << at->accessibleDescription().toStdString();
    }

    // The next visit starts without it.
    editor.setWorld(readWorld(), Mode::Edit);
    EXPECT_EQ(shown(error()), "");
    EXPECT_EQ(at->accessibleDescription(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, CheckTest,
    ::testing::Values(
        CheckCase{"passwordsDiffer", [](WorldEditorTest& t) { t.field("textConfPass")->setText("q"); },
                  "textConfPass", "passwords differ"},
        CheckCase{"localAddressWithABlank",
                  [](WorldEditorTest& t) { t.field("textLocalAddress")->setText("10.0.0.1 x"); },
                  "textLocalAddress", "The local address cannot contain spaces", false},
        CheckCase{"fileWithABlank", [](WorldEditorTest& t) { t.field("textFile")->setText("my file.tf"); },
                  "textFile", "The file to load cannot contain spaces", false},
        CheckCase{"characterWithoutPassword",
                  [](WorldEditorTest& t) {
                      t.field("textPassword")->clear();
                      t.field("textConfPass")->clear();
                  },
                  "textPassword", "Fill in both character and password, or neither"},
        CheckCase{"portWithoutHost", [](WorldEditorTest& t) {
                      for (const char* f : {"textCharacter", "textPassword", "textConfPass", "textHost"})
                          t.field(f)->clear();
                  },
                  "textHost", "A port needs a host"}),
    [](const auto& info) { return std::string(info.param.name); });

// A world read from a script with Windows line ends carries a carriage
// return at the end of its last word: the editor says where it comes from,
// and every message shows it as the mark, never as a raw line end.
TEST_F(WorldEditorTest, ACarriageReturnFromTheScriptIsNamedAndShownAsTheMark)
{
    editor.setWorld(WorldRecord({"", "W", "", "", "h", "24\r", "", ""}), Mode::Edit);
    field("textHost")->setText("h2");
    EXPECT_FALSE(editor.check());
    EXPECT_TRUE(shown(error()).contains(QLatin1String("saved on Windows")))
        << shown(error()).toStdString();
    EXPECT_EQ(editor.focusWidget(), field("textPort"));
    for (const QLabel* label : {error(), warning()})
        EXPECT_FALSE(label->text().contains(QLatin1Char('\r'))) << label->text().toStdString();
    EXPECT_TRUE(shown(warning()).contains(QChar(0x23CE))) << shown(warning()).toStdString();
}

// However little room the fields have, a refusal is in view: it stands
// outside their scroll area.
TEST_F(WorldEditorTest, ARefusalIsInViewInALowDialog)
{
    editor.setWorld(readWorld(), Mode::Edit);
    editor.show();
    editor.resize(editor.width(), editor.minimumSizeHint().height());
    field("textConfPass")->setText("q");
    EXPECT_FALSE(editor.check());
    QCoreApplication::processEvents();
    const QRect at(error()->mapTo(&editor, QPoint(0, 0)), error()->size());
    EXPECT_TRUE(error()->isVisible());
    EXPECT_TRUE(editor.rect().contains(at));
    EXPECT_FALSE(child<QWidget>("scrollWorldFields")->isAncestorOf(error()));
}

// ---------------------------------------------------------------- Warnings

// What the client makes of the name among the other worlds comes from
// whoever owns them, and is asked about the world as typed.
TEST_F(WorldEditorTest, WarnsAboutTheNameAsItIsHandedIn)
{
    std::vector<std::string> asked;
    editor.setNameCheck([&](const WorldRecord& world) {
        asked.emplace_back(world.value(WorldKey::World));
        return world.value(WorldKey::World) == "Taken" ? std::vector<std::string>{"Taken is taken."}
                                                       : std::vector<std::string>{};
    });
    editor.setWorld(WorldRecord(), Mode::Add);
    EXPECT_EQ(shown(warning()), "") << "an empty form is not yet wrong";

    field("textWorldName")->setText("Taken");
    field("textHost")->setText("h");
    field("textPort")->setText("1");
    // Not while the name may still be being typed: once the user leaves
    // the field (which OK counts as).
    EXPECT_EQ(shown(warning()), "");
    EXPECT_TRUE(editor.check()) << "a warning does not refuse";
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back(), "Taken");
    EXPECT_EQ(shown(warning()), "Taken is taken.");
    EXPECT_EQ(field("textWorldName")->accessibleDescription(), "Taken is taken.");
    EXPECT_TRUE(editor.check()) << "a warning does not refuse";

    field("textWorldName")->setText("Free");
    EXPECT_EQ(shown(warning()), "");
    EXPECT_EQ(field("textWorldName")->accessibleDescription(), "");
}

// What the client would refuse to connect to is said, at the fields it is
// about, and OK still takes it.
TEST_F(WorldEditorTest, WarnsWhatTheClientWillNotConnectTo)
{
    editor.setWorld(readWorld(), Mode::Edit);
    EXPECT_EQ(shown(warning()), "");
    for (const char* f : {"textCharacter", "textPassword", "textConfPass", "textHost", "textPort", "textFile"})
        field(f)->clear();
    EXPECT_TRUE(shown(warning()).contains("Without a host and a port")) << shown(warning()).toStdString();
    EXPECT_EQ(field("textPort")->accessibleDescription(), warning()->text());
    EXPECT_EQ(field("textHost")->accessibleDescription(), warning()->text());
    EXPECT_TRUE(editor.check()) << shown(error()).toStdString();
}

// ---------------------------------------------------------------- Modes

TEST_F(WorldEditorTest, EachModeHasItsTitleAndItsFirstField)
{
    editor.setWorld(WorldRecord(), Mode::Add);
    EXPECT_EQ(editor.windowTitle(), "Add World");
    EXPECT_EQ(editor.focusWidget(), child<QComboBox>("comboType"));

    editor.setWorld(readWorld(), Mode::Edit);
    EXPECT_EQ(editor.windowTitle(), "Edit World");
    EXPECT_EQ(editor.focusWidget(), child<QComboBox>("comboType"));

    // A duplicate differs mostly in its name, ready to be typed over.
    editor.setWorld(readWorld(), Mode::Duplicate);
    EXPECT_EQ(editor.windowTitle(), "Duplicate World");
    EXPECT_EQ(editor.mode(), Mode::Duplicate);
    EXPECT_EQ(editor.focusWidget(), field("textWorldName"));
    EXPECT_EQ(field("textWorldName")->selectedText(), "W");
}

// ---------------------------------------------------------------- Password

TEST_F(WorldEditorTest, ThePasswordIsShownInBothFieldsUntilTheNextVisit)
{
    editor.setWorld(readWorld(), Mode::Edit);
    QAction* eye = child<QAction>("actionShowPassword");
    // How both password fields show the password: the same way, so they can
    // be compared.
    const auto echo = [this] {
        const QLineEdit::EchoMode mode = field("textPassword")->echoMode();
        EXPECT_EQ(field("textConfPass")->echoMode(), mode);
        return mode;
    };
    EXPECT_EQ(echo(), QLineEdit::Password);
    editor.setPasswordShown(true);
    EXPECT_TRUE(eye->isChecked());
    EXPECT_EQ(echo(), QLineEdit::Normal);
    eye->trigger(); // the eye clicked
    EXPECT_EQ(echo(), QLineEdit::Password);
    eye->trigger();
    EXPECT_EQ(echo(), QLineEdit::Normal);

    editor.setWorld(readWorld(), Mode::Edit);
    EXPECT_FALSE(eye->isChecked());
    EXPECT_EQ(echo(), QLineEdit::Password);
}

} // namespace
