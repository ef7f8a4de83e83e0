// The editing session without any face: changes as values, undo and redo,
// the saved state, and the rules of worlds that cannot be changed.

#include "EditSession.h"
#include "ScriptReader.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

using namespace wevel;

namespace {

// Files read from `disk` under the home /h, where `readOnly` cannot be changed.
FileAccess withReadOnlyFile(const std::map<std::string, std::string>& disk, std::string readOnly)
{
    // Home and start folder are both /h, which is why the session later shows /h/w.wvl as
    // "~/w.wvl".
    FileAccess files;
    files.home = files.startFolder = "/h";
    // The reader sets *missing for any path not in the captured map and fills text only when the
    // path is present. It returns std::nullopt in both cases and leaves the stamp untouched.
    files.read = [disk](const std::string& path, std::string& text, FileStamp&, bool* missing) -> FileResult {
        const auto found = disk.find(path);
        *missing = found == disk.end();
        if (!*missing)
            text = found->second;
        return std::nullopt;
    };
    // Only the one given path is refused; every other path counts as writable.
    files.writable = [readOnly](const std::string& path) { return path != readOnly; };
    return files;
}

// Takes the World field of each row in list order, so order checks become plain string
// comparisons.
std::vector<std::string> names(const EditSession& s)
{
    std::vector<std::string> out;
    for (const WorldRecord& w : s.worlds())
        out.emplace_back(w.value(WorldKey::World));
    return out;
}

// Three worlds, A, B and C, with ports 1 to 3, after one isize line. The first test expects
// editedScript to rebuild this text byte for byte after undoing everything, so it must stay in the
// form the session writes back.
const std::string kScript = "/set isize=4\n/addworld A a.org 1\n/addworld B b.org 2\n/addworld C c.org 3\n";

TEST(EditSession, EveryKindOfChangeIsUndoneAndRedone)
{
    EditSession s;
    s.open(kScript, nullptr);
    EXPECT_TRUE(s.isClean());
    // Five changes, one of each kind: setting, add, edit, delete and move.
    s.setSetting(SettingKey::More, "on");
    // Inserting at row 1 gives A N B C, so row 2 below is B. Deleting row 0 then gives N B C, and
    // moving row 0 to 2 gives B C N.
    s.addWorld(1, makeEditorWorld("", "N", "", "", "n.org", "9"));
    WorldRecord b = s.worlds()[2];
    b.set(WorldKey::Port, "22");
    s.editWorld(2, b);
    s.deleteWorld(0);
    s.moveWorld(0, 2);
    EXPECT_EQ(names(s), (std::vector<std::string>{"B", "C", "N"}));
    EXPECT_FALSE(s.isClean());
    // One undo per change returns to the state as read, with an empty history and a clean session.
    for (int i = 0; i < 5; ++i)
        s.undo();
    EXPECT_FALSE(s.canUndo());
    EXPECT_TRUE(s.isClean());
    EXPECT_EQ(names(s), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(s.worlds()[1].value(WorldKey::Port), "2");
    EXPECT_EQ(s.settings(), s.document().settings);
    EXPECT_EQ(editedScript(s.document(), s.settings(), s.worlds()), kScript);
    // After the redos B is row 0 again, still carrying the edited port 22.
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
    // Two changes in a row to the same setting merge into one step. Its before is the value read
    // ("4") and its after is the latest value ("2").
    s.setSetting(SettingKey::ISize, "5");
    s.setSetting(SettingKey::ISize, "2");
    ASSERT_TRUE(s.canUndo());
    EXPECT_EQ(s.undoStep()->before, "4");
    EXPECT_EQ(s.undoStep()->after, "2");
    // Setting the value read again drops the merged step altogether, rather than adding a third
    // value.
    s.setSetting(SettingKey::ISize, "4");
    EXPECT_FALSE(s.canUndo()) << "back to the value read: nothing to undo";
    EXPECT_TRUE(s.isClean());
    // Another setting between them makes two steps.
    s.setSetting(SettingKey::ISize, "5");
    s.setSetting(SettingKey::More, "on");
    // More came in between, so this is a new step, and one undo returns ISize to 5, not 4.
    s.setSetting(SettingKey::ISize, "1");
    s.undo();
    EXPECT_EQ(s.settings()[SettingKey::ISize], "5");
}

TEST(EditSession, TheSavedStateStaysReachable)
{
    EditSession s;
    s.open(kScript, nullptr);
    s.setSetting(SettingKey::ISize, "5");
    // Records the current state as the saved one, after one change; the single undo below must
    // come back to it.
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

// Records each notification as text. Each world callback runs apply at once, so the row change
// takes effect inside the callback, before the session notifies again.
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
    // Cleared so that only the notifications of the move and its undo are compared, not those of
    // open.
    face.seen.clear();
    s.moveWorld(2, 0);
    s.undo();
    // Each change reports its row change and then historyChanged; the undo reports the reverse
    // move, from 0 to 2.
    EXPECT_EQ(face.seen, (std::vector<std::string>{"move 2 0", "history", "move 0 2", "history"}));
}

TEST(EditSession, WorldsOfAFileTheUserCannotChangeStayAsTheyAre)
{
    // The rc file defines A and then loads w.wvl, which defines R and S. The rows are A R S, with
    // R and S taken from the file that cannot be written.
    std::map<std::string, std::string> disk = {{"/h/.wevelrc", "/addworld A a.org 1\n/load w.wvl\n"},
                                               {"/h/w.wvl", "/addworld R r.org 1\n/addworld S s.org 2\n"}};
    const FileAccess files = withReadOnlyFile(disk, "/h/w.wvl");
    EditSession s;
    s.open(disk["/h/.wevelrc"], &files);
    ASSERT_EQ(names(s), (std::vector<std::string>{"A", "R", "S"}));
    EXPECT_TRUE(s.isReadOnly(1));
    EXPECT_EQ(s.fileOf(1), "~/w.wvl");
    EXPECT_FALSE(s.canMove(0, 1));
    // Moving A past the file's rows, deleting R and editing R each involve a world of that file.
    s.moveWorld(0, 2);
    s.deleteWorld(1);
    WorldRecord r = s.worlds()[1];
    r.set(WorldKey::Port, "5");
    s.editWorld(1, r);
    EXPECT_FALSE(s.canUndo()) << "none of these may change a world of that file";
    // Row 3 is past S, the file's last row. Row 2 would put the new world inside the file's run.
    EXPECT_EQ(s.rowForNewWorldAfter(1), 3u) << "a copy of R goes after the file's worlds";
}

} // namespace

// A world given the name of another in any letter case takes that world
// over as the client's later line does, in one step: the list then holds
// what the client reads from the saved script, world for world.
TEST(EditSession, ACaseTwinReplacesItsWorldAsTheClientMergesIt)
{
    // Foo carries a type (diku), the -x flag, a character, a password, a host, a port and a file,
    // so each case can show which fields survive the takeover.
    const std::string script = "/addworld -Tdiku -x Foo alice secret foo1.example.org 2000 foo.wvl\n"
                               "/addworld B b.org 2\n";
    struct Case {
        const char* what;
        std::function<void(EditSession&)> act;
        std::vector<std::string> names;
        // The world that took over Foo: its row and fields.
        std::size_t row;
        std::map<WorldKey, std::string> fields;
    };
    const auto renamed = [](EditSession& s, std::size_t row, const char* name) {
        WorldRecord w = s.worlds()[row];
        w.set(WorldKey::World, name);
        return w;
    };
    const Case cases[] = {
        {"add",
         [](EditSession& s) {
             // The new world has only a name, a host and a port. As the expected fields show, its
             // empty fields leave Foo's type, character, password, file and flag in place, while
             // the name becomes "foo".
             const WorldRecord added = makeEditorWorld("", "foo", "", "", "foo2.example.org", "2001");
             // The lookup ignores letter case, so "foo" finds Foo at row 0.
             ASSERT_EQ(s.twinOf("foo"), 0u);
             s.redefineWorld(*s.twinOf("foo"), added);
         },
         {"foo", "B"},
         0,
         {{WorldKey::Type, "diku"}, {WorldKey::Character, "alice"}, {WorldKey::Pass, "secret"},
          {WorldKey::Host, "foo2.example.org"}, {WorldKey::Port, "2001"}, {WorldKey::UseFile, "foo.wvl"},
          {WorldKey::UseProxy, "-x"}}},
        {"rename of a later world",
         [&](EditSession& s) {
             // Row 1 (B) is renamed FOO. The second argument of twinOf excludes row 1 itself, and
             // the third argument of redefineWorld folds row 1 into row 0, leaving a single world.
             WorldRecord b = renamed(s, 1, "FOO");
             ASSERT_EQ(s.twinOf("FOO", 1), 0u);
             EXPECT_EQ(s.twinOf("B", 1), std::nullopt) << "a world is no twin of itself";
             s.redefineWorld(0, b, 1);
         },
         {"FOO"},
         0,
         {{WorldKey::Character, "alice"}, {WorldKey::Host, "b.org"}, {WorldKey::Port, "2"}, {WorldKey::UseProxy, "-x"}}},
        {"rename of an earlier world",
         [&](EditSession& s) { s.redefineWorld(1, renamed(s, 0, "b"), 0); },
         {"b"},
         0,
         {{WorldKey::Character, "alice"}, {WorldKey::Host, "foo1.example.org"}, {WorldKey::Port, "2000"}}},
        {"paste",
         [](EditSession& s) {
             // The pasted FOO takes over Foo at row 0, while New has no twin and is inserted at
             // row 2.
             s.pasteRedefining(2, s.worldsFromLines("/addworld FOO h.org 1\n/addworld New n.org 2\n", true));
         },
         {"FOO", "B", "New"},
         0,
         {{WorldKey::Character, "alice"}, {WorldKey::Host, "h.org"}, {WorldKey::Port, "1"}}},
        {"duplicate",
         [](EditSession& s) {
             // A duplicate starts under a name no other world has. Renamed to fOO and given port
             // 2002, it takes over Foo and keeps Foo's host and file.
             WorldRecord copy = s.duplicateOf(0);
             EXPECT_EQ(s.twinOf(copy.value(WorldKey::World)), std::nullopt) << "a copy's own name is free";
             copy.set(WorldKey::World, "fOO");
             copy.set(WorldKey::Port, "2002");
             s.redefineWorld(0, copy);
         },
         {"fOO", "B"},
         0,
         {{WorldKey::Host, "foo1.example.org"}, {WorldKey::Port, "2002"}, {WorldKey::UseFile, "foo.wvl"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh session per case, so one case's edits and history never reach the next.
        EditSession s;
        s.open(script, nullptr);
        c.act(s);
        EXPECT_EQ(names(s), c.names);
        for (const auto& [key, value] : c.fields)
            EXPECT_EQ(s.worlds()[c.row].value(key), value) << worldKeyName(key);
        // What the client reads from the saved script is the list.
        const std::string saved = editedScript(s.document(), s.settings(), s.worlds());
        // Reading the saved text back with the script reader must give every world, field for
        // field, as the session lists it.
        const std::vector<WorldRecord> read = readScriptText(saved).worlds;
        ASSERT_EQ(read.size(), s.worlds().size()) << saved;
        for (std::size_t i = 0; i < read.size(); ++i)
            for (std::size_t k = 0; k < kWorldKeyCount; ++k)
                EXPECT_EQ(read[i].value(static_cast<WorldKey>(k)), s.worlds()[i].value(static_cast<WorldKey>(k)))
                    << saved;
        // One step, undone whole.
        s.undo();
        // The whole takeover, including any removal of the renamed row, is a single undo step that
        // restores the original script exactly.
        EXPECT_FALSE(s.canUndo());
        EXPECT_EQ(editedScript(s.document(), s.settings(), s.worlds()), script);
        s.redo();
        EXPECT_EQ(names(s), c.names);
    }
}

TEST(EditSession, AWorldOfAFileTheUserCannotChangeIsNotReplaced)
{
    std::map<std::string, std::string> disk = {{"/h/.wevelrc", "/addworld A a.org 1\n/load w.wvl\n"},
                                               {"/h/w.wvl", "/addworld R r.org 1\n"}};
    const FileAccess files = withReadOnlyFile(disk, "/h/w.wvl");
    EditSession s;
    s.open(disk["/h/.wevelrc"], &files);
    // R is found as a twin even though its file cannot be written. The empty name and "ab" match
    // nothing.
    EXPECT_EQ(s.twinOf("r"), 1u);
    EXPECT_EQ(s.twinOf(""), std::nullopt);
    EXPECT_EQ(s.twinOf("ab"), std::nullopt);
    // Redefining R is refused, so nothing enters the history.
    s.redefineWorld(1, makeEditorWorld("", "r", "", "", "x.org", "2"));
    EXPECT_FALSE(s.canUndo());
    // Pasted, its twin comes in under a name of its own.
    s.pasteRedefining(2, s.worldsFromLines("/addworld r x.org 2\n/addworld a y.org 3\n", true));
    // Pasted "a" takes over A at row 0 with host y.org. Pasted "r" cannot replace R, so it is
    // added under "r-2".
    EXPECT_EQ(names(s), (std::vector<std::string>{"a", "R", "r-2"}));
    EXPECT_EQ(s.worlds()[0].value(WorldKey::Host), "y.org");
    // The default world, in any case, is one world too.
    s.addWorld(3, makeEditorWorld("", "Default", "bob", "", "", ""));
    // "DEFAULT" matches "Default" at row 3, so the default world also takes part in case-blind
    // matching.
    EXPECT_EQ(s.twinOf("DEFAULT"), 3u);
}
