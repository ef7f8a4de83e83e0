// Save through the real window edits the script in place: opened and saved
// with no change, a script comes back byte for byte with the Save's lines
// announcing what the client already runs with; one change made with the
// window's own controls touches only its line.

#include "ExpectedSettings.h"
#include "WindowFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

namespace {

using enum wevel::SettingKey;
const std::string kEcho = savedEchoLine();

// A script as the window shows it: the settings and the world names.
struct UntouchedCase {
    const char* name;
    std::string script;
    wevel::ScriptSettings announced; // what Save tells the client it runs with
    QStringList worlds;
};

class UntouchedSaveTest : public WindowTest, public ::testing::WithParamInterface<UntouchedCase> {};

TEST_P(UntouchedSaveTest, ComesBackByteForByte)
{
    const UntouchedCase& c = GetParam();
    writeScript(c.script);
    open();
    EXPECT_EQ(column(0), c.worlds);
    const std::string out = printedBy([&] { pressInWindow(table(), Qt::Key_S, Qt::ControlModifier); });
    ASSERT_EQ(terminated->count(), 1) << status().toStdString();
    EXPECT_EQ(readFile(scriptPath()), c.script);
    EXPECT_EQ(readFile(scriptPath() + ".bak"), c.script);
    EXPECT_EQ(out, wevel::channelLines(c.announced));
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, UntouchedSaveTest,
    ::testing::Values(
        // The client's own defaults where nothing is set.
        UntouchedCase{"nothingSet", "/def -t'*pages*' pg = /beep\n/load emacs.wvl\n/bind ^[h = /help\n",
                      settingsWith({}), {}},
        UntouchedCase{"orderKept", "/def -t'*pages*' pg = /beep\n/set matching=regexp\n/load misc.wvl\n/lcd ~/worlds\n",
                      settingsWith({{Matching, "regexp"}, {Folder, "~/worlds"}}), {}},
        UntouchedCase{"redefAroundMacros", "/redef on\n/def greet = /echo hi\n/def greet = /echo hello\n/redef off\n",
                      settingsWith({{Redef, "off"}}), {}},
        // Values the client refuses change nothing.
        UntouchedCase{"refusedValues", "/set more=on \n/set matching=regexp\r\n/isize 5\n",
                      settingsWith({{ISize, "5"}}), {}},
        // Nothing below a line that is no command.
        UntouchedCase{"strayLine", "/more on\n  ; my worlds\n/visual off\n/addworld W h 1\n",
                      settingsWith({{More, "on"}}), {}},
        UntouchedCase{"libraryWorldsAndCase",
                      "/addtiny Cave c p cave.example.org 4000\n/addworld Elsewhere h 1\n/addworld elsewhere h 2\n"
                      "/addworld Default bob pw\n/addworld -xTtiny -- -Y h 24\n/cd ~/tf\n",
                      settingsWith({{Folder, "~/tf"}}),
                      {"Cave", "elsewhere", "Default", "-Y"}},
        UntouchedCase{"crLfAndJoins",
                      "; mine\r\n/visual off\r\n/def x = \\\n; inside\n  /echo x\r\n/addworld -T'tiny' W c p h 23\r\n",
                      settingsWith({{Visual, "off"}}), {"W"}}),
    [](const auto& info) { return info.param.name; });

const std::string kScript = "; worlds and macros\n"
                            "/def -t'*pages*' pg = /beep\n"
                            "/addworld -T'tiny' A ca pa ha 1\n"
                            "; between\n"
                            "/addworld -p B hb 2\n"
                            "/load x.wvl\n";

class InPlaceEditTest : public WindowTest {
protected:
    // Opens kScript, makes a change with the window's controls, saves.
    std::string savedAfter(const std::function<void()>& change)
    {
        writeScript(kScript);
        open();
        change();
        printedBy([&] { pressInWindow(table(), Qt::Key_S, Qt::ControlModifier); });
        EXPECT_EQ(terminated->count(), 1) << status().toStdString();
        return readFile(scriptPath());
    }
};

TEST_F(InPlaceEditTest, ASettingGetsOneLineAboveTheFirstCommand)
{
    const std::string saved = savedAfter([&] { pressInWindow(widget<QCheckBox>("checkUseMore"), Qt::Key_Space); });
    EXPECT_EQ(saved, "; worlds and macros\n/more on\n/def -t'*pages*' pg = /beep\n/addworld -T'tiny' A ca pa ha 1\n"
                     "; between\n/addworld -p B hb 2\n/load x.wvl\n");
}

TEST_F(InPlaceEditTest, AnEditedWorldChangesItsLineOnly)
{
    const std::string saved = savedAfter([&] {
        selectRow(1);
        inEditor([&] { click("buttonEditWorld"); }, [&](QDialog*) {
            widget<QLineEdit>("textPort")->setText("3");
            click("buttonWorldOK");
        });
    });
    EXPECT_EQ(saved, "; worlds and macros\n/def -t'*pages*' pg = /beep\n/addworld -T'tiny' A ca pa ha 1\n"
                     "; between\n/addworld -p B hb 3\n/load x.wvl\n");
}

TEST_F(InPlaceEditTest, ADeletedWorldTakesOnlyItsLine)
{
    const std::string saved = savedAfter([&] {
        selectRow(0);
        pressInWindow(table(), Qt::Key_Delete);
    });
    EXPECT_EQ(saved, "; worlds and macros\n/def -t'*pages*' pg = /beep\n; between\n/addworld -p B hb 2\n/load x.wvl\n");
}

TEST_F(InPlaceEditTest, AnAddedWorldGoesAfterTheLastWorldLine)
{
    const std::string saved = savedAfter([&] {
        inEditor([&] { click("buttonAddWorld"); }, [&](QDialog*) {
            fillEditor("", "N", "", "", "", "hn", "9");
            click("buttonWorldOK");
        });
    });
    EXPECT_EQ(saved, "; worlds and macros\n/def -t'*pages*' pg = /beep\n/addworld -T'tiny' A ca pa ha 1\n"
                     "; between\n/addworld -p B hb 2\n/addworld N hn 9\n/load x.wvl\n");
}

TEST_F(InPlaceEditTest, ADuplicateIsANewLineAndTheOriginalStays)
{
    const std::string saved = savedAfter([&] {
        selectRow(0);
        inEditor([&] { click("buttonDuplicateWorld"); }, [&](QDialog*) { click("buttonWorldOK"); });
    });
    EXPECT_EQ(saved, "; worlds and macros\n/def -t'*pages*' pg = /beep\n/addworld -T'tiny' A ca pa ha 1\n"
                     "/addworld -Ttiny A-2 ca pa ha 1\n; between\n/addworld -p B hb 2\n/load x.wvl\n");
}

TEST_F(InPlaceEditTest, MovedWorldsSwapTheirLines)
{
    const std::string saved = savedAfter([&] {
        selectRow(1);
        pressInWindow(table(), Qt::Key_Up, Qt::ControlModifier);
    });
    EXPECT_EQ(saved, "; worlds and macros\n/def -t'*pages*' pg = /beep\n/addworld -p B hb 2\n"
                     "; between\n/addworld -T'tiny' A ca pa ha 1\n/load x.wvl\n");
}

TEST_F(InPlaceEditTest, AChangeUndoneWritesNothingNew)
{
    const std::string saved = savedAfter([&] {
        pressInWindow(widget<QCheckBox>("checkUseVisual"), Qt::Key_Space);
        pressInWindow(table(), Qt::Key_Z, Qt::ControlModifier);
    });
    EXPECT_EQ(saved, kScript);
}

// The window says where the client stops reading, and shows nothing below.
TEST_F(InPlaceEditTest, TheLineWhereTheClientStopsIsNamed)
{
    writeScript("/more on\n  ; my worlds\n/addworld W h 1\n");
    open();
    EXPECT_TRUE(status().contains("line 2")) << status().toStdString();
    EXPECT_TRUE(status().contains("; my worlds")) << status().toStdString();
    EXPECT_EQ(rows(), 0);
}

} // namespace

namespace {

// The client skips the blanks after "/lcd": a folder that begins with one
// would be read as another folder, so Save says so and writes nothing.
TEST_F(InPlaceEditTest, AFolderBeginningWithABlankIsNotSaved)
{
    writeScript(kScript);
    open();
    widget<QLineEdit>("textScriptFolder")->setText(" ~/worlds");
    const std::string out = printedBy([&] { pressInWindow(table(), Qt::Key_S, Qt::ControlModifier); });
    EXPECT_EQ(out, "");
    EXPECT_EQ(terminated->count(), 0);
    EXPECT_TRUE(status().contains("begins with a space")) << status().toStdString();
    // The warning under the field says the same, not that the folder is missing.
    QLabel* warning = widget<QLabel>("labelFolderWarning");
    EXPECT_TRUE(warning->isVisible());
    EXPECT_TRUE(warning->text().contains("begins with a space")) << warning->text().toStdString();
    EXPECT_FALSE(warning->text().contains("does not exist")) << warning->text().toStdString();
    EXPECT_EQ(readFile(scriptPath()), kScript);
}

// Nor the blanks after it: "/lcd ~/worlds " is the folder ~/worlds.
TEST_F(InPlaceEditTest, AFolderEndingWithABlankIsNotSaved)
{
    writeScript(kScript);
    open();
    widget<QLineEdit>("textScriptFolder")->setText("~/worlds ");
    const std::string out = printedBy([&] { pressInWindow(table(), Qt::Key_S, Qt::ControlModifier); });
    EXPECT_EQ(out, "");
    EXPECT_EQ(terminated->count(), 0);
    EXPECT_TRUE(status().contains("ends with a space")) << status().toStdString();
    EXPECT_EQ(readFile(scriptPath()), kScript);
}

} // namespace
