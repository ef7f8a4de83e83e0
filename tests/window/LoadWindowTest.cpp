/*
 * Loads scripts of different shapes into the window through the shared WindowTest fixture and
 * checks what each widget and table cell then shows: the defaults with no script, the settings and
 * worlds a script sets, values the pop-ups do not list, raw bytes, and paths that are not readable
 * files. Each test writes the script first and then calls open(), so the window reads it as it is
 * built. Widgets are looked up by object name, and the table is read through the fixture's rows,
 * column and cell helpers. A last check sends every byte value through ByteText and back.
 */
#include "WindowFixture.h"

#include "ByteText.h"

#include <QHeaderView>

namespace {

// Collects every item text of a combo box in order, added items included, so that a whole pop-up
// list can be compared at once.
QStringList items(QComboBox* popup)
{
    QStringList list;
    for (int i = 0; i < popup->count(); ++i)
        list << popup->itemText(i);
    return list;
}

using LoadWindowTest = WindowTest;

// No script: the client's own defaults, which a script that sets nothing
// runs with too.
TEST_F(LoadWindowTest, WithoutScriptShowsTheClientsDefaults)
{
    // No script is written, so open() finds nothing at scriptPath(), and every value checked below
    // is one the window starts from on its own.
    open();
    EXPECT_EQ(items(widget<QComboBox>("popupISize")), (QStringList{"1", "2", "3", "4", "5"}));
    EXPECT_EQ(items(widget<QComboBox>("popupDefMatch")), (QStringList{"glob", "simple", "regexp"}));
    EXPECT_EQ(widget<QComboBox>("popupISize")->currentText(), "3");
    EXPECT_EQ(widget<QComboBox>("popupDefMatch")->currentText(), "glob");
    EXPECT_EQ(widget<QCheckBox>("checkUseVisual")->checkState(), Qt::Checked);
    EXPECT_EQ(widget<QCheckBox>("checkUseMore")->checkState(), Qt::Unchecked);
    EXPECT_EQ(widget<QCheckBox>("checkAllowRedef")->checkState(), Qt::Checked);
    EXPECT_EQ(widget<QLineEdit>("textScriptFolder")->text(), "");
    EXPECT_EQ(rows(), 0);
    EXPECT_EQ(status(), "") << "a missing script is not reported";
    // The world editor is not shown (it is built only when first opened).
    const auto* editor = window->findChild<QDialog*>(QStringLiteral("panelWorld"));
    EXPECT_TRUE(editor == nullptr || !editor->isVisible());
}

TEST_F(LoadWindowTest, ShowsWhatTheScriptSays)
{
    // Mixes CRLF and LF line ends, a leading comment line, an indented command and a last line
    // with no newline, so that one load covers each of these reader cases.
    writeScript("; settings\r\n"
                "/visual OFF\r\n" // the command form takes no notice of the CR
                "/set isize=4\n"
                "/set matching=Regexp\n" // any case: "regexp"
                "/redef off\n"
                "/lcd /home/me/my scripts\n"
                "/addworld -T'tiny.mush' Elsewhere bob secret elsewhere.example.org 4201\n"
                "  /more on\n"
                "/addworld -p -T'lp' Lands alice pw lands.example.net 2000 lands.tf\n"
                "/addworld Plain host 23");
    open();
    EXPECT_EQ(widget<QCheckBox>("checkUseVisual")->checkState(), Qt::Unchecked);
    EXPECT_EQ(widget<QCheckBox>("checkUseMore")->checkState(), Qt::Checked) << "an indented line is read";
    EXPECT_EQ(widget<QCheckBox>("checkAllowRedef")->checkState(), Qt::Unchecked);
    EXPECT_EQ(widget<QComboBox>("popupISize")->currentText(), "4");
    EXPECT_EQ(widget<QComboBox>("popupDefMatch")->currentText(), "regexp");
    EXPECT_EQ(widget<QLineEdit>("textScriptFolder")->text(), "/home/me/my scripts");

    // Three /addworld lines give three rows in script order, and each column below is read top to
    // bottom in that order.
    ASSERT_EQ(rows(), 3);
    QStringList headers;
    for (int c = 0; c < table()->model()->columnCount(); ++c)
        headers << table()->model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(headers, (QStringList{"World", "Type", "Character", "Host", "Port", "Options", "File", "Defined In"}));
    EXPECT_EQ(column(0), (QStringList{"Elsewhere", "Lands", "Plain"}));
    EXPECT_EQ(column(1), (QStringList{"tiny.mush", "lp", ""}));
    EXPECT_EQ(column(2), (QStringList{"bob", "alice", ""}));
    EXPECT_EQ(column(3), (QStringList{"elsewhere.example.org", "lands.example.net", "host"}));
    EXPECT_EQ(column(4), (QStringList{"4201", "2000", "23"}));
    EXPECT_EQ(column(5), (QStringList{"", "direct", ""})); // the options in words
    EXPECT_EQ(column(6), (QStringList{"", "lands.tf", ""}));
    // Scans every cell of every row, so a password from either record showing in any column fails
    // the check.
    for (int r = 0; r < rows(); ++r)
        for (int c = 0; c < table()->model()->columnCount(); ++c)
            EXPECT_FALSE(cell(r, c) == "secret" || cell(r, c) == "pw") << "passwords are never shown";
}

// A value the client takes but the pop-up does not list gets an item of its
// own, selected, and goes back into the script; only the value the script
// ends with gets one.
TEST_F(LoadWindowTest, ValueThePopupDoesNotListIsAddedAndSaved)
{
    // There are two isize lines, and only the last one, 8, is shown, so 12 never gets an item.
    // matching=3 is expected to appear as the added item substr.
    writeScript("/set isize=12\n/set isize=8\n/set matching=3\n");
    open();
    EXPECT_EQ(items(widget<QComboBox>("popupISize")), (QStringList{"1", "2", "3", "4", "5", "8"}));
    EXPECT_EQ(widget<QComboBox>("popupISize")->currentText(), "8");
    EXPECT_EQ(items(widget<QComboBox>("popupDefMatch")), (QStringList{"glob", "simple", "regexp", "substr"}));
    EXPECT_EQ(widget<QComboBox>("popupDefMatch")->currentText(), "substr");
    // Save both prints the script, which printedBy captures, and writes it. Both must carry the
    // added values in the client's own form.
    const std::string out = printedBy([&] { click("buttonSave"); });
    EXPECT_NE(out.find("/set isize=8\n"), std::string::npos);
    EXPECT_NE(out.find("/set matching=substr\n"), std::string::npos);
    // The leading newline checks that the set line begins a line of its own in the written file.
    EXPECT_NE(readFile(scriptPath()).find("\n/set isize=8\n"), std::string::npos);

    // This is a second load in a fresh window. 9 is overridden by 2, which the list already holds,
    // so nothing is added and the list is back to five items.
    writeScript("/set isize=9\n/set isize=2\n");
    open();
    EXPECT_EQ(items(widget<QComboBox>("popupISize")), (QStringList{"1", "2", "3", "4", "5"}));
    EXPECT_EQ(widget<QComboBox>("popupISize")->currentText(), "2");
}

// The user can still pick a listed item instead.
TEST_F(LoadWindowTest, ListedItemCanReplaceTheAddedOne)
{
    writeScript("/set isize=8\n");
    open();
    // Index 2 is "3" in the listed 1 to 5. Picking it replaces the added 8, which then must not
    // reach the file.
    widget<QComboBox>("popupISize")->setCurrentIndex(2);
    const std::string out = printedBy([&] { click("buttonSave"); });
    EXPECT_NE(out.find("/set isize=3\n"), std::string::npos);
    EXPECT_EQ(readFile(scriptPath()).find("isize=8"), std::string::npos);
}

TEST_F(LoadWindowTest, CellsForKeysARecordLacksAreEmpty)
{
    // This record has only a name. Its Port cell and a key that no record has must both read as
    // empty strings, not fail.
    writeScript("/addworld W\n");
    open();
    ASSERT_EQ(rows(), 1);
    EXPECT_EQ(window->objectValueForTableColumn("NoSuchKey", 0), "");
    EXPECT_EQ(window->objectValueForTableColumn("Port", 0), "");
    EXPECT_EQ(window->objectValueForTableColumn("World", 0), "W");
}

TEST_F(LoadWindowTest, BytesThatAreNotUtf8ReachTheFieldsWhole)
{
    // Raw bytes go into the folder, the type and the world name. The checks go through
    // ByteText::fromDisplay or the stored record, so they compare bytes and not the displayed
    // text.
    writeScript("/lcd /home/\xe9t\xe9 x\n/addworld -T'\xff' N\xe9 c p h 1\n");
    open();
    EXPECT_EQ(ByteText::fromDisplay(widget<QLineEdit>("textScriptFolder")->text()), "/home/\xe9t\xe9 x");
    EXPECT_EQ(window->worlds().at(0).value(wevel::WorldKey::World), "N\xe9");
    EXPECT_EQ(ByteText::fromDisplay(cell(0, 0)), "N\xe9");
}

TEST_F(LoadWindowTest, UnreadableScriptIsReportedInTheWindow)
{
    ASSERT_EQ(::mkdir(scriptPath().c_str(), 0700), 0); // a folder where the script should be
    open();
    // The status names the path that could not be read, and no world is loaded from it.
    EXPECT_TRUE(status().contains(QString::fromStdString(scriptPath()))) << status().toStdString();
    EXPECT_EQ(rows(), 0);
}

// What is there is named, and the message does not promise a Save that
// would then be refused.
TEST_F(LoadWindowTest, NoFileAtTheScriptsPlaceIsNamedAndNotOfferedToSave)
{
    // Each case makes something other than a file at the script path. Its maker returns 0 on
    // success, as mkdir and mkfifo do.
    const std::pair<const char*, int (*)(const char*)> cases[] = {
        {"a folder", [](const char* at) { return ::mkdir(at, 0700); }},
        {"a named pipe", [](const char* at) { return ::mkfifo(at, 0600); }},
    };
    for (const auto& [kind, make] : cases) {
        SCOPED_TRACE(kind);
        ASSERT_EQ(make(scriptPath().c_str()), 0);
        open();
        // The status is expected to read like "<path> is a folder", built from the same kind
        // string the case carries.
        EXPECT_TRUE(status().contains(QString::fromStdString(scriptPath()) + " is " + kind)) << status().toStdString();
        EXPECT_TRUE(status().contains("Save will not replace it")) << status().toStdString();
        EXPECT_FALSE(status().contains("Save would replace")) << status().toStdString();
        // The window is destroyed before the path is removed, so the next case opens a fresh
        // window on an empty path.
        window.reset();
        std::system(("rm -rf '" + scriptPath() + "'").c_str());
    }
}

TEST(ByteText, EveryByteSurvivesTheTripThroughText)
{
    // All 256 byte values in order, and a second string of mixed multi-byte sequences, must come
    // back byte for byte after toDisplay and then fromDisplay.
    std::string all;
    for (int b = 0; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    for (const std::string& bytes : {all, std::string("caf\xc3\xa9 \xf0\x9f\x98\x80 \xed\xa0\x80 \xc0\xaf")})
        EXPECT_EQ(ByteText::fromDisplay(ByteText::toDisplay(bytes)), bytes);
    // Bytes that are valid UTF-8 display as the same text that QString::fromUtf8 gives for them.
    EXPECT_EQ(ByteText::toDisplay("caf\xc3\xa9"), QString::fromUtf8("caf\xc3\xa9"));
}

} // namespace
