// The window's changes merged into a script another program changed: what
// only one side changed goes in, what both changed is listed and decided.

#include "ScriptDocument.h"
#include "ScriptMerge.h"
#include "ScriptReader.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace wevel;

namespace {

// One merge: the base script is read, mine edits its settings and worlds, and theirs is the
// version another program left. Each expected text is the result of editedScript over theirs with
// the merged values.
struct MergeCase {
    const char* name;
    std::string base;
    // Applied to a copy of base's settings and to base's worlds, as the window would have changed
    // them.
    std::function<void(ScriptSettings&, std::vector<WorldRecord>&)> mine;
    std::string theirs;
    std::string expectedMine;   // the script saved keeping mine where both changed
    std::string expectedTheirs; // the same keeping theirs
    // How many items both sides changed in different ways. The count must be the same whichever
    // side is kept.
    std::size_t conflicts;
};

class MergeTest : public ::testing::TestWithParam<MergeCase> {};

// For both choices, mergeChanges combines base, mine and theirs. The merged values are then
// written over theirs.doc, so lines only theirs has (such as "; theirs" or "/def x = y") stay
// where they stand.
TEST_P(MergeTest, AppliesTheWindowsChangesToTheirVersion)
{
    const MergeCase& c = GetParam();
    ScriptRead base = readScriptText(c.base);
    ScriptSettings settings = base.doc.settings;
    c.mine(settings, base.worlds);
    const ScriptRead theirs = readScriptText(c.theirs);
    for (ConflictChoice choice : {ConflictChoice::Mine, ConflictChoice::Theirs}) {
        // base.doc is the script as first read and theirs the version now on disk; choice decides
        // only items both sides changed differently.
        const MergedScript merged = mergeChanges(base.doc, settings, base.worlds, theirs, choice);
        // Conflicts are listed the same way for either choice; only the written result differs.
        EXPECT_EQ(merged.conflicts.size(), c.conflicts);
        EXPECT_EQ(editedScript(theirs.doc, merged.settings, merged.worlds),
                  choice == ConflictChoice::Mine ? c.expectedMine : c.expectedTheirs)
            << (choice == ConflictChoice::Mine ? "keeping mine" : "keeping theirs");
    }
}

// Sets world i's port to port. Used by cases that change one world on mine.
void setPort(std::vector<WorldRecord>& w, std::size_t i, std::string_view port)
{
    w[i].set(WorldKey::Port, port);
}

INSTANTIATE_TEST_SUITE_P(
    Merges, MergeTest,
    ::testing::Values(
        MergeCase{"nothingMineTakesTheirs", "/more on\n/addworld A h 1\n", [](auto&, auto&) {},
                  "/more off\n/addworld A h 1\n/def x = y\n", "/more off\n/addworld A h 1\n/def x = y\n",
                  "/more off\n/addworld A h 1\n/def x = y\n", 0},
        MergeCase{"separateSettingsBothKept", "/more on\n/isize 2\n", [](ScriptSettings& s, auto&) { s[SettingKey::ISize] = "4"; },
                  "/more off\n/isize 2\n; theirs\n", "/more off\n/isize 4\n; theirs\n", "/more off\n/isize 4\n; theirs\n",
                  0},
        MergeCase{"sameSettingSameValueIsNoConflict", "/isize 2\n", [](ScriptSettings& s, auto&) { s[SettingKey::ISize] = "4"; },
                  "/set isize=4\n", "/set isize=4\n", "/set isize=4\n", 0},
        MergeCase{"sameSettingBothWays", "/isize 2\n", [](ScriptSettings& s, auto&) { s[SettingKey::ISize] = "4"; }, "/isize 5\n",
                  "/isize 4\n", "/isize 5\n", 1},
        MergeCase{"worldEditedHereTheirsUntouched", "/addworld A h 1\n/addworld B h 2\n",
                  [](auto&, std::vector<WorldRecord>& w) { setPort(w, 1, "7"); },
                  "/addworld B h 2\n/addworld A h 1\n", "/addworld B h 7\n/addworld A h 1\n",
                  "/addworld B h 7\n/addworld A h 1\n", 0},
        MergeCase{"worldEditedOnBothSides", "/addworld A h 1\n", [](auto&, std::vector<WorldRecord>& w) { setPort(w, 0, "7"); },
                  "/addworld a h 9\n", "/addworld A h 7\n", "/addworld a h 9\n", 1},
        MergeCase{"deletedHereChangedThere", "/addworld A h 1\n/addworld B h 2\n",
                  [](auto&, std::vector<WorldRecord>& w) { w.erase(w.begin()); }, "/addworld A h 8\n/addworld B h 2\n",
                  "/addworld B h 2\n", "/addworld A h 8\n/addworld B h 2\n", 1},
        MergeCase{"deletedHereUntouchedThere", "/addworld A h 1\n/addworld B h 2\n",
                  [](auto&, std::vector<WorldRecord>& w) { w.erase(w.begin()); }, "; new\n/addworld A h 1\n/addworld B h 2\n",
                  "; new\n/addworld B h 2\n", "; new\n/addworld B h 2\n", 0},
        MergeCase{"changedHereDeletedThere", "/addworld A h 1\n/addworld B h 2\n",
                  [](auto&, std::vector<WorldRecord>& w) { setPort(w, 0, "7"); }, "/addworld B h 2\n",
                  "/addworld A h 7\n/addworld B h 2\n", "/addworld B h 2\n", 1},
        MergeCase{"addedHereAfterTheirLastWorld", "/addworld A h 1\n",
                  [](auto&, std::vector<WorldRecord>& w) { w.push_back(makeEditorWorld("", "N", "", "", "hn", "3")); },
                  "/addworld A h 1\n/addworld T h 2\n/load x.wvl\n", "/addworld A h 1\n/addworld T h 2\n/addworld N hn 3\n/load x.wvl\n",
                  "/addworld A h 1\n/addworld T h 2\n/addworld N hn 3\n/load x.wvl\n", 0},
        // A world the window shows first is the client's first world too.
        MergeCase{"addedHereBeforeTheWorldItIsShownBefore", "/addworld A h 1\n/addworld B h 2\n",
                  [](auto&, std::vector<WorldRecord>& w) {
                      // After this insert the list is N A B. The insert at begin()+2 gives N A M
                      // B, and the expected text puts N just before A's line and M just before
                      // B's. T, which only theirs has, stays first.
                      w.insert(w.begin(), makeEditorWorld("", "N", "", "", "hn", "3"));
                      w.insert(w.begin() + 2, makeEditorWorld("", "M", "", "", "hm", "4"));
                  },
                  "/addworld T h 0\n/addworld A h 1\n/addworld B h 2\n",
                  "/addworld T h 0\n/addworld N hn 3\n/addworld A h 1\n/addworld M hm 4\n/addworld B h 2\n",
                  "/addworld T h 0\n/addworld N hn 3\n/addworld A h 1\n/addworld M hm 4\n/addworld B h 2\n", 0},
        // A world added on both sides under one name is one world to the
        // client: the later line would silently replace the other's.
        MergeCase{"addedOnBothSidesUnderOneName", "/addworld A h 1\n",
                  [](auto&, std::vector<WorldRecord>& w) { w.push_back(makeEditorWorld("", "N", "", "", "hn", "5")); },
                  "/addworld A h 1\n/addworld n ht 7\n/def x = y\n", "/addworld A h 1\n/addworld N hn 5\n/def x = y\n",
                  "/addworld A h 1\n/addworld n ht 7\n/def x = y\n", 1},
        MergeCase{"addedAlikeOnBothSidesIsNoConflict", "/addworld A h 1\n",
                  [](auto&, std::vector<WorldRecord>& w) { w.push_back(makeEditorWorld("", "N", "", "", "hn", "5")); },
                  "/addworld A h 1\n/addworld N hn 5\n", "/addworld A h 1\n/addworld N hn 5\n",
                  "/addworld A h 1\n/addworld N hn 5\n", 0},
        MergeCase{"movedHereInTheirPlaces", "/addworld A h 1\n/addworld B h 2\n",
                  [](auto&, std::vector<WorldRecord>& w) { std::swap(w[0], w[1]); },
                  "/addworld A h 1\n; theirs\n/addworld B h 2\n/addworld C h 3\n",
                  "/addworld B h 2\n; theirs\n/addworld A h 1\n/addworld C h 3\n",
                  "/addworld B h 2\n; theirs\n/addworld A h 1\n/addworld C h 3\n", 0}),
    [](const auto& info) { return info.param.name; });

// A version another program left on disk, judged against the one read: one
// that an in-place writer emptied or has not finished is told apart from
// one it changed whole, however much shorter that is.
struct VersionCase {
    // Used as the test name and as the printed name of a failing case.
    const char* name;
    // The text as it was read when the session opened it.
    std::string read;
    // The text found on disk now.
    std::string now;
    VersionOnDisk::Look look;
    // Lines in now, with an unterminated last line counted: "cutMidLine" ends in "/addworld A a"
    // and counts 3, while "" counts 0.
    std::size_t linesNow;
};

// gtest finds this overload in the case's namespace and prints a failing case by its name instead
// of its fields.
void PrintTo(const VersionCase& c, std::ostream* os)
{
    *os << c.name;
}

class VersionOnDiskTest : public ::testing::TestWithParam<VersionCase> {};

// Beyond the look, partlyWritten must be true for every look except Whole. The byte counts must
// equal the two texts' sizes, and the line count must equal linesNow.
TEST_P(VersionOnDiskTest, HalfWrittenVersionsAreToldApart)
{
    const VersionCase& c = GetParam();
    const VersionOnDisk v = judgeVersionOnDisk(c.read, c.now);
    EXPECT_EQ(v.look, c.look);
    EXPECT_EQ(v.partlyWritten(), c.look != VersionOnDisk::Look::Whole);
    EXPECT_EQ(v.bytesRead, c.read.size());
    EXPECT_EQ(v.bytesNow, c.now.size());
    EXPECT_EQ(v.linesNow, c.linesNow);
}

// Five lines, each ending in a line feed.
const std::string kThreeWorlds = "; mine\n/more on\n/addworld A a 1\n/addworld B b 2\n/addworld C c 3\n";
using Look = VersionOnDisk::Look;

// "cutMidLine" is a prefix of what was read and ends mid line, so it counts as Prefix.
// "theirsCutMidLine" begins with a line the read text lacks, so it is no prefix; ending without a
// line feed it is EndsMidLine. "theirsCutAtALine" ends at a line feed and is EndGone. Emptying a
// read that held only blank lines counts as Whole, not Empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, VersionOnDiskTest,
    ::testing::Values(
        VersionCase{"emptied", kThreeWorlds, "", Look::Empty, 0},
        VersionCase{"cutAtALine", kThreeWorlds, "; mine\n/more on\n", Look::Prefix, 2},
        VersionCase{"cutMidLine", kThreeWorlds, "; mine\n/more on\n/addworld A a", Look::Prefix, 3},
        // Their own new version, half written: not a prefix of the one read.
        VersionCase{"theirsCutMidLine", kThreeWorlds, "/visual off\n; mine\n/more on\n/addworld A a 1\n/addw",
                    Look::EndsMidLine, 5},
        VersionCase{"theirsCutAtALine", kThreeWorlds, "/visual off\n; mine\n/more on\n", Look::EndGone, 3},
        // Whole versions, shorter or longer, are merged as before.
        VersionCase{"aWorldDeletedInTheMiddle", kThreeWorlds, "; mine\n/more on\n/addworld A a 1\n/addworld C c 3\n",
                    Look::Whole, 4},
        VersionCase{"theLastWorldEdited", kThreeWorlds, "; mine\n/more on\n/addworld A a 1\n/addworld B b 2\n/addworld C c 9\n",
                    Look::Whole, 5},
        VersionCase{"grown", kThreeWorlds, kThreeWorlds + "/addworld D d 4\n", Look::Whole, 6},
        VersionCase{"sameLastLineWithBlanksAfterIt", kThreeWorlds + "\n\n", "/addworld C c 3\n", Look::Whole, 1},
        VersionCase{"readNoLineFeedAtTheEnd", "/more on\n/addworld A a 1", "/more on\n/addworld A a 1", Look::Whole, 2},
        VersionCase{"readNothing", "", "", Look::Whole, 0},
        VersionCase{"readOnlyBlankLines", "\n\n", "", Look::Whole, 0}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
