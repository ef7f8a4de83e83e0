// The client's whole world list: worlds from the script, from the files it
// loads and from the client's own saved form, read as the client has them,
// and a Save that changes each where it lives.

#include "ScriptDocument.h"
#include "ScriptReader.h"
#include "ScriptWriter.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <string>
#include <vector>

using namespace wevel;

namespace {

// Files in memory: path -> bytes; the home folder is /home/p.
struct Disk {
    // Keys are the absolute paths the reader resolves, such as "/home/p/w.wvl", so a relative
    // /load only matches after the reader joins it to the home folder or to the folder set by
    // /lcd.
    std::map<std::string, std::string> files;
    // Paths for which the writable callback returns false.
    std::vector<std::string> readOnly;
    // Paths whose read fails with EACCES even when they are also in files.
    std::vector<std::string> unreadable;

    // The callbacks capture this, so the returned FileAccess can only be used while this Disk is
    // alive.
    FileAccess access() const
    {
        FileAccess a;
        a.home = "/home/p";
        a.startFolder = "/home/p";
        // Three outcomes: an unreadable path returns an error, an absent path returns no error but
        // sets *missing, and a present path fills text. The reader can then tell an Unreadable
        // note from a Missing one.
        a.read = [this](const std::string& path, std::string& text, FileStamp& stamp, bool* missing) -> FileResult {
            *missing = false;
            // This is checked before files, so a path listed as unreadable fails even though its
            // bytes are present.
            if (std::find(unreadable.begin(), unreadable.end(), path) != unreadable.end())
                return FileError{"cannot open " + path + ": Permission denied", EACCES};
            const auto it = files.find(path);
            if (it == files.end()) {
                *missing = true;
                return std::nullopt;
            }
            text = it->second;
            // Every file gets the same default stamp.
            stamp = FileStamp{};
            return std::nullopt;
        };
        // True unless the exact path is listed in readOnly.
        a.writable = [this](const std::string& path) {
            return std::find(readOnly.begin(), readOnly.end(), path) == readOnly.end();
        };
        // "link.wvl" is another name of "w.wvl".
        a.identity = [](const std::string& path) {
            // oneFileUnderTwoNamesIsOneFile depends on this: loading link.wvl after w.wvl is seen
            // as loading the same file again.
            return path == "/home/p/link.wvl" ? std::string("/home/p/w.wvl") : path;
        };
        // This matches the key readHome reads, which is how "/load ~/.wevelrc" in
        // theScriptLoadingItselfIsALoop is recognised as the script itself.
        a.scriptPath = "/home/p/.wevelrc";
        return a;
    }
};

// Reads the script with the Disk's FileAccess so that loads are followed. .at throws
// std::out_of_range if the case provides no script.
ScriptRead readHome(const Disk& disk)
{
    const FileAccess a = disk.access();
    return readScriptText(disk.files.at("/home/p/.wevelrc"), &a);
}

// A world as "name host port char pass type flags file" with the file it
// comes from ("" for the script).
std::string describe(const ScriptRead& r, const WorldRecord& w)
{
    // A world's file is the file of the last place recorded for it, so a world redefined in a
    // loaded file is reported under that file. File 0 is the script and file n is loaded[n-1].
    const LineSpan line = r.doc.worldPlaces[w.source()].last;
    std::string s;
    // Each of the eight values is followed by '|', and empty values leave bars next to each other.
    // For example, Gamma with no character, pass, type, flags or file gives
    // "Gamma|g.example.org|5000||||||script".
    for (WorldKey k : {WorldKey::World, WorldKey::Host, WorldKey::Port, WorldKey::Character, WorldKey::Pass,
                       WorldKey::Type, WorldKey::UseProxy, WorldKey::UseFile})
        s.append(w.value(k)).push_back('|');
    // shown is the name as displayed, with the home folder written as "~", for example "~/w.wvl".
    s.append(line.file == 0 ? std::string("script") : r.doc.loaded[line.file - 1].shown);
    return s;
}

// One parameter set: the files on the disk and what the client is expected to end up with.
struct HomeCase {
    const char* name;
    std::map<std::string, std::string> files;
    std::vector<std::string> worlds; // as describe() gives them, in the client's order
    // The kinds of load notes expected, in order. The empty default means the case expects no
    // notes at all.
    std::vector<LoadNote::Kind> notes = {};
};

class HomeTest : public ::testing::TestWithParam<HomeCase> {};

TEST_P(HomeTest, ListsTheWorldsTheClientHasInItsOrder)
{
    const HomeCase& c = GetParam();
    Disk disk;
    disk.files = c.files;
    const ScriptRead r = readHome(disk);
    std::vector<std::string> got;
    for (const WorldRecord& w : r.worlds)
        got.push_back(describe(r, w));
    // The order is compared as well as the contents, so a loaded file's worlds must appear at the
    // position of its /load in the script.
    EXPECT_EQ(got, c.worlds);
    std::vector<LoadNote::Kind> notes;
    for (const LoadNote& n : r.doc.loadNotes)
        notes.push_back(n.kind);
    EXPECT_EQ(notes, c.notes);
}

const std::string kRc = "/home/p/.wevelrc";

// The name lambda makes each case's name its test name, so names must be unique and valid
// identifiers.
INSTANTIATE_TEST_SUITE_P(
    Homes, HomeTest,
    ::testing::Values(
        HomeCase{"savedFormPastedIn",
                 {{kRc, "/test addworld(\"Alpha\", \"tiny\", \"a.example.org\", \"4000\", \"bob\", \"pw\")\n"
                        "/test addworld(\"Gamma\", \"\", \"g.example.org\", \"5000\")\n"
                        "/test addworld(\"default\", \"diku\", \"\", \"\", \"me\", \"se\\\"cr\\\\et\")\n"
                        "/test addworld(\"Sec\", \"\", \"s.example.org\", \"6000\", \"\", \"\", \"s.wvl\", \"xe\")\n"}},
                 {"Alpha|a.example.org|4000|bob|pw|tiny|||script", "Gamma|g.example.org|5000||||||script",
                  "default|||me|se\"cr\\et|diku|||script", "Sec|s.example.org|6000||||-xe|s.wvl|script"}},
        HomeCase{"loadworldOfTheClientsOwnFile",
                 {{kRc, "/visual on\n/loadworld\n"},
                  {"/home/p/tiny.world", "/test addworld(\"Moo\", \"\", \"moo.example.org\", \"7777\")\n"}},
                 {"Moo|moo.example.org|7777||||||~/tiny.world"}},
        HomeCase{"loadBetweenTwoScriptWorlds",
                 {{kRc, "/addworld A a.org 1\n/load -q ~/w.wvl\n/addworld C c.org 3\n"},
                  {"/home/p/w.wvl", "/addworld B b.org 2\n"}},
                 {"A|a.org|1||||||script", "B|b.org|2||||||~/w.wvl", "C|c.org|3||||||script"}},
        HomeCase{"relativeLoadAfterLcdAndARequire",
                 {{kRc, "/lcd ~/wv\r\n/load worlds.wvl\r\n/require more.wvl\r\n"},
                  {"/home/p/wv/worlds.wvl", "/addworld W w.org 1\r\n"},
                  {"/home/p/wv/more.wvl", "/addworld M m.org 2\n"}},
                 {"W|w.org|1||||||~/wv/worlds.wvl", "M|m.org|2||||||~/wv/more.wvl"}},
        HomeCase{"aLoadedFileRedefinesAScriptWorld",
                 {{kRc, "/addworld -Tdiku -x Foo alice secret foo1.example.org 2000 foo.wvl\n/load f.wvl\n"},
                  {"/home/p/f.wvl", "/addworld foo foo2.example.org 2001\n"}},
                 {"foo|foo2.example.org|2001|alice|secret|diku|-x|foo.wvl|~/f.wvl"}},
        HomeCase{"flagsAddUp",
                 {{kRc, "/addworld -x Foo f.org 1\n/addworld -e foo f.org 2\n"}},
                 {"foo|f.org|2||||-xe||script"}},
        HomeCase{"aLoadedFileStopsAloneAndTheScriptGoesOn",
                 {{kRc, "/load w.wvl\n/addworld After a.org 1\n"},
                  {"/home/p/w.wvl", "/addworld In i.org 1\n  ; indented\n/addworld Lost l.org 1\n"}},
                 {"In|i.org|1||||||~/w.wvl", "After|a.org|1||||||script"}},
        HomeCase{"aMissingFileIsNamedAndReadingGoesOn",
                 {{kRc, "/load gone.wvl\n/addworld A a.org 1\n"}},
                 {"A|a.org|1||||||script"},
                 {LoadNote::Kind::Missing}},
        HomeCase{"aLoopIsStoppedAndShownOnce",
                 {{kRc, "/load a.wvl\n"},
                  {"/home/p/a.wvl", "/addworld A a.org 1\n/load b.wvl\n"},
                  {"/home/p/b.wvl", "/addworld B b.org 2\n/load a.wvl\n"}},
                 {"A|a.org|1||||||~/a.wvl", "B|b.org|2||||||~/b.wvl"},
                 {LoadNote::Kind::Loop}},
        HomeCase{"aNulEndsALoadedWorldLine",
                 {{kRc, "/load w.wvl\n"},
                  {"/home/p/w.wvl", std::string("/addworld NUL c p") + '\0' + "hidden n.example.org 2\n/addworld B b.org 2\n"}},
                 {"NUL|c|p||||||~/w.wvl", "B|b.org|2||||||~/w.wvl"}},
        HomeCase{"streamsAreNotFollowed",
                 {{kRc, "/load /dev/stdin\n/load /dev/fd/3\n/load /proc/self/fd/0\n/addworld A a.org 1\n"}},
                 {"A|a.org|1||||||script"},
                 {LoadNote::Kind::Stream, LoadNote::Kind::Stream, LoadNote::Kind::Stream}},
        HomeCase{"theScriptLoadingItselfIsALoop",
                 {{kRc, "/addworld A a.org 1\n/load ~/.wevelrc\n"}},
                 {"A|a.org|1||||||script"},
                 {LoadNote::Kind::Loop}},
        HomeCase{"oneFileUnderTwoNamesIsOneFile",
                 {{kRc, "/load w.wvl\n/load link.wvl\n"}, {"/home/p/w.wvl", "/addworld A a.org 1\n"},
                  {"/home/p/link.wvl", "/addworld A a.org 1\n"}},
                 {"A|a.org|1||||||~/w.wvl"}},
        HomeCase{"aFileLoadedTwiceIsReadTwice",
                 {{kRc, "/load w.wvl\n/addworld a a2.org 9\n/load w.wvl\n"},
                  {"/home/p/w.wvl", "/addworld A a.org 1\n"}},
                 {"A|a.org|1||||||~/w.wvl"}},
        HomeCase{"loadsThatCannotBeFollowedAreNamed",
                 {{kRc, "/load %{HOME}/w.wvl\n/eval /load x.wvl\n/def -i myworlds = /load y.wvl\n/myworlds\n"
                        "/addworld A a.org 1\n"}},
                 {"A|a.org|1||||||script"},
                 {LoadNote::Kind::Unfollowable, LoadNote::Kind::Unfollowable, LoadNote::Kind::Unfollowable}},
        HomeCase{"aCarriageReturnIsABlankBetweenWords",
                 {{kRc, "/addworld A h.example.org 4000\r\n/addworld -Ttiny B c p b.org 23\r\n"}},
                 {"A|h.example.org|4000||||||script", "B|b.org|23|c|p|tiny|||script"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Homes, AnUnreadableFileIsNamedWithItsReason)
{
    Disk disk;
    disk.files = {{kRc, "/load w.wvl\n"}, {"/home/p/w.wvl", "/addworld A a.org 1\n"}};
    disk.unreadable = {"/home/p/w.wvl"};
    const ScriptRead r = readHome(disk);
    EXPECT_TRUE(r.worlds.empty());
    ASSERT_EQ(r.doc.loadNotes.size(), 1u);
    EXPECT_EQ(r.doc.loadNotes[0].kind, LoadNote::Kind::Unreadable);
    EXPECT_EQ(r.doc.loadNotes[0].file, "~/w.wvl");
    EXPECT_NE(r.doc.loadNotes[0].reason.find("Permission denied"), std::string::npos);
    EXPECT_EQ(r.doc.loadNotes[0].lineNumber, 1u);
}

// Worlds an /if or a called macro would define are not in the list: each
// such command is named, and the world the client connects to first is no
// longer certain.
TEST(Homes, WorldsOfAnIfOrACalledMacroAreNamedAndTheStartWorldIsUncertain)
{
    // One script together with the load notes and start-world answer it should produce.
    struct Case {
        const char* script;
        std::vector<std::size_t> notRunLines; // the lines named
        bool uncertain;
    };
    // The first three cases hide a world behind an /if or a macro call. The fourth runs an /if and
    // a macro that define no world, and the fifth defines an /addworld macro but never calls it,
    // so neither of the last two names a line or makes the start world uncertain.
    const Case cases[] = {
        {"/if (1) /addworld IfW i.org 1 %; /endif\n/addworld A a.org 1\n", {1}, true},
        {"/def addmine = /addworld Mac m.org 2\n/addworld A a.org 1\n/addmine\n", {3}, true},
        {"/if (1) /test addworld(\"T\", \"\", \"t.org\", \"3\") %; /endif\n/addworld A a.org 1\n", {1}, true},
        {"/if (1) /echo hello %; /endif\n/def greet = /echo hi\n/greet\n/addworld A a.org 1\n", {}, false},
        {"/def addmine = /addworld Mac m.org 2\n/addworld A a.org 1\n", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        Disk disk;
        disk.files = {{kRc, c.script}};
        const ScriptRead r = readHome(disk);
        // A hidden world is never listed, so in every case A is the only world.
        ASSERT_EQ(r.worlds.size(), 1u);
        EXPECT_EQ(r.worlds[0].value(WorldKey::World), "A");
        std::vector<std::size_t> named;
        // Only Unfollowable notes that are marked notRun are collected; any other note is ignored.
        for (const LoadNote& note : r.doc.loadNotes)
            if (note.kind == LoadNote::Kind::Unfollowable && note.notRun)
                named.push_back(note.lineNumber);
        EXPECT_EQ(named, c.notRunLines);
        EXPECT_EQ(startWorldUncertain(r.doc), c.uncertain);
    }
}

// Settings as the client reads numbers, carriage returns and digits.
struct ValueCase {
    std::string line;
    ScriptSettings expected;
};

// Builds the settings expected after one line, with every other setting at its default. The
// refused rows pass "3", the isize that remains when no value is taken.
ScriptSettings with(std::string isize, std::string matching = "glob", bool more = false, std::string folder = {})
{
    ScriptSettings s;
    s[SettingKey::ISize] = std::move(isize);
    s[SettingKey::Matching] = std::move(matching);
    s.setOn(SettingKey::More, more);
    s[SettingKey::Folder] = std::move(folder);
    return s;
}

class ClientValueTest : public ::testing::TestWithParam<ValueCase> {};

TEST_P(ClientValueTest, ReadsTheValueTheClientTakes)
{
    // Reads without a FileAccess, since no loads are involved, and compares the whole settings
    // object, so a line must change nothing except its own setting.
    EXPECT_EQ(readScriptText(GetParam().line).doc.settings, GetParam().expected) << GetParam().line;
}

// isize takes the leading number and truncates it: "4.7" gives 4, "1.5e1" gives 15 and
// "0.0000012e7" gives 12. A value below 1 or no leading number leaves 3; "0x4" reads as 0. On/off
// and matching are taken as the whole value: "/set more=on " with a trailing blank is refused,
// while "/more on\r" is accepted.
INSTANTIATE_TEST_SUITE_P(
    Values, ClientValueTest,
    ::testing::Values(ValueCase{"/set isize=4\r\n", with("4")}, ValueCase{"/set isize=4 \n", with("4")},
                      ValueCase{"/set isize=4x\n", with("4")}, ValueCase{"/set isize=4.7\n", with("4")},
                      ValueCase{"/set isize=1.5e1\n", with("15")}, ValueCase{"/set isize=00012\n", with("12")},
                      ValueCase{"/set isize=99999\n", with("99999")}, ValueCase{"/isize 4 \n", with("4")},
                      ValueCase{"/set isize=+6\n", with("6")},
                      ValueCase{"/set isize=1" + std::string(1000, '0') + "e-1000\n", with("1")},
                      ValueCase{"/set isize=0.0000012e7\n", with("12")},
                      // Refused: below 1, or no number.
                      ValueCase{"/set isize=0\n", with("3")}, ValueCase{"/set isize=-1\n", with("3")},
                      ValueCase{"/set isize=0.9\n", with("3")}, ValueCase{"/set isize=0x4\n", with("3")},
                      ValueCase{"/set isize=abc\n", with("3")}, ValueCase{"/set isize=\n", with("3")},
                      // On/off and matching: digits with leading zeros; taken whole.
                      ValueCase{"/set more=01\n", with("3", "glob", true)},
                      ValueCase{"/set more=2\n", with("3")}, ValueCase{"/set more=on \n", with("3")},
                      ValueCase{"/set more=on\r\n", with("3")}, ValueCase{"/more on\r\n", with("3", "glob", true)},
                      ValueCase{"/set matching=02\n", with("3", "regexp")},
                      ValueCase{"/set matching=Regexp\n", with("3", "regexp")},
                      ValueCase{"/set matching=3.9\n", with("3")}, ValueCase{"/set matching=+2\n", with("3")},
                      // A folder without the blanks and carriage return around it.
                      ValueCase{"/lcd ~/wv\r\n", with("3", "glob", false, "~/wv")},
                      ValueCase{"/cd  ~/my tf \r\n", with("3", "glob", false, "~/my tf")}));

// A Save with one change: the exact bytes of each file.
struct Edit {
    // A copy of the disk, kept so that readBack writes its files onto the same readOnly and
    // unreadable lists.
    Disk disk;
    ScriptRead read;
    // The list under edit. editedFile and changedFiles compare it with read.doc to decide which
    // lines change.
    std::vector<WorldRecord> worlds;
    // The settings under edit, compared with read.doc.settings in the same way.
    ScriptSettings settings;

    explicit Edit(std::map<std::string, std::string> files)
    {
        disk.files = std::move(files);
        read = readHome(disk);
        worlds = read.worlds;
        settings = read.doc.settings;
    }
    Edit(std::map<std::string, std::string> files, std::vector<std::string> readOnly)
    {
        disk.files = std::move(files);
        disk.readOnly = std::move(readOnly);
        read = readHome(disk);
        worlds = read.worlds;
        settings = read.doc.settings;
    }
    // The bytes file f would have after the Save. Number 0 is the script and number n is
    // loaded[n-1], the same numbering describe uses.
    std::string file(std::uint32_t f) const { return editedFile(read.doc, f, settings, worlds); }
    // The numbers of the files whose bytes would change. It is empty when nothing was edited.
    std::vector<std::uint32_t> changed() const { return changedFiles(read.doc, settings, worlds); }
    // Returns the file number, counted from 1, of the loaded file shown under this name, or 0 when
    // none is.
    std::size_t fileNamed(const std::string& shown) const
    {
        for (std::size_t i = 0; i < read.doc.loaded.size(); ++i)
            if (read.doc.loaded[i].shown == shown)
                return i + 1;
        return 0;
    }
    // The client's list after the Save, read back from the files written.
    std::vector<WorldRecord> readBack() const
    {
        // Every file's new bytes are written, including files that changed() leaves out, so a file
        // that was not changed must come back byte for byte.
        Disk after = disk;
        after.files[kRc] = file(0);
        // fileCount includes the script, so this covers loaded files 1 to fileCount-1.
        for (std::uint32_t f = 1; f < fileCount(read.doc); ++f)
            after.files[read.doc.loaded[f - 1].path] = file(f);
        return readHome(after).worlds;
    }
};

// Script order gives the worlds Home, Saved, Plain, Last, at indices 0 to 3. The script uses CRLF
// and has a comment line; w.wvl holds one world in the saved form and one in command form.
const std::map<std::string, std::string> kTwoFiles = {
    {kRc, "; my worlds\r\n/addworld -Tdiku Home bob pw home.org 23\r\n/load w.wvl\r\n/addworld Last l.org 5\r\n"},
    {"/home/p/w.wvl", "/test addworld(\"Saved\", \"tiny\", \"s.org\", \"4000\", \"al\", \"x\\\"y\")\n"
                      "/addworld -Tlp Plain p.org 4001\n"}};

// With no edit, the comment, the carriage returns and the quoted saved form all come back
// unchanged.
TEST(SaveWhereItLives, NoEditWritesNoFile)
{
    Edit e(kTwoFiles);
    EXPECT_TRUE(e.changed().empty());
    EXPECT_EQ(e.file(0), kTwoFiles.at(kRc));
    EXPECT_EQ(e.file(1), kTwoFiles.at("/home/p/w.wvl"));
}

TEST(SaveWhereItLives, ASavedFormWorldIsRewrittenInItsFileAndForm)
{
    Edit e(kTwoFiles);
    // Index 1 is Saved, the saved-form world from w.wvl.
    ASSERT_EQ(describe(e.read, e.worlds[1]), "Saved|s.org|4000|al|x\"y|tiny|||~/w.wvl");
    // Only the port changes, so only file 1 changes, and its line stays in the quoted form with
    // the escaped quote kept as it was.
    e.worlds[1].set(WorldKey::Port, "4444");
    EXPECT_EQ(e.changed(), std::vector<std::uint32_t>{1});
    EXPECT_EQ(e.file(0), kTwoFiles.at(kRc));
    EXPECT_EQ(e.file(1), "/test addworld(\"Saved\", \"tiny\", \"s.org\", \"4444\", \"al\", \"x\\\"y\")\n"
                         "/addworld -Tlp Plain p.org 4001\n");
    EXPECT_EQ(e.readBack(), e.worlds);
}

// Index 2 is Plain, a command line in w.wvl. Only its start and end are checked, which leaves it
// to the writer how the -Tlp flag is laid out.
TEST(SaveWhereItLives, ACommandFormWorldInALoadedFileIsRewrittenThere)
{
    Edit e(kTwoFiles);
    e.worlds[2].set(WorldKey::Host, "q.org");
    EXPECT_EQ(e.changed(), std::vector<std::uint32_t>{1});
    const std::string saved = "/test addworld(\"Saved\", \"tiny\", \"s.org\", \"4000\", \"al\", \"x\\\"y\")\n";
    const std::string w = e.file(1);
    EXPECT_EQ(w.substr(0, saved.size()), saved);
    EXPECT_TRUE(w.substr(saved.size()).starts_with("/addworld ")) << w;
    EXPECT_TRUE(w.ends_with(" q.org 4001\n")) << w;
    EXPECT_EQ(e.readBack(), e.worlds);
}

// Foo and foo are one world, since four /addworld lines give three worlds. Deleting it removes the
// line in the script and the line in w.wvl.
TEST(SaveWhereItLives, ADeletedWorldLosesEveryLineInEveryFile)
{
    Edit e({{kRc, "/addworld Foo f.org 1\n/load w.wvl\n/addworld B b.org 2\n"},
            {"/home/p/w.wvl", "/addworld foo f2.org 2\n/addworld W w.org 3\n"}});
    ASSERT_EQ(e.worlds.size(), 3u);
    e.worlds.erase(e.worlds.begin());
    EXPECT_EQ(e.file(0), "/load w.wvl\n/addworld B b.org 2\n");
    EXPECT_EQ(e.file(1), "/addworld W w.org 3\n");
    EXPECT_EQ(e.readBack(), e.worlds);
}

// Inserted at index 2, the new world follows Saved, so it goes into w.wvl, after Saved's line and
// in Saved's quoted form. Its empty character and password are left out of the quoted line.
TEST(SaveWhereItLives, AnAddedWorldGoesNextToTheWorldBeforeItInThatFileAndForm)
{
    Edit e(kTwoFiles);
    // After "Saved", in ~/w.wvl, in the saved form.
    WorldRecord added = makeEditorWorld("tiny", "New", "", "", "n.org", "99");
    e.worlds.insert(e.worlds.begin() + 2, added);
    EXPECT_EQ(e.changed(), std::vector<std::uint32_t>{1});
    EXPECT_EQ(e.file(1), "/test addworld(\"Saved\", \"tiny\", \"s.org\", \"4000\", \"al\", \"x\\\"y\")\n"
                         "/test addworld(\"New\", \"tiny\", \"n.org\", \"99\")\n"
                         "/addworld -Tlp Plain p.org 4001\n");
    const std::vector<WorldRecord> back = e.readBack();
    ASSERT_EQ(back.size(), 5u);
    EXPECT_EQ(back[2].value(WorldKey::World), "New");
}

// Home moves from the script to w.wvl, and Saved moves into the script, with each keeping its own
// line form.
TEST(SaveWhereItLives, AWorldMovedAcrossFilesTakesItsLineAlong)
{
    Edit e(kTwoFiles);
    // Home (script) moved below Saved (w.wvl): the lines trade places.
    std::swap(e.worlds[0], e.worlds[1]);
    std::vector<WorldRecord> back = e.readBack();
    ASSERT_EQ(back.size(), e.worlds.size());
    for (std::size_t i = 0; i < back.size(); ++i)
        EXPECT_EQ(back[i].value(WorldKey::World), e.worlds[i].value(WorldKey::World));
    EXPECT_NE(e.file(1).find("/addworld -Tdiku Home bob pw home.org 23"), std::string::npos);
    EXPECT_NE(e.file(0).find("/test addworld(\"Saved\""), std::string::npos);
}

// The first line gives Foo its type, flags, character, password and file, and the second gives the
// host and port that win.
TEST(SaveWhereItLives, ARedefinedWorldEditedKeepsWhatTheClientWouldHave)
{
    Edit e({{kRc, "/addworld -Tdiku -x Foo alice secret foo1.example.org 2000 foo.wvl\n"
                  "/addworld foo foo2.example.org 2001\n"}});
    ASSERT_EQ(e.worlds.size(), 1u);
    // A port changed: the deciding line alone changes.
    e.worlds[0].set(WorldKey::Port, "2002");
    const std::string first = "/addworld -Tdiku -x Foo alice secret foo1.example.org 2000 foo.wvl\n";
    EXPECT_TRUE(e.file(0).starts_with(first)) << e.file(0);
    EXPECT_TRUE(e.file(0).ends_with(" foo2.example.org 2002 foo.wvl\n")) << e.file(0);
    EXPECT_EQ(e.readBack(), e.worlds);
    // The character emptied: an earlier line would give it back, so the
    // world is written once, in its first place.
    e.worlds[0].set(WorldKey::Character, "");
    e.worlds[0].set(WorldKey::Pass, "");
    EXPECT_EQ(e.readBack(), e.worlds);
    EXPECT_EQ(e.file(0).find("alice"), std::string::npos);
}

// w.wvl is read twice, and the line that decides the host and port is in w.wvl. The character and
// password still come from the script's line in between. Changing the port touches only file 1.
TEST(SaveWhereItLives, AWorldOfAFileLoadedTwiceIsEditedWhereItsDecidingLineIs)
{
    Edit e({{kRc, "/load w.wvl\n/addworld a c p a2.org 9\n/load w.wvl\n"}, {"/home/p/w.wvl", "/addworld A a.org 1\n"}});
    ASSERT_EQ(e.worlds.size(), 1u);
    ASSERT_EQ(describe(e.read, e.worlds[0]), "A|a.org|1|c|p||||~/w.wvl");
    e.worlds[0].set(WorldKey::Port, "2");
    EXPECT_EQ(e.changed(), std::vector<std::uint32_t>{1});
    EXPECT_EQ(e.readBack(), e.worlds);
}

// The carriage return between the name and the value counts as a blank. The writer replaces only
// the digits, so the \r stays.
TEST(SaveWhereItLives, ANumberChangedKeepsTheBlanksAroundIt)
{
    Edit e({{kRc, "/set isize\r9\n"}});
    ASSERT_EQ(e.settings[wevel::SettingKey::ISize], "9");
    e.settings[wevel::SettingKey::ISize] = "5";
    EXPECT_EQ(e.file(0), "/set isize\r5\n");
}

// A world the line of its form cannot hold is written in the other form:
// a command line gives no character without a host, the saved form keeps
// no local address.
TEST(SaveWhereItLives, AWorldItsFormCannotHoldIsWrittenInTheOther)
{
    // A's line is "/addworld A c p h 1", and "/addworld a" is the same world named again. Swapping
    // A after B moves its line, which must still read back identically.
    Edit moved({{kRc, "/addworld A c p h 1\n/addworld a\n/addworld B h 2\n"}});
    ASSERT_EQ(moved.worlds.size(), 2u);
    std::swap(moved.worlds[0], moved.worlds[1]);
    EXPECT_EQ(moved.readBack(), moved.worlds) << moved.file(0);
    // With an empty type flag, which only a command line holds: the values
    // come first.
    Edit typed({{kRc, "/addworld -T A c p h 1\n/addworld a\n/addworld B h 2\n"}});
    std::swap(typed.worlds[0], typed.worlds[1]);
    const std::vector<WorldRecord> typedBack = typed.readBack();
    ASSERT_EQ(typedBack.size(), 2u);
    EXPECT_EQ(typedBack[1].value(WorldKey::Character), "c") << typed.file(0);
    EXPECT_EQ(typedBack[1].value(WorldKey::Host), "") << typed.file(0);

    Edit saved({{kRc, "/test addworld(\"A\", \"\", \"a.org\", \"1\")\n"}});
    saved.worlds[0].set(WorldKey::UseProxy, "-s10.0.0.1");
    EXPECT_EQ(saved.readBack(), saved.worlds) << saved.file(0);
    // A world made in the window, added after a saved-form line.
    WorldRecord added = makeEditorWorld("", "B", "", "", "b.org", "2");
    added.set(WorldKey::UseProxy, "-pe -s10.0.0.1");
    saved.worlds.push_back(added);
    const std::vector<WorldRecord> back = saved.readBack();
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[1].value(WorldKey::UseProxy), "-pe -s10.0.0.1") << saved.file(0);
}

TEST(SaveWhereItLives, AReadOnlyFileIsNeverWrittenAndItsWorldsAreNotChangeable)
{
    Edit e(kTwoFiles, {"/home/p/w.wvl"});
    // Home is in the script and can be written; Saved is in the read-only w.wvl and cannot.
    EXPECT_TRUE(worldWritable(e.read.doc, e.worlds[0].source()));
    EXPECT_FALSE(worldWritable(e.read.doc, e.worlds[1].source()));
    // A copy of a world of the read-only file goes into the script, after
    // the line that loads the file, and so after the file's last world.
    EXPECT_EQ(newWorldRow(e.read.doc, e.worlds, 1), 3u);
    EXPECT_EQ(newWorldRow(e.read.doc, e.worlds, 0), 1u);
    WorldRecord copy = e.worlds[1];
    // kNoSource detaches the copy from Saved's line, so the writer treats it as a new world.
    copy.setSource(WorldRecord::kNoSource);
    copy.set(WorldKey::World, "Saved2");
    // Row 3 is between Plain and Last, so its line goes into the script after the /load.
    e.worlds.insert(e.worlds.begin() + 3, copy);
    // Only the script changes; the read-only w.wvl stays out of the list.
    EXPECT_EQ(e.changed(), std::vector<std::uint32_t>{0});
    const std::string before = "; my worlds\r\n/addworld -Tdiku Home bob pw home.org 23\r\n/load w.wvl\r\n";
    const std::string script = e.file(0);
    EXPECT_TRUE(script.starts_with(before + "/addworld ")) << script;
    // The new line ends in "\n", while Last keeps the "\r\n" it was read with.
    EXPECT_TRUE(script.ends_with(" s.org 4000\n/addworld Last l.org 5\r\n")) << script;
    const std::vector<WorldRecord> back = e.readBack();
    ASSERT_EQ(back.size(), 5u);
    EXPECT_EQ(back[3].value(WorldKey::World), "Saved2");
}

// Both values are replaced, and each line keeps its own CRLF ending.
TEST(SaveWhereItLives, ASettingChangedKeepsTheCarriageReturnOfItsLine)
{
    Edit e({{kRc, "/set isize=4\r\n/lcd ~/wv\r\n"}});
    ASSERT_EQ(e.settings[SettingKey::ISize], "4");
    ASSERT_EQ(e.settings[SettingKey::Folder], "~/wv");
    e.settings[SettingKey::ISize] = "5";
    e.settings[SettingKey::Folder] = "~/tf";
    EXPECT_EQ(e.file(0), "/set isize=5\r\n/lcd ~/tf\r\n");
}

// A chain of 101 nested loads, each file defining one world and loading
// the next: the client defines the worlds of the script and of f1 to f98;
// from f99 on it refuses every command, and says so once, not a loop.
TEST(NestedLoads, StopWhereTheClientStopsThem)
{
    Disk disk;
    disk.files[kRc] = "/addworld W0 h.org 1\n/load f1.wvl\n";
    // File fi defines Wi and loads f(i+1). f101's load of f102 comes after the cut-off and gives
    // no Missing note.
    for (int i = 1; i <= 101; ++i)
        disk.files["/home/p/f" + std::to_string(i) + ".wvl"] =
            "/addworld W" + std::to_string(i) + " h.org 1\n/load f" + std::to_string(i + 1) + ".wvl\n";
    const ScriptRead r = readHome(disk);
    ASSERT_EQ(r.worlds.size(), 99u);
    EXPECT_EQ(r.worlds.back().value(WorldKey::World), "W98");
    ASSERT_EQ(r.doc.loadNotes.size(), 1u);
    EXPECT_EQ(r.doc.loadNotes[0].kind, LoadNote::Kind::TooDeep);
    // The note names the first refused file, f99, and only one TooDeep note is expected for the
    // rest of the chain.
    EXPECT_EQ(r.doc.loadNotes[0].file, "~/f99.wvl");
}

} // namespace
