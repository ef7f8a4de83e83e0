// The window shows the client's whole world list: worlds of the files the
// script loads and of the client's saved form too, where each is defined,
// the start world over the whole list; a Save changes each where it lives.

#include "SaveStepHook.h"
#include "WindowFixture.h"
#include "WorldTableModel.h"

#include <QAbstractButton>
#include <QDialog>
#include <QLabel>
#include <cstdio>
#include <sys/stat.h>

namespace {

class WholeListTest : public WindowTest {
protected:
    std::string path(const std::string& name) const { return home + "/" + name; }
    void writeFile(const std::string& name, const std::string& text) const
    {
        FILE* f = std::fopen(path(name).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
    int sourceColumn() const
    {
        const auto& ids = WorldTableModel::kColumnIdentifiers;
        return static_cast<int>(std::find(ids.begin(), ids.end(), "Source") - ids.begin());
    }
    bool bold(int row) const { return table()->model()->index(row, 0).data(Qt::FontRole).value<QFont>().bold(); }
};

const std::string kScript = "/addworld default me pw\n/load -q worlds.wvl\n/addworld Later l.example.org 2\n";
const std::string kWorlds = "/test addworld(\"Saved\", \"tiny\", \"s.example.org\", \"4000\", \"bob\", \"pw\")\r\n"
                            "/addworld Plain p.example.org 4001\r\n";

TEST_F(WholeListTest, ShowsTheWorldsOfLoadedFilesWhereTheyAreDefined)
{
    writeScript(kScript);
    writeFile("worlds.wvl", kWorlds);
    open();
    EXPECT_EQ(column(0), (QStringList{"default", "Saved", "Plain", "Later"}));
    EXPECT_FALSE(table()->isColumnHidden(sourceColumn()));
    EXPECT_EQ(column(sourceColumn()), (QStringList{"~/.wevelrc", "~/worlds.wvl", "~/worlds.wvl", "~/.wevelrc"}));
    // A carriage return is a blank between words: the port is 4001.
    const int port = static_cast<int>(std::find(WorldTableModel::kColumnIdentifiers.begin(),
                                                WorldTableModel::kColumnIdentifiers.end(), "Port")
                                      - WorldTableModel::kColumnIdentifiers.begin());
    EXPECT_EQ(cell(2, port), "4001");
    // The client connects to the first world of its whole list that is not "default".
    EXPECT_TRUE(bold(1));
    EXPECT_FALSE(bold(3));
    EXPECT_TRUE(table()->model()->index(1, 0).data(Qt::ToolTipRole).toString().contains("~/worlds.wvl"));
}

TEST_F(WholeListTest, AScriptLoadingNothingHidesWhereWorldsAreDefined)
{
    writeScript("/addworld A a.example.org 1\n");
    open();
    EXPECT_TRUE(table()->isColumnHidden(sourceColumn()));
}

TEST_F(WholeListTest, SaveWithNoEditLeavesEveryFileAsItWas)
{
    writeScript(kScript);
    writeFile("worlds.wvl", kWorlds);
    open();
    const std::string out = printedBy([&] { pressInWindow(table(), Qt::Key_S, Qt::ControlModifier); });
    ASSERT_EQ(terminated->count(), 1) << status().toStdString();
    EXPECT_EQ(readFile(scriptPath()), kScript);
    EXPECT_EQ(readFile(path("worlds.wvl")), kWorlds);
    EXPECT_EQ(readFile(path("worlds.wvl.bak")), "<missing>") << "a file without a change is not written";
}

TEST_F(WholeListTest, AnEditedWorldIsSavedInItsOwnFileAndForm)
{
    writeScript(kScript);
    writeFile("worlds.wvl", kWorlds);
    open();
    selectRow(1);
    const EditorVisit visit = inEditor([&] { click("buttonEditWorld"); }, [&](QDialog* panel) {
        auto* port = panel->findChild<QLineEdit*>("textPort");
        port->selectAll();
        QTest::keyClicks(port, "4444");
        QTest::mouseClick(panel->findChild<QAbstractButton*>("buttonWorldOK"), Qt::LeftButton);
    });
    ASSERT_TRUE(visit.opened);
    ASSERT_FALSE(visit.leftOpen);
    printedBy([&] { pressInWindow(table(), Qt::Key_S, Qt::ControlModifier); });
    ASSERT_EQ(terminated->count(), 1) << status().toStdString();
    EXPECT_EQ(readFile(path("worlds.wvl")),
              "/test addworld(\"Saved\", \"tiny\", \"s.example.org\", \"4444\", \"bob\", \"pw\")\n"
              "/addworld Plain p.example.org 4001\r\n");
    EXPECT_EQ(readFile(path("worlds.wvl.bak")), kWorlds);
    EXPECT_EQ(readFile(scriptPath()), kScript);
}

TEST_F(WholeListTest, AWorldOfAFileTheUserCannotChangeIsShownNotEdited)
{
    writeScript(kScript);
    writeFile("worlds.wvl", kWorlds);
    // Another user's file: root may make one; anyone else, a read-only one.
    if (::geteuid() == 0)
        ASSERT_EQ(::chown(path("worlds.wvl").c_str(), 65534, 65534), 0);
    else
        ::chmod(path("worlds.wvl").c_str(), 0444);
    open();
    selectRow(1);
    // A screen reader hears what the italics show.
    EXPECT_TRUE(table()->model()->index(1, 0).data(Qt::AccessibleDescriptionRole).toString().contains("Read-only"));
    EXPECT_FALSE(widget<QAbstractButton>("buttonDeleteWorld")->isEnabled());
    EXPECT_TRUE(widget<QAbstractButton>("buttonDuplicateWorld")->isEnabled());
    QString said;
    bool okEnabled = true;
    inEditor([&] { click("buttonEditWorld"); }, [&](QDialog* panel) {
        said = panel->findChild<QLabel*>("labelWorldError")->text();
        okEnabled = panel->findChild<QAbstractButton*>("buttonWorldOK")->isEnabled();
    });
    EXPECT_FALSE(okEnabled);
    EXPECT_TRUE(said.contains("~/worlds.wvl")) << said.toStdString();
    // Duplicate… copies it, Return taking the copy as it does for any world,
    // after the worlds of that file: where the client will have it.
    selectRow(1);
    inEditor([&] { click("buttonDuplicateWorld"); }, [&](QDialog* panel) { press(panel, Qt::Key_Return); });
    EXPECT_EQ(column(0), (QStringList{"default", "Saved", "Plain", "Saved-2", "Later"}));
    EXPECT_EQ(cell(3, sourceColumn()), "~/.wevelrc");
    printedBy([&] { pressInWindow(table(), Qt::Key_S, Qt::ControlModifier); });
    ASSERT_EQ(terminated->count(), 1) << status().toStdString();
    EXPECT_EQ(readFile(path("worlds.wvl")), kWorlds);
    const std::string script = readFile(scriptPath());
    EXPECT_TRUE(script.starts_with("/addworld default me pw\n/load -q worlds.wvl\n/addworld ")) << script;
    EXPECT_NE(script.find("Saved-2"), std::string::npos) << script;
}

// Made to fail at the script's rename, once the loaded file is in place.
std::string g_blockAt;
void blockTheScript(wevel::SaveStep step, const std::string& script)
{
    if (step != wevel::SaveStep::BeforeRename || script != g_blockAt)
        return;
    // A folder where the script was: a rename over it fails.
    std::remove(script.c_str());
    ::mkdir(script.c_str(), 0700);
}

TEST_F(WholeListTest, AFailureAfterOneFileWasSavedNamesWhichFilesHoldTheChange)
{
    writeScript(kScript);
    writeFile("worlds.wvl", kWorlds);
    open();
    // A change in each file: a world of the loaded file and a setting of the script.
    selectRow(2);
    pressInWindow(table(), Qt::Key_Delete);
    widget<QCheckBox>("checkUseMore")->click();
    g_blockAt = scriptPath();
    wevel::setSaveStepHook(blockTheScript);
    const std::string out = printedBy([&] { pressInWindow(table(), Qt::Key_S, Qt::ControlModifier); });
    wevel::setSaveStepHook(nullptr);
    EXPECT_EQ(terminated->count(), 0);
    EXPECT_EQ(out, "") << "nothing is announced to the client";
    // The loaded file is whole and new, the former one kept beside it.
    EXPECT_EQ(readFile(path("worlds.wvl")),
              "/test addworld(\"Saved\", \"tiny\", \"s.example.org\", \"4000\", \"bob\", \"pw\")\r\n");
    EXPECT_EQ(readFile(path("worlds.wvl.bak")), kWorlds);
    EXPECT_TRUE(status().contains("~/worlds.wvl")) << "status: " << widget<QLabel>("textStatus")->text().toStdString();
}

} // namespace
