#include "ExpectedSettings.h"
#include "PatternCheck.h"
#include "ScriptDocument.h"
#include "ScriptReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

using namespace wevel;

namespace {

// A world as eight texts in WorldKey order: Type, World, Character, Pass,
// Host, Port, UseProxy, UseFile.
using Fields = std::vector<std::string>;

Fields fieldsOf(const WorldRecord& r)
{
    Fields f;
    for (std::size_t k = 0; k < kWorldKeyCount; ++k)
        f.emplace_back(r.value(static_cast<WorldKey>(k)));
    return f;
}

// A world line against the fields the client reads from it, or nothing when
// the client refuses the line: then no world is read and the line is kept.
struct WorldCase {
    const char* name;
    std::string line;
    std::optional<Fields> expected;
    bool typed = true; // the line has a type flag
};

class WorldLineTest : public ::testing::TestWithParam<WorldCase> {};

TEST_P(WorldLineTest, ReadsTheFieldsTheClientReads)
{
    const WorldCase& c = GetParam();
    const ScriptRead s = readScriptText(c.line);
    if (!c.expected) {
        EXPECT_TRUE(s.worlds.empty());
        return;
    }
    ASSERT_EQ(s.worlds.size(), 1u);
    EXPECT_EQ(fieldsOf(s.worlds[0]), *c.expected);
    EXPECT_EQ(s.worlds[0].has(WorldKey::Type), c.typed)
        << "a line without -T leaves the type to the client";
}

const std::optional<Fields> kRefused;

// Worked examples 1 to 14 first (6 to 10, 12, 13 and 14 now as the client
// reads them: by the number of words after the flags), then the other forms.
//                                  Type     World    Char     Pass     Host     Port    Flags  File
INSTANTIATE_TEST_SUITE_P(
    Forms, WorldLineTest,
    ::testing::Values(
        WorldCase{"writersForm", "/addworld -T'tiny' W c p h 23",
                  Fields{"tiny", "W", "c", "p", "h", "23", "", ""}},
        WorldCase{"noCharacterNoPassword", "/addworld -T'tiny' W   h 23",
                  Fields{"tiny", "W", "", "", "h", "23", "", ""}},
        WorldCase{"withFile", "/addworld -T'tiny' W c p h 23 f.tf",
                  Fields{"tiny", "W", "c", "p", "h", "23", "", "f.tf"}},
        WorldCase{"proxyTypeAndFile", "/addworld -p -T'lp' W c p h 23 f.tf",
                  Fields{"lp", "W", "c", "p", "h", "23", "-p", "f.tf"}},
        WorldCase{"proxyNoType", "/addworld -p W c p h 23", Fields{"", "W", "c", "p", "h", "23", "-p", ""}, false},
        WorldCase{"typeWorldHostPort", "/addworld -T'tiny' W h 23", Fields{"tiny", "W", "", "", "h", "23", "", ""}},
        WorldCase{"proxyTypeWorldHostPort", "/addworld -p -Ttiny W h 23",
                  Fields{"tiny", "W", "", "", "h", "23", "-p", ""}},
        WorldCase{"proxyWorldHostPort", "/addworld -p W h 23", Fields{"", "W", "", "", "h", "23", "-p", ""}, false},
        WorldCase{"worldHostPort", "/addworld Plain plain.example.com 23",
                  Fields{"", "Plain", "", "", "plain.example.com", "23", "", ""}, false},
        WorldCase{"worldCharPassHostPort", "/addworld Login carol pw login.example.net 2000",
                  Fields{"", "Login", "carol", "pw", "login.example.net", "2000", "", ""}, false},
        WorldCase{"worldOnly", "/addworld W", Fields{"", "W", "", "", "", "", "", ""}, false},
        WorldCase{"commandAloneRefused", "/addworld", kRefused},
        WorldCase{"wordsAfterTheSixthIgnored", "/addworld -T'tiny' W c p h 23 f1 f2 f3",
                  Fields{"tiny", "W", "c", "p", "h", "23", "", "f1"}},
        WorldCase{"twoBlanksBeforeTheFlag", "/addworld  -T'tiny' W h 23",
                  Fields{"tiny", "W", "", "", "h", "23", "", ""}},
        // Flags.
        WorldCase{"secureFlag", "/addworld -x Secure frank pw4 secure.example.org 4443",
                  Fields{"", "Secure", "frank", "pw4", "secure.example.org", "4443", "-x", ""}, false},
        WorldCase{"flagsKeptInOrder", "/addworld -xe -p -s10.0.0.1 -T'tiny' W c p h 23 f",
                  Fields{"tiny", "W", "c", "p", "h", "23", "-xe -p -s10.0.0.1", "f"}},
        WorldCase{"flagAfterTheType", "/addworld -Ttiny -x W h 23", Fields{"tiny", "W", "", "", "h", "23", "-x", ""}},
        WorldCase{"localAddressAlone", "/addworld -s127.0.0.1 W", Fields{"", "W", "", "", "", "", "-s127.0.0.1", ""}, false},
        WorldCase{"flagsWithoutName", "/addworld -x -Ttiny", kRefused},
        WorldCase{"unknownFlag", "/addworld -t'x' c p h 23", kRefused},
        WorldCase{"flagInCapitals", "/addworld -P -T'x' W c p h 23", kRefused},
        WorldCase{"lastTypeFlagWins", "/addworld -T'x' -Tname c p h 23",
                  Fields{"name", "c", "", "", "p", "h", "", "23"}},
        // Types.
        WorldCase{"typeWithoutQuotes", "/addworld -Ttiny W c p h 23", Fields{"tiny", "W", "c", "p", "h", "23", "", ""}},
        WorldCase{"quotedTypeWithBlanks", "/addworld -T'tiny mush' W c p h 23",
                  Fields{"tiny mush", "W", "c", "p", "h", "23", "", ""}},
        WorldCase{"doubleQuotedType", "/addworld -T\"it's\tmush\" W h 23",
                  Fields{"it's\tmush", "W", "", "", "h", "23", "", ""}},
        WorldCase{"emptyQuotedType", "/addworld -T'' W c p h 23", Fields{"", "W", "c", "p", "h", "23", "", ""}},
        WorldCase{"emptyType", "/addworld -T W", Fields{"", "W", "", "", "", "", "", ""}},
        WorldCase{"unclosedQuote", "/addworld -T' W c p h 23", kRefused},
        // Blanks: runs of spaces and tabs, before, between and after the words.
        WorldCase{"blanksAndTabs", " \t/addworld \t -Ttiny\t\tW   c  p\th   23  \t",
                  Fields{"tiny", "W", "c", "p", "h", "23", "", ""}},
        WorldCase{"tabSeparatesWords", "/addworld -T'x' W\tV c p h 23", Fields{"x", "W", "V", "c", "p", "h", "", "23"}},
        WorldCase{"twoWordWorldShifts", "/addworld -T'x' A B c p h 23", Fields{"x", "A", "B", "c", "p", "h", "", "23"}},
        WorldCase{"commandWordInCapitals", "/ADDWORLD -T'x' W c p h 23", Fields{"x", "W", "c", "p", "h", "23", "", ""}},
        // Word counts the worked examples leave out.
        WorldCase{"hostWithoutPortRefused", "/addworld W h", kRefused},
        WorldCase{"nameHostPortFile", "/addworld W h 23 w.tf", Fields{"", "W", "", "", "h", "23", "", "w.tf"}, false},
        // The default world: character, password and file, no host or port.
        WorldCase{"defaultWorld", "/addworld -Ttiny default bob pw default.wvl",
                  Fields{"tiny", "default", "bob", "pw", "", "", "", "default.wvl"}},
        WorldCase{"defaultWorldCharacterOnlyRefused", "/addworld default bob", kRefused},
        WorldCase{"defaultWorldExtraWordsIgnored", "/addworld default bob pw d.wvl more",
                  Fields{"", "default", "bob", "pw", "", "", "", "d.wvl"}, false},
        WorldCase{"defaultInAnyCase", "/addworld DeFault h 23", Fields{"", "DeFault", "h", "23", "", "", "", ""}, false},
        // Letters combine, a type last; "--" ends the flags.
        WorldCase{"combinedFlagsAndType", "/addworld -xeTtiny W h 23", Fields{"tiny", "W", "", "", "h", "23", "-xe", ""}},
        WorldCase{"combinedQuotedType", "/addworld -pT'tiny mush' W h 23",
                  Fields{"tiny mush", "W", "", "", "h", "23", "-p", ""}},
        WorldCase{"doubleDashEndsFlags", "/addworld -- -Y h 24", Fields{"", "-Y", "", "", "h", "24", "", ""}, false},
        WorldCase{"doubleDashAfterFlags", "/addworld -x -- -Y h 24", Fields{"", "-Y", "", "", "h", "24", "-x", ""}, false},
        // The client's library defines worlds of its types.
        WorldCase{"addtiny", "/addtiny Cave c p cave.example.org 4000",
                  Fields{"tiny", "Cave", "c", "p", "cave.example.org", "4000", "", ""}},
        WorldCase{"addlpInCapitals", "/ADDLP W h 23", Fields{"lp", "W", "", "", "h", "23", "", ""}},
        WorldCase{"adddiku", "/adddiku W h 23", Fields{"diku", "W", "", "", "h", "23", "", ""}},
        WorldCase{"addlpp", "/addlpp W h 23", Fields{"lpp", "W", "", "", "h", "23", "", ""}},
        WorldCase{"addtelnetWithFlag", "/addtelnet -x W h 23", Fields{"telnet", "W", "", "", "h", "23", "-x", ""}},
        WorldCase{"libraryTypeOverridden", "/addtiny -Tlp W h 23", Fields{"lp", "W", "", "", "h", "23", "", ""}},
        // A carriage return is part of the line's text: the last word holds it.
        WorldCase{"carriageReturnInTheLastWord", "/addworld W h 23\r", Fields{"", "W", "", "", "h", "23", "", ""}, false},
        WorldCase{"nameBeginningWithParenthesis", "/addworld (W h 23", kRefused},
        WorldCase{"nonUtf8Bytes", "/addworld -T'\xff' W\xe9 c\x80 p\xc3 h 23",
                  Fields{"\xff", "W\xe9", "c\x80", "p\xc3", "h", "23", "", ""}}),
    [](const auto& info) { return info.param.name; });

// How a text is cut into commands: what the client reads of each, and the
// bytes each covers, which together are the whole text again.
struct TerminatorCase {
    const char* name;
    std::string text;
    std::vector<std::string> lines;
    std::vector<bool> open = {}; // per line; empty: none open
};

class LineTerminatorTest : public ::testing::TestWithParam<TerminatorCase> {};

TEST_P(LineTerminatorTest, CutsLinesAlike)
{
    std::vector<std::string> lines;
    std::vector<bool> open;
    std::string raws;
    forEachScriptLine(GetParam().text, [&](const ScriptLine& l) {
        lines.emplace_back(l.text);
        open.push_back(l.open);
        raws.append(l.raw);
    });
    EXPECT_EQ(lines, GetParam().lines);
    EXPECT_EQ(raws, GetParam().text) << "every byte belongs to one command, in order";
    const std::vector<bool> expectedOpen =
        GetParam().open.empty() ? std::vector<bool>(lines.size(), false) : GetParam().open;
    EXPECT_EQ(open, expectedOpen);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, LineTerminatorTest,
    ::testing::Values(
        TerminatorCase{"lf", "/a\n/b\n", {"/a", "/b"}},
        // Only a line feed ends a line; a carriage return is part of the text.
        TerminatorCase{"crIsText", "/a\r/b\r", {"/a\r/b\r"}},
        TerminatorCase{"crlf", "/a\r\n/b\r\n", {"/a\r", "/b\r"}},
        TerminatorCase{"noTerminatorAtEnd", "/a\n/b", {"/a", "/b"}},
        TerminatorCase{"onlyTerminators", "\n\r\n\n", {"", "\r", ""}},
        TerminatorCase{"empty", "", {}},
        // A line ending in "\" is joined to the next, whose leading blanks go.
        TerminatorCase{"joined", "/def a = \\\n   b \\\n\t c\n/x", {"/def a = b c", "/x"}},
        TerminatorCase{"backslashBeforeCrDoesNotJoin", "/def a = \\\r\n b\r\n", {"/def a = \\\r", "b\r"}},
        TerminatorCase{"joinedToABlankLine", "/a \\\n\n/b", {"/a ", "/b"}},
        // Comment lines are skipped inside a joined command, which goes on.
        TerminatorCase{"commentInsideAJoin", "/def a = \\\n; note \\\n# more\n  b\n/x", {"/def a = b", "/x"}},
        TerminatorCase{"commentsBackslashJoinsNothing", "; c \\\n/x", {"; c \\", "/x"}},
        TerminatorCase{"indentedCommentIsNoComment", "  ; c\n", {"; c"}},
        TerminatorCase{"percentBackslashEndsTheLine", "/echo 50%\\\n/x", {"/echo 50%\\", "/x"}},
        TerminatorCase{"doubleBackslashStillJoins", "/echo a\\\\\nb", {"/echo a\\b"}},
        TerminatorCase{"lastLineStillJoined", "/a\n/b \\\n", {"/a", "/b "}, {false, true}},
        TerminatorCase{"joinedUpToTheEnd", "/b \\\n c \\", {"/b c "}, {true}},
        TerminatorCase{"joinedIntoCommentsAtTheEnd", "/b \\\n; c\n", {"/b "}, {true}}),
    [](const auto& info) { return info.param.name; });

TEST(LineBounds, GivesContentEndAndNextStart)
{
    const std::string text = "/a\r\n/bc\r\n/d";
    const LineBounds first = lineBoundsAt(text, 0);
    EXPECT_EQ(first.contentEnd, 3u) << "the carriage return is content";
    EXPECT_EQ(first.end, 4u);
    const LineBounds second = lineBoundsAt(text, 4);
    EXPECT_EQ(second.contentEnd, 8u);
    EXPECT_EQ(second.end, 9u);
    const LineBounds last = lineBoundsAt(text, 9);
    EXPECT_EQ(last.contentEnd, text.size());
    EXPECT_EQ(last.end, text.size());
}

TEST(EqualsIgnoreCase, AsciiLettersOnly)
{
    EXPECT_TRUE(equalsIgnoreCase("/VISUAL", "/visual"));
    EXPECT_FALSE(equalsIgnoreCase("/visuals", "/visual")) << "a prefix is not equal";
    EXPECT_FALSE(equalsIgnoreCase("\xc9", "\xe9")) << "bytes outside ASCII compare exactly";
}

// Settings: the whole script read, then compared against the client's
// defaults (visual on, isize 3, more off, redef on, matching glob, no
// folder) with the expected changes applied.
struct SettingsCase {
    const char* name;
    std::string script;
    ScriptSettings expected;
};

using enum SettingKey;

class SettingsTest : public ::testing::TestWithParam<SettingsCase> {};

TEST_P(SettingsTest, ReadsSettings)
{
    EXPECT_EQ(readScriptText(GetParam().script).doc.settings, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, SettingsTest,
    ::testing::Values(
        SettingsCase{"noneGivesTheClientsDefaults", "",
                     settingsWith({{Visual, "on"}, {ISize, "3"}, {More, "off"}, {Redef, "on"}, {Matching, "glob"}, {Folder, ""}})},
        SettingsCase{"switchesFlipped", "/visual off\n/more on\n/redef off\n",
                     settingsWith({{Visual, "off"}, {Redef, "off"}, {More, "on"}})},
        SettingsCase{"capitals", "/VISUAL OFF\n/More On\n",
                     settingsWith({{Visual, "off"}, {More, "on"}})},
        // The last line for a setting decides, as in the client.
        SettingsCase{"laterOffTurnsOff", "/visual on\n/visual off\n", settingsWith({{Visual, "off"}})},
        SettingsCase{"laterOnTurnsOn", "/more off\n/more on\n", settingsWith({{More, "on"}})},
        SettingsCase{"numbersForOnAndOff", "/visual 0\n/more 1\n/more 0\n/redef 0\n",
                     settingsWith({{Visual, "off"}, {Redef, "off"}})},
        SettingsCase{"setForms", "/set visual=off\n/set more on\n/set redef=0\n",
                     settingsWith({{Visual, "off"}, {Redef, "off"}, {More, "on"}})},
        SettingsCase{"setThenCommand", "/set visual=off\n/VISUAL ON\n", ScriptSettings{}},
        SettingsCase{"refusedValueChangesNothing", "/visual off\n/visual maybe\n/visual on please\n/set more=yes\n",
                     settingsWith({{Visual, "off"}})},
        SettingsCase{"blanksBeforeTheValue", "/visual  off\n/more\ton\n",
                     settingsWith({{Visual, "off"}, {More, "on"}})},
        // An on/off or matching value is the whole rest of the line; a number
        // is read from its leading blanks and digits, whatever follows.
        SettingsCase{"blankAfterEqualsIsPartOfTheValue", "/set more= on\n/set isize= 4\n",
                     settingsWith({{ISize, "4"}})},
        // A trailing blank or a carriage return makes an on/off or matching
        // value one the client refuses; a number takes no notice of them.
        SettingsCase{"setValueWithTrailingBlankRefused", "/set more=on \n/set isize=4 \n",
                     settingsWith({{ISize, "4"}})},
        SettingsCase{"setValueWithCarriageReturnRefused", "/set matching=regexp\r\n/set isize=4\r\n",
                     settingsWith({{ISize, "4"}})},
        // The command forms ignore a carriage return at the end.
        SettingsCase{"commandFormIgnoresCarriageReturn", "/more on\r\n/isize 5\r\n",
                     settingsWith({{More, "on"}, {ISize, "5"}})},
        SettingsCase{"onPrefixOnly", "/visual offish\n", ScriptSettings{}},
        // Leading blanks and tabs are skipped; ";" and "#" in the first column begin comments.
        SettingsCase{"indentedOrCommented", " /visual off\n\t/more on\n;/redef off\n#/set isize=2\n",
                     settingsWith({{Visual, "off"}, {More, "on"}})},
        SettingsCase{"commandMissingArgument", "/visual\n/lcd\n/set\n/isize\n", ScriptSettings{}},
        SettingsCase{"setISize", "/set isize=4\n", settingsWith({{ISize, "4"}})},
        SettingsCase{"isizeCommand", "/isize 5\n", settingsWith({{ISize, "5"}})},
        // Variable names are the client's own, in their case: ISIZE is another variable.
        SettingsCase{"setNameInCapitalsIsAnotherVariable", "/set ISIZE=2\n/SET Matching=regexp\n", ScriptSettings{}},
        SettingsCase{"setCommandWordInCapitals", "/SET isize=2\n", settingsWith({{ISize, "2"}})},
        // isize: any whole number from 1, kept as written.
        SettingsCase{"isizeNotListed", "/set isize=8\n", settingsWith({{ISize, "8"}})},
        SettingsCase{"isizeWithBlank", "/set isize 12\n", settingsWith({{ISize, "12"}})},
        SettingsCase{"isizeRefused", "/set isize=4\n/set isize=0\n/set isize=-2\n/set isize=x\n",
                     settingsWith({{ISize, "4"}})},
        SettingsCase{"isizeLeadingNumber", "/set isize=4\n/set isize=3=5\n",
                     settingsWith({{ISize, "3"}})},
        SettingsCase{"emptyValueRefused", "/set isize=4\n/set isize=\n",
                     settingsWith({{ISize, "4"}})},
        SettingsCase{"blanksAroundEquals", "/set isize 4\n/set isize = 5\n",
                     settingsWith({{ISize, "4"}})},
        // matching: the four styles in any case, or their numbers.
        SettingsCase{"matchingAnyCase", "/set matching=simple\n/set matching=Regexp\n",
                     settingsWith({{Matching, "regexp"}})},
        SettingsCase{"matchingByNumber", "/set matching 2\n", settingsWith({{Matching, "regexp"}})},
        SettingsCase{"matchingNotListed", "/set matching=SUBSTR\n",
                     settingsWith({{Matching, "substr"}})},
        SettingsCase{"matchingRefused", "/set matching=simple\n/set matching=fuzzy\n/set matching=4\n",
                     settingsWith({{Matching, "simple"}})},
        SettingsCase{"otherVariable", "/set wrapsize=3\n/set isizes=3\n", ScriptSettings{}},
        SettingsCase{"lastSetWins", "/set isize=2\n/set isize=5\n", settingsWith({{ISize, "5"}})},
        SettingsCase{"lcd", "/lcd ~/tf\n", settingsWith({{Folder, "~/tf"}})},
        SettingsCase{"cd", "/cd ~/worlds\n", settingsWith({{Folder, "~/worlds"}})},
        SettingsCase{"cdAloneGoesHome", "/lcd /x\n/cd\n", settingsWith({{Folder, "~"}})},
        // The folder is the rest of the line, so a path with blanks comes back whole.
        SettingsCase{"lcdWithSpaces", "/lcd /home/me/my scripts \n",
                     settingsWith({{Folder, "/home/me/my scripts"}})},
        SettingsCase{"lcdAloneOnlyPrints", "/lcd /x\n/lcd \n", settingsWith({{Folder, "/x"}})},
        SettingsCase{"lastLcdWins", "/lcd /a\n/LCD /b\n", settingsWith({{Folder, "/b"}})},
        SettingsCase{"lcdNonUtf8", "/lcd /home/\xe9t\xe9\n",
                     settingsWith({{Folder, "/home/\xe9t\xe9"}})},
        // A setting joined over two lines is read as one.
        SettingsCase{"joinedSetting", "/set \\\n   isize=4\n", settingsWith({{ISize, "4"}})},
        SettingsCase{"unknownCommand", "/visualize off\n/bind ^X = /quit\n", ScriptSettings{}},
        // The client stops at the first line that is no command.
        SettingsCase{"nothingAfterAStrayLine", "/more on\nconnect bob pw\n/isize 5\n",
                     settingsWith({{More, "on"}})},
        SettingsCase{"nothingAfterAnIndentedComment", "/more on\n  ; my worlds\n/isize 5\n",
                     settingsWith({{More, "on"}})},
        SettingsCase{"nothingInAJoinLeftOpen", "/more on\n/isize \\\n5 \\\n", settingsWith({{More, "on"}})}),
    [](const auto& info) { return info.param.name; });

// World names are compared without case: a later line redefines the world
// wholly, under its own name, at the place of the first definition.
TEST(ReadScript, OneWorldPerNameAtItsFirstPlace)
{
    const std::string text = "/addworld -T'x' Elsewhere c p h 1\n"   // 0
                             "/addworld Other h2 2\n"                  // 34
                             "/addworld elsewhere h3 3\n"              // 55
                             "/addworld ELSEWHERE h4 4\n"              // 80
                             "/addworld Default bob pw\n";
    const ScriptRead r = readScriptText(text);
    ASSERT_EQ(r.worlds.size(), 3u);
    EXPECT_EQ(r.worlds[0].value(WorldKey::World), "ELSEWHERE");
    EXPECT_EQ(r.worlds[0].value(WorldKey::Host), "h4");
    // Redefined field by field: what the later lines leave out stays.
    EXPECT_EQ(r.worlds[0].value(WorldKey::Type), "x");
    EXPECT_EQ(r.worlds[0].value(WorldKey::Character), "c");
    EXPECT_EQ(r.worlds[0].value(WorldKey::Pass), "p");
    EXPECT_EQ(r.worlds[1].value(WorldKey::World), "Other");
    EXPECT_EQ(r.worlds[2].value(WorldKey::Character), "bob") << "any case of default is the default world";
    for (std::uint32_t i = 0; i < r.worlds.size(); ++i)
        EXPECT_EQ(r.worlds[i].source(), i);
    ASSERT_EQ(r.doc.worldPlaces.size(), 3u);
    EXPECT_EQ(r.doc.worldPlaces[0].first, (LineSpan{0, 34}));
    EXPECT_EQ(r.doc.worldPlaces[0].last, (LineSpan{80, 105}));
    ASSERT_EQ(r.doc.otherDefinitions.size(), 1u);
    EXPECT_EQ(r.doc.otherDefinitions[0].second, (LineSpan{55, 80}));
    EXPECT_EQ(r.doc.worldsEnd, text.size());
}

// Where the client stops: the line, its number, and nothing read after it.
TEST(ReadScript, StopsAtTheFirstLineThatIsNoCommand)
{
    const ScriptRead r = readScriptText("; header\n/more on\n\n  ; indented\n/addworld W h 1\n");
    ASSERT_TRUE(r.doc.stop);
    EXPECT_EQ(r.doc.stop->lineNumber, 4u);
    EXPECT_EQ(r.doc.stop->text, "  ; indented");
    EXPECT_EQ(r.doc.readEnd, 19u);
    EXPECT_EQ(r.doc.firstCommand, 9u);
    EXPECT_TRUE(r.worlds.empty());
    EXPECT_EQ(r.doc.worldsEnd, std::string::npos);

    const ScriptRead open = readScriptText("/more on\n/def x = \\\n");
    EXPECT_FALSE(open.doc.stop) << "an unfinished line is no stray text";
    EXPECT_EQ(open.doc.readEnd, 9u);

    const ScriptRead none = readScriptText("; only\n; comments");
    EXPECT_EQ(none.doc.firstCommand, none.doc.text.size());
    EXPECT_EQ(none.doc.readEnd, none.doc.text.size());
}

// A lone "\" joined to an empty line is a command of nothing: it does not
// begin with "/", so the client reads nothing from there on.
TEST(ReadScript, StopsAtABackslashJoinedToNothing)
{
    const ScriptRead r = readScriptText("/more on\n \\\n\n/isize 5\n/addworld W h 1\n");
    ASSERT_TRUE(r.doc.stop);
    EXPECT_EQ(r.doc.stop->lineNumber, 2u);
    EXPECT_EQ(r.doc.stop->text, " \\");
    EXPECT_EQ(r.doc.readEnd, 9u);
    EXPECT_TRUE(r.doc.settings.on(SettingKey::More));
    EXPECT_EQ(r.doc.settings[SettingKey::ISize], "3");
    EXPECT_TRUE(r.worlds.empty());
}

TEST(ReadScript, ManyBlanksAfterCommandAreAWorldLineWithoutName)
{
    const std::string line = "/addworld" + std::string(100000, ' ') + "\n";
    EXPECT_TRUE(readScriptText(line).worlds.empty());
}

} // namespace

namespace {

// Lines are cut 16 bytes at a time: every position of a space relative to
// those blocks, and every length of a line's tail, must give the same tokens.
TEST(BlockBoundaries, TokensAndLineFeedsAtEveryOffset)
{
    for (std::size_t pad = 0; pad < 40; ++pad) {
        const std::string name(pad, 'n');
        for (const char* tail : {"", " f", " f1 f2 f3 f4"}) {
            const std::string line = "/addworld -T'x' " + name + " c p h 1" + tail;
            const ScriptRead s = readScriptText(line);
            ASSERT_EQ(s.worlds.size(), 1u) << line;
            const WorldRecord& w = s.worlds[0];
            if (pad > 0) {
                EXPECT_EQ(w.value(WorldKey::World), name) << line;
                EXPECT_EQ(w.value(WorldKey::Port), "1") << line;
            }
        }
        std::string feeds;
        for (std::size_t i = 0; i < pad; ++i)
            feeds += (i % 3 == 0) ? "\n" : "ab";
        EXPECT_EQ(countLineFeeds(feeds), static_cast<std::size_t>(std::count(feeds.begin(), feeds.end(), '\n')));
    }
    // Long enough for every byte lane of the count to fill up many times.
    const std::string dense(100003, '\n');
    EXPECT_EQ(countLineFeeds(dense), dense.size());
    EXPECT_EQ(countLineFeeds(dense + std::string(17, 'x') + dense), 2 * dense.size());
}

} // namespace

// The /def patterns that take the matching style in force, checked under
// each style: what the client would refuse is named with its line.
TEST(PatternCheck, PatternsAreCheckedUnderTheNewMatchingStyle)
{
    struct Case {
        const char* line;
        const char* style;
        bool refused;
    };
    // A regular expression compiles when it has no repeat without something
    // to repeat, and every group and class closes (enough for this table).
    const auto regexpError = [](std::string_view p) -> std::optional<std::string> {
        if (!p.empty() && (p.front() == '*' || p.front() == '+' || p.front() == '?'))
            return std::string("nothing to repeat");
        if (std::count(p.begin(), p.end(), '(') != std::count(p.begin(), p.end(), ')'))
            return std::string("missing )");
        return std::nullopt;
    };
    const Case cases[] = {
        {"/def -t'*tells you*' tell = /echo told", "glob", false},
        {"/def -t'*tells you*' tell = /echo told", "regexp", true},
        {"/def -t'*tells you*' tell = /echo told", "simple", false},
        {"/def -t'^(\\w+) tells you' tell = /echo told", "regexp", false},
        {"/def -t'^(\\w+ tells you' tell = /echo told", "regexp", true},
        {"/def -t'[abc' t = /echo", "glob", true},
        {"/def -p2 -t\"{a|b\" t = /echo", "glob", true},
        {"/def -mglob -t'*tells you*' tell = /echo told", "regexp", false},
        {"/def -t'*x*' -mregexp t = /echo", "regexp", false},
        {"/def -h'CONNECT *' hello = /echo hi", "regexp", true},
        {"/def -hCONNECT hello = /echo hi", "regexp", false},
        {"/def plain = /echo *", "regexp", false},
        {"/echo -t'*'", "regexp", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.line) + " / " + c.style);
        const ScriptRead r = readScriptText(std::string("; mine\n/visual on\n") + c.line + "\n");
        const std::vector<RefusedPattern> refused = refusedPatterns(r.doc, c.style, regexpError);
        ASSERT_EQ(refused.size(), c.refused ? 1u : 0u);
        if (c.refused) {
            EXPECT_EQ(refused[0].at.lineNumber, 3u);
            EXPECT_EQ(refused[0].at.line, c.line);
        }
    }
    // A /def above the line that sets the style keeps the style it had.
    const ScriptRead above = readScriptText("/def -t'*x*' t = /echo\n/set matching=glob\n/def -t'*y*' u = /echo\n");
    const std::vector<RefusedPattern> refused = refusedPatterns(above.doc, "regexp", regexpError);
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].at.lineNumber, 3u);
}
