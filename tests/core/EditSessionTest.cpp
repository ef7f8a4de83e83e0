// The editing session without any face: changes as values, undo and redo,
// the saved state, and the rules of worlds that cannot be changed.

#include "EditSession.h"
#include "ScriptReader.h"

#include <gtest/gtest.h>

#include <map>

using namespace wevel;

namespace {

std::vector<std::string> names(const EditSession& s)
{
    std::vector<std::string> out;
    for (const WorldRecord& w : s.worlds())
        out.emplace_back(w.value(WorldKey::World));
    return out;
}

const std::string kScript = "/set isize=4\n/addworld A a.org 1\n/addworld B b.org 2\n/addworld C c.org 3\n";

TEST(EditSession, EveryKindOfChangeIsUndoneAndRedone)
{
    EditSession s;
    s.open(kScript, nullptr);
    EXPECT_TRUE(s.isClean());
    s.setSetting(SettingKey::More, "on");
    s.addWorld(1, makeEditorWorld("", "N", "", "", "n.org", "9"));
    WorldRecord b = s.worlds()[2];
    b.set(WorldKey::Port, "22");
    s.editWorld(2, b);
    s.deleteWorld(0);
    s.moveWorld(0, 2);
    EXPECT_EQ(names(s), (std::vector<std::string>{"B", "C", "N"}));
    EXPECT_FALSE(s.isClean());
    for (int i = 0; i < 5; ++i)
        s.undo();
    EXPECT_FALSE(s.canUndo());
    EXPECT_TRUE(s.isClean());
    EXPECT_EQ(names(s), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(s.worlds()[1].value(WorldKey::Port), "2");
    EXPECT_EQ(s.settings(), s.document().settings);
    EXPECT_EQ(editedScript(s.document(), s.settings(), s.worlds()), kScript);
    for (int i = 0; i < 5; ++i)
        s.redo();
    EXPECT_EQ(names(s), (std::vector<std::string>{"B", "C", "N"}));
    EXPECT_EQ(s.worlds()[0].value(WorldKey::Port), "22");
    EXPECT_EQ(s.settings()[SettingKey::More], "on");
}

TEST(EditSession, ChangesOfOneSettingInARowAreOneStepAndGoingBackIsNone)
{
    EditSession s;
    s.open(kScript, nullptr);
    s.setSetting(SettingKey::ISize, "5");
    s.setSetting(SettingKey::ISize, "2");
    ASSERT_TRUE(s.canUndo());
    EXPECT_EQ(s.undoStep()->before, "4");
    EXPECT_EQ(s.undoStep()->after, "2");
    s.setSetting(SettingKey::ISize, "4");
    EXPECT_FALSE(s.canUndo()) << "back to the value read: nothing to undo";
    EXPECT_TRUE(s.isClean());
    // Another setting between them makes two steps.
    s.setSetting(SettingKey::ISize, "5");
    s.setSetting(SettingKey::More, "on");
    s.setSetting(SettingKey::ISize, "1");
    s.undo();
    EXPECT_EQ(s.settings()[SettingKey::ISize], "5");
}

TEST(EditSession, TheSavedStateStaysReachable)
{
    EditSession s;
    s.open(kScript, nullptr);
    s.setSetting(SettingKey::ISize, "5");
    s.markClean();
    EXPECT_TRUE(s.isClean());
    s.setSetting(SettingKey::ISize, "6");
    EXPECT_FALSE(s.isClean());
    s.undo();
    EXPECT_TRUE(s.isClean()) << "the change after the save is a step of its own";
    s.undo();
    EXPECT_FALSE(s.isClean());
    // A new change after undoing past the saved state: it is out of reach.
    s.setSetting(SettingKey::More, "on");
    s.undo();
    EXPECT_FALSE(s.isClean());
}

struct Counting : EditSession::Observer {
    std::vector<std::string> seen;
    void settingChanged(SettingKey) override { seen.push_back("setting"); }
    void worldInserted(std::size_t row, const std::function<void()>& apply) override
    {
        seen.push_back("insert " + std::to_string(row));
        apply();
    }
    void worldRemoved(std::size_t row, const std::function<void()>& apply) override
    {
        seen.push_back("remove " + std::to_string(row));
        apply();
    }
    void worldReplaced(std::size_t row, const std::function<void()>& apply) override
    {
        seen.push_back("replace " + std::to_string(row));
        apply();
    }
    void worldMoved(std::size_t from, std::size_t to, const std::function<void()>& apply) override
    {
        seen.push_back("move " + std::to_string(from) + " " + std::to_string(to));
        apply();
    }
    void historyChanged() override { seen.push_back("history"); }
};

TEST(EditSession, AFaceIsToldOfEachChangeAsItIsMade)
{
    EditSession s;
    Counting face;
    s.setObserver(&face);
    s.open(kScript, nullptr);
    face.seen.clear();
    s.moveWorld(2, 0);
    s.undo();
    EXPECT_EQ(face.seen, (std::vector<std::string>{"move 2 0", "history", "move 0 2", "history"}));
}

TEST(EditSession, WorldsOfAFileTheUserCannotChangeStayAsTheyAre)
{
    std::map<std::string, std::string> disk = {{"/h/.wevelrc", "/addworld A a.org 1\n/load w.wvl\n"},
                                               {"/h/w.wvl", "/addworld R r.org 1\n/addworld S s.org 2\n"}};
    FileAccess files;
    files.home = files.startFolder = "/h";
    files.read = [&](const std::string& path, std::string& text, FileStamp&, bool* missing) -> FileResult {
        *missing = !disk.count(path);
        if (!*missing)
            text = disk[path];
        return std::nullopt;
    };
    files.writable = [](const std::string& path) { return path != "/h/w.wvl"; };
    EditSession s;
    s.open(disk["/h/.wevelrc"], &files);
    ASSERT_EQ(names(s), (std::vector<std::string>{"A", "R", "S"}));
    EXPECT_TRUE(s.isReadOnly(1));
    EXPECT_EQ(s.fileOf(1), "~/w.wvl");
    EXPECT_FALSE(s.canMove(0, 1));
    s.moveWorld(0, 2);
    s.deleteWorld(1);
    WorldRecord r = s.worlds()[1];
    r.set(WorldKey::Port, "5");
    s.editWorld(1, r);
    EXPECT_FALSE(s.canUndo()) << "none of these may change a world of that file";
    EXPECT_EQ(s.rowForNewWorldAfter(1), 3u) << "a copy of R goes after the file's worlds";
}

} // namespace
