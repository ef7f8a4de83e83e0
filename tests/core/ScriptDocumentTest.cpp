// Save edits the script read in place: with nothing changed it writes the
// very same bytes; a change touches only the lines that carry it.

#include "ScriptDocument.h"
#include "ScriptReader.h"
#include "ScriptWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace wevel;

namespace {

// Scripts as players write them: every one must come back byte for byte.
const char* const kScripts[] = {
    "",
    "\n",
    "/visual on",
    "; only a comment, no line feed",
    "/def -t'*pages*' pg = /beep\n/set matching=regexp\n",
    "/load misc.wvl\n/lcd ~/worlds\n",
    "/redef on\n/def greet = /echo hi\n/def greet = /echo hello\n/redef off\n",
    "/addtiny Cave c p cave.example.org 4000\n/addworld -Tlp Elsewhere bob pw h 4201\n",
    "/set more=on \n/set matching=regexp\r\n",
    "/more on\n  ; my worlds\n/addworld W h 1\n",
    "/more on\nconnect bob pw\n/isize 5\n",
    "/def x = \\\n; inside\n  /echo x\n/addworld -xTtiny -- -Y h 24\n",
    "/addworld Elsewhere h 1\n/addworld elsewhere h 2\n/addworld Default bob pw\n",
    "; crlf\r\n/visual off\r\n/addworld -Ttiny W c p h 23\r\n\r\n/lcd ~/tf\r\n",
    "/cd\n/isize 4\n/set isize 2\n/def unended = \\\n",
    "\t/visual   OFF   \n/addworld\t-p\tW\th\t23\tf.tf\t\n",
};

// Each script in kScripts is read and then written back from its own settings and worlds. The text
// must match the input byte for byte, and valuesToWrite must list no setting and no world. The
// inputs include the empty script, one with no final line feed, CRLF endings, a joined command
// left unended, and names that differ only in case.
TEST(EditedScript, NoChangeWritesTheSameBytes)
{
    for (const char* script : kScripts) {
        const ScriptRead read = readScriptText(script);
        EXPECT_EQ(editedScript(read.doc, read.doc.settings, read.worlds), script) << script;
        const ValuesToWrite none = valuesToWrite(read.doc, read.doc.settings, read.worlds);
        EXPECT_TRUE(none.settings.empty()) << script;
        EXPECT_TRUE(none.worlds.empty()) << script;
    }
}

// One change made to what was read, and the bytes Save must write.
struct EditCase {
    // The instantiation's name generator turns this into the test's name, so it must be a valid
    // gtest name and unique in the list.
    const char* name;
    std::string script;
    // Receives a copy of the settings as read and the read worlds themselves. It may change,
    // insert, erase, swap or replace worlds.
    std::function<void(ScriptSettings&, std::vector<WorldRecord>&)> edit;
    // The exact text editedScript must return, line feeds and carriage returns included.
    std::string expected;
};

class EditTest : public ::testing::TestWithParam<EditCase> {};

// A byte comparison alone cannot show that the saved text means what the window held. So the saved
// text is also read again, and its settings and every key of every world must equal the edited
// ones, world by world in list order.
TEST_P(EditTest, ChangesOnlyTheLinesOfTheChange)
{
    const EditCase& c = GetParam();
    ScriptRead read = readScriptText(c.script);
    // read.doc keeps the settings as they were read. editedScript gets them and the edited copy as
    // two separate arguments.
    ScriptSettings settings = read.doc.settings;
    c.edit(settings, read.worlds);
    const std::string saved = editedScript(read.doc, settings, read.worlds);
    EXPECT_EQ(saved, c.expected);
    // The client reads back what the window showed, in the list's order.
    const ScriptRead back = readScriptText(saved);
    EXPECT_EQ(back.doc.settings, settings);
    // An ASSERT and not an EXPECT: the loop below indexes back.worlds by read.worlds' positions
    // and would run past its end if the counts differed.
    ASSERT_EQ(back.worlds.size(), read.worlds.size());
    // Every WorldKey from 0 up to kWorldKeyCount is compared. A failure names the world's index
    // and the key by worldKeyName.
    for (std::size_t i = 0; i < read.worlds.size(); ++i)
        for (std::size_t k = 0; k < kWorldKeyCount; ++k)
            EXPECT_EQ(back.worlds[i].value(static_cast<WorldKey>(k)), read.worlds[i].value(static_cast<WorldKey>(k)))
                << "world " << i << ", " << worldKeyName(static_cast<WorldKey>(k));
}

// Only the name, host and port are filled; the third and fourth arguments stay empty. With no
// character and no password the line comes out as, for example, "/addworld D d 4".
WorldRecord newWorld(std::string_view name, std::string_view host, std::string_view port)
{
    return makeEditorWorld("", name, "", "", host, port);
}

// Worlds here are mixed with a comment, a blank line, a /def, a /bind and a /load. The expected
// texts therefore show where each kind of edit lands. A new setting goes after the leading comment
// and blank line, just above /def. A new world goes after "/addworld C h 3" and before "/load
// x.wvl".
const std::string kMixed = "; my script\n"
                           "\n"
                           "/def -t'*pages*' pg = /beep\n"
                           "/set matching=regexp\n"
                           "; worlds\n"
                           "/addworld -Tlp A c p a.example 1\n"
                           "/bind ^X = /quit\n"
                           "/addworld B h 2\n"
                           "; after the worlds\n"
                           "/addworld C h 3\n"
                           "/load x.wvl\n";

// The last argument names each instantiated test after its case's name field.
INSTANTIATE_TEST_SUITE_P(
    Edits, EditTest,
    ::testing::Values(
        // Settings: the deciding line, in place, its form kept.
        EditCase{"settingInItsLine", kMixed, [](ScriptSettings& s, auto&) { s[SettingKey::Matching] = "simple"; },
                 "; my script\n\n/def -t'*pages*' pg = /beep\n/set matching=simple\n; worlds\n"
                 "/addworld -Tlp A c p a.example 1\n/bind ^X = /quit\n/addworld B h 2\n; after the worlds\n"
                 "/addworld C h 3\n/load x.wvl\n"},
        EditCase{"lastLineDecides", "/isize 2\n/set isize=4\n/def x = y\n",
                 [](ScriptSettings& s, auto&) { s[SettingKey::ISize] = "5"; }, "/isize 2\n/set isize=5\n/def x = y\n"},
        EditCase{"commandFormKeepsItsCarriageReturn", "/more off\r\n/visual 1\r\n",
                 [](ScriptSettings& s, auto&) { s[SettingKey::More] = "on", s[SettingKey::Visual] = "off"; }, "/more on\r\n/visual off\r\n"},
        EditCase{"joinedSettingRewrittenWhole", "/set \\\n  isize=4\n/x\n",
                 [](ScriptSettings& s, auto&) { s[SettingKey::ISize] = "2"; }, "/set isize=2\n/x\n"},
        // A setting no line sets: one new line above the first command.
        EditCase{"newSettingAboveTheFirstCommand", kMixed, [](ScriptSettings& s, auto&) { s[SettingKey::Redef] = "off"; },
                 "; my script\n\n/redef off\n/def -t'*pages*' pg = /beep\n/set matching=regexp\n; worlds\n"
                 "/addworld -Tlp A c p a.example 1\n/bind ^X = /quit\n/addworld B h 2\n; after the worlds\n"
                 "/addworld C h 3\n/load x.wvl\n"},
        EditCase{"newSettingsInTheirOrder", "; only comments",
                 [](ScriptSettings& s, auto&) { s[SettingKey::Folder] = "~/tf", s[SettingKey::More] = "on"; },
                 "; only comments\n/more on\n/lcd ~/tf\n"},
        EditCase{"newSettingAboveAStrayLine", "; c\nstray\n/more on\n",
                 [](ScriptSettings& s, auto&) { s[SettingKey::Visual] = "off"; }, "; c\n/visual off\nstray\n/more on\n"},
        EditCase{"folderInItsLine", "/load a.wvl\n/lcd ~/old dir\n/load b.wvl\n",
                 [](ScriptSettings& s, auto&) { s[SettingKey::Folder] = "~/new"; },
                 "/load a.wvl\n/lcd ~/new\n/load b.wvl\n"},
        EditCase{"folderAfterBareCd", "/cd\n", [](ScriptSettings& s, auto&) { s[SettingKey::Folder] = "/srv"; }, "/cd /srv\n"},
        EditCase{"folderAfterBareCdAndItsBlanks", "/cd \t\n/x\n",
                 [](ScriptSettings& s, auto&) { s[SettingKey::Folder] = "/srv"; }, "/cd \t /srv\n/x\n"},
        EditCase{"folderEmptiedRemovesItsLines", "/lcd /a\n/def x = y\n/cd /b\n",
                 [](ScriptSettings& s, auto&) { s[SettingKey::Folder].clear(); }, "/def x = y\n"},
        EditCase{"folderHoldingAPlaceholderAsTyped", "/lcd /a\n",
                 [](ScriptSettings& s, auto&) { s[SettingKey::Folder] = "%%WORLDLIST%%"; }, "/lcd %%WORLDLIST%%\n"},
        // Worlds.
        EditCase{"editedWorldInItsLine", kMixed,
                 [](ScriptSettings&, std::vector<WorldRecord>& w) { w[1].set(WorldKey::Host, "b.example"); },
                 "; my script\n\n/def -t'*pages*' pg = /beep\n/set matching=regexp\n; worlds\n"
                 "/addworld -Tlp A c p a.example 1\n/bind ^X = /quit\n/addworld B b.example 2\n"
                 "; after the worlds\n/addworld C h 3\n/load x.wvl\n"},
        EditCase{"setBackToWhatWasReadIsNoChange", "/addworld -Tlp  A  h 1\n",
                 [](ScriptSettings&, std::vector<WorldRecord>& w) {
                     // Setting the host to "x" and then back to "h" leaves a world equal to the
                     // one read. So the line keeps its doubled blanks exactly as they were.
                     w[0].set(WorldKey::Host, "x");
                     w[0].set(WorldKey::Host, "h");
                 },
                 "/addworld -Tlp  A  h 1\n"},
        EditCase{"editKeepsFlagsAndCrLfElsewhere", "/addworld -xe W h 23\r\n/addworld V h 1\r\n",
                 [](ScriptSettings&, std::vector<WorldRecord>& w) { w[1].set(WorldKey::Port, "2"); },
                 "/addworld -xe W h 23\r\n/addworld V h 2\n"},
        EditCase{"deletedWorldTakesEveryDefinition", "/addworld A h 1\n/addworld B h 2\n/addworld a h 3\n; end\n",
                 [](ScriptSettings&, std::vector<WorldRecord>& w) { w.erase(w.begin()); },
                 "/addworld B h 2\n; end\n"},
        EditCase{"addedAfterTheLastWorldLine", kMixed,
                 [](ScriptSettings&, std::vector<WorldRecord>& w) { w.push_back(newWorld("D", "d", "4")); },
                 "; my script\n\n/def -t'*pages*' pg = /beep\n/set matching=regexp\n; worlds\n"
                 "/addworld -Tlp A c p a.example 1\n/bind ^X = /quit\n/addworld B h 2\n; after the worlds\n"
                 "/addworld C h 3\n/addworld D d 4\n/load x.wvl\n"},
        // A new world the list shows before a world of the script goes
        // right before that world's line: the client's list keeps the
        // window's order, and its first world is the one shown first.
        EditCase{"duplicateRightAfterItsOriginal", "/addworld A h 1\n/addworld B h 2\n/def x = y\n",
                 [](ScriptSettings&, std::vector<WorldRecord>& w) {
                     // Copying w[0] also copies where A was read from. Clearing that with
                     // kNoSource makes the copy a new world, and the expected text writes it just
                     // before B's line, the next script world the list shows.
                     WorldRecord copy = w[0];
                     copy.set(WorldKey::World, "A-2");
                     copy.setSource(WorldRecord::kNoSource);
                     w.insert(w.begin() + 1, copy);
                 },
                 "/addworld A h 1\n/addworld A-2 h 1\n/addworld B h 2\n/def x = y\n"},
        EditCase{"addedAndMovedFirstIsTheFirstWorld", "/more on\n/addworld A h 1\n/addworld B h 2\n",
                 [](ScriptSettings& s, std::vector<WorldRecord>& w) {
                     s[SettingKey::Visual] = "off";
                     w.insert(w.begin(), newWorld("N", "n", "3"));
                     w.insert(w.begin(), newWorld("M", "m", "4"));
                     // The two inserts leave M N A B, and the swap makes it M N B A. The expected
                     // text puts the new Visual line above "/more on", the first command. M and N
                     // come before the first world line, and A's and B's lines trade places.
                     std::swap(w[2], w[3]);
                 },
                 "/visual off\n/more on\n/addworld M m 4\n/addworld N n 3\n/addworld B h 2\n/addworld A h 1\n"},
        EditCase{"addedWithNoWorldLineGoesAtTheEnd", "/def x = y",
                 [](ScriptSettings&, std::vector<WorldRecord>& w) { w.push_back(newWorld("D", "d", "4")); },
                 "/def x = y\n/addworld D d 4\n"},
        EditCase{"addedNeverAfterTheStop", "/more on\n  ; indented\n/def x = y\n",
                 [](ScriptSettings&, std::vector<WorldRecord>& w) { w.push_back(newWorld("D", "d", "4")); },
                 "/more on\n/addworld D d 4\n  ; indented\n/def x = y\n"},
        EditCase{"movedWorldsTakeTheWorldLinesPlaces", kMixed,
                 [](ScriptSettings&, std::vector<WorldRecord>& w) { std::swap(w[0], w[2]); },
                 "; my script\n\n/def -t'*pages*' pg = /beep\n/set matching=regexp\n; worlds\n"
                 "/addworld C h 3\n/bind ^X = /quit\n/addworld B h 2\n; after the worlds\n"
                 "/addworld -Tlp A c p a.example 1\n/load x.wvl\n"},
        EditCase{"movedRedefinedWorldTakesItsDecidingLine",
                 "/addworld A h 1\n/addworld B h 2\n/addworld a h 9\n",
                 [](ScriptSettings&, std::vector<WorldRecord>& w) { std::swap(w[0], w[1]); },
                 "/addworld B h 2\n/addworld a h 9\n"},
        EditCase{"editedRedefinedWorldInItsLastLine", "/addworld A h 1\n/addworld a h 9\n",
                 [](ScriptSettings&, std::vector<WorldRecord>& w) { w[0].set(WorldKey::Port, "8"); },
                 "/addworld A h 1\n/addworld a h 8\n"},
        // Renamed, a world defined twice would leave its first line behind
        // as a world of the old name: the new line takes the first place.
        EditCase{"renamedRedefinedWorldLeavesNoOldDefinition",
                 "/addworld Foo h 1\n/def x = y\n/addworld FOO h 3\n/addworld foo h 2\n",
                 [](ScriptSettings&, std::vector<WorldRecord>& w) { w[0].set(WorldKey::World, "Bar"); },
                 "/addworld Bar h 2\n/def x = y\n"},
        EditCase{"joinedWorldLineRewrittenWhole", "/addworld W \\\n  h 1\n/x\n",
                 [](ScriptSettings&, std::vector<WorldRecord>& w) { w[0].set(WorldKey::Port, "2"); },
                 "/addworld W h 2\n/x\n"},
        // A comment inside a joined command is the player's: it stays where
        // it stood when the command is written anew, deleted or moved.
        EditCase{"commentInAJoinedSettingStays", "/set isize=\\\n; four rows\n4\n/x\n",
                 [](ScriptSettings& s, auto&) { s[SettingKey::ISize] = "2"; }, "; four rows\n/set isize=2\n/x\n"},
        EditCase{"commentInAJoinedWorldStaysWhenEdited", "/addworld W \\\n; the old host\n  h 1\n/x\n",
                 [](ScriptSettings&, std::vector<WorldRecord>& w) { w[0].set(WorldKey::Port, "2"); },
                 "; the old host\n/addworld W h 2\n/x\n"},
        EditCase{"commentInAJoinedWorldStaysWhenDeleted", "/addworld A h 1\n/addworld B \\\n# note\n h 2",
                 [](ScriptSettings&, std::vector<WorldRecord>& w) { w.pop_back(); },
                 "/addworld A h 1\n# note\n"},
        EditCase{"commentInAJoinedWorldStaysWhenMoved", "/addworld A h 1\n/addworld B \\\n; c\n h 2\n",
                 [](ScriptSettings&, std::vector<WorldRecord>& w) { std::swap(w[0], w[1]); },
                 "/addworld B \\\n h 2\n; c\n/addworld A h 1\n"},
        EditCase{"commentInAJoinedFolderStaysWhenEmptied", "/lcd ~/a\\\n; was ~/b\nb\n/x\n",
                 [](ScriptSettings& s, auto&) { s[SettingKey::Folder].clear(); }, "; was ~/b\n/x\n"},
        EditCase{"lastLineWithoutLineFeedGetsOneBeforeANewLine", "/addworld A h 1",
                 [](ScriptSettings&, std::vector<WorldRecord>& w) { w.push_back(newWorld("B", "h", "2")); },
                 "/addworld A h 1\n/addworld B h 2\n"},
        // A joined world ended by an empty line, moved to the last line of a
        // script without a final line feed, keeps that empty line: without
        // it the client would wait for the rest of the command.
        EditCase{"movedJoinedWorldKeepsTheEmptyLineThatEndsIt", "/addworld A \\\n  h 1 \\\n\n/addworld B h 2",
                 [](ScriptSettings&, std::vector<WorldRecord>& w) { std::swap(w[0], w[1]); },
                 "/addworld B h 2\n/addworld A \\\n  h 1 \\\n\n"},
        EditCase{"lastLineWithoutLineFeedDeletedAddsNoEmptyLine", "/addworld A h 1\n/addworld B h 2",
                 [](ScriptSettings&, std::vector<WorldRecord>& w) {
                     // Dropping B removes the last line, the one with no line feed. The new world
                     // C then follows A's line directly, with no empty line written between them.
                     w.pop_back();
                     w.push_back(newWorld("C", "h", "3"));
                 },
                 "/addworld A h 1\n/addworld C h 3\n"},
        EditCase{"lastLineWithoutLineFeedStaysSoWhenRewritten", "/addworld A h 1",
                 [](ScriptSettings&, std::vector<WorldRecord>& w) { w[0].set(WorldKey::Port, "2"); },
                 "/addworld A h 2"}),
    [](const auto& info) { return info.param.name; });

// 60000 unchanged world lines plus one new setting. The sink may be called at most four times, so
// long unchanged runs reach it in large pieces and not line by line. A sink that fails the first
// time must make writeEditedScript return false after exactly that one call.
TEST(EditedScript, PassesLongUnchangedStretchesAndStopsOnFailure)
{
    std::string script;
    // Each line names a distinct world (W0, W1, …), so none redefines another.
    for (int i = 0; i < 60000; ++i)
        script += "/addworld W" + std::to_string(i) + " host.example.org 4201\n";
    ScriptRead read = readScriptText(script);
    ScriptSettings settings = read.doc.settings;
    // No line sets More, so it is new: it goes above the first command, which here is the first
    // line. The joined text then equals "/more on\n" followed by the script unchanged.
    settings[SettingKey::More] = "on";
    std::string joined;
    int pieces = 0;
    EXPECT_TRUE(writeEditedScript(read.doc, settings, read.worlds, [&](std::string_view p) {
        joined.append(p);
        ++pieces;
        return true;
    }));
    EXPECT_EQ(joined, "/more on\n" + script);
    EXPECT_LE(pieces, 4);
    int calls = 0;
    // Same input, but the sink refuses every piece; the write must stop and report failure.
    EXPECT_FALSE(writeEditedScript(read.doc, settings, read.worlds, [&](std::string_view) {
        ++calls;
        return false;
    }));
    // Only the first piece was offered; nothing after the refusal was written.
    EXPECT_EQ(calls, 1);
}

} // namespace
