/*
 * Checks how a client script is read: which /addworld lines become world records and with which
 * fields, how text is cut into commands across line ends and joined lines, which setting commands
 * change the settings, and which lines come back untouched as kept lines. Most checks are
 * parameterized tables run through loadScript or forEachScriptLine, each case named by its own
 * name field through the lambda that closes each instantiation. The lower-level helpers
 * lineBoundsAt, equalsIgnoreCase and countLineFeeds are checked directly.
 */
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

// Walks every WorldKey from 0 up to kWorldKeyCount, so a mismatch shows all eight fields at once
// in one vector diff. The cast from an index means the keys must run consecutively from 0 in the
// order the Fields comment gives.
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

// One test instance per WorldCase, named from the case's name field.
class WorldLineTest : public ::testing::TestWithParam<WorldCase> {};

// A refused line must add no world and come back whole with a line feed added, since loadScript
// ends the last kept line with one. An accepted line must give exactly one world, and kept lines
// must stay empty because the reader manages a world line itself rather than keeping it.
TEST_P(WorldLineTest, ReadsTheFieldsTheClientReads)
{
    const WorldCase& c = GetParam();
    const ScriptContents s = loadScript(c.line);
    if (!c.expected) {
        EXPECT_TRUE(s.worlds.empty());
        EXPECT_EQ(s.keptLines, c.line + "\n") << "a refused line is kept as it stands";
        return;
    }
    ASSERT_EQ(s.worlds.size(), 1u);
    EXPECT_EQ(fieldsOf(s.worlds[0]), *c.expected);
    // has(Type) tells a type written as -T'' or -T apart from no -T at all, though value() gives
    // "" for both.
    EXPECT_EQ(s.worlds[0].has(WorldKey::Type), c.typed) << "a line without -T leaves the type to the client";
    EXPECT_EQ(s.keptLines, "");
}

// The table below implies how the words after the flags are placed: one word is World; two are
// World and Host; three add Port; four add File; five are World, Character, Pass, Host and Port;
// six add File; more than six are ignored. For example, "-T'x' A B c p h 23" has six words, so A
// is World and B is the Character. In "-T'x' -Tname c p h 23", the four words c p h 23 become
// World, Host, Port and File. The word default takes Character, Pass and File instead.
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
        WorldCase{"nameAndHostOnly", "/addworld W h", Fields{"", "W", "", "", "h", "", "", ""}, false},
        WorldCase{"nameHostPortFile", "/addworld W h 23 w.tf", Fields{"", "W", "", "", "h", "23", "", "w.tf"}, false},
        // The default world: character, password and file, no host or port.
        WorldCase{"defaultWorld", "/addworld -Ttiny default bob pw default.wvl",
                  Fields{"tiny", "default", "bob", "pw", "", "", "", "default.wvl"}},
        WorldCase{"defaultWorldCharacterOnly", "/addworld default bob",
                  Fields{"", "default", "bob", "", "", "", "", ""}, false},
        WorldCase{"defaultWorldExtraWordsIgnored", "/addworld default bob pw d.wvl more",
                  Fields{"", "default", "bob", "pw", "", "", "", "d.wvl"}, false},
        WorldCase{"defaultIsCaseSensitive", "/addworld Default h 23", Fields{"", "Default", "", "", "h", "23", "", ""}, false},
        WorldCase{"nameBeginningWithParenthesis", "/addworld (W h 23", kRefused},
        WorldCase{"nonUtf8Bytes", "/addworld -T'\xff' W\xe9 c\x80 p\xc3 h 23",
                  Fields{"\xff", "W\xe9", "c\x80", "p\xc3", "h", "23", "", ""}}),
    [](const auto& info) { return info.param.name; });

// How a text is cut into commands: what the client reads of each, and the
// bytes each covers, which together are the whole text again.
struct TerminatorCase {
    // The bytes given to forEachScriptLine; every byte must come back in exactly one command's raw
    // part.
    const char* name;
    std::string text;
    // The text the client reads for each command, after joining and with the line end removed.
    std::vector<std::string> lines;
    // True where a command still ends in a joining backslash when the text runs out.
    std::vector<bool> open = {}; // per line; empty: none open
};

class LineTerminatorTest : public ::testing::TestWithParam<TerminatorCase> {};

// Gathers text, open and raw from each callback in order. Joining the raw parts back together must
// rebuild the input exactly, terminators and joined lines included, so no byte is dropped or
// counted twice.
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
    // A case leaves open empty when no command is open, so the expectation is then all false, one
    // per line read.
    const std::vector<bool> expectedOpen =
        GetParam().open.empty() ? std::vector<bool>(lines.size(), false) : GetParam().open;
    EXPECT_EQ(open, expectedOpen);
}

// A CR LF pair is one line end, while LF followed by CR is two: "/a\n\r/b" gives "/a", "" and
// "/b". A trailing backslash joins the next line and drops its leading blanks. A backslash after
// "%" does not join. "\\\\" still joins and leaves a single backslash.
INSTANTIATE_TEST_SUITE_P(
    Lines, LineTerminatorTest,
    ::testing::Values(
        TerminatorCase{"lf", "/a\n/b\n", {"/a", "/b"}},
        TerminatorCase{"cr", "/a\r/b\r", {"/a", "/b"}},
        TerminatorCase{"crlf", "/a\r\n/b\r\n", {"/a", "/b"}},
        TerminatorCase{"mixed", "/a\r\n/b\r/c\n/d", {"/a", "/b", "/c", "/d"}},
        TerminatorCase{"noTerminatorAtEnd", "/a\n/b", {"/a", "/b"}},
        TerminatorCase{"lfCrIsTwoLines", "/a\n\r/b", {"/a", "", "/b"}},
        TerminatorCase{"crCrLf", "/a\r\r\n/b", {"/a", "", "/b"}},
        TerminatorCase{"onlyTerminators", "\n\r\n\r", {"", "", ""}},
        TerminatorCase{"empty", "", {}},
        // A line ending in "\" is joined to the next, whose leading blanks go.
        TerminatorCase{"joined", "/def a = \\\n   b \\\n\t c\n/x", {"/def a = b c", "/x"}},
        TerminatorCase{"joinedCrLf", "/def a = \\\r\n b\r\n/x\r\n", {"/def a = b", "/x"}},
        TerminatorCase{"joinedToABlankLine", "/a \\\n\n/b", {"/a ", "/b"}},
        TerminatorCase{"percentBackslashEndsTheLine", "/echo 50%\\\n/x", {"/echo 50%\\", "/x"}},
        TerminatorCase{"doubleBackslashStillJoins", "/echo a\\\\\nb", {"/echo a\\b"}},
        TerminatorCase{"lastLineStillJoined", "/a\n/b \\\n", {"/a", "/b \\"}, {false, true}},
        TerminatorCase{"joinedUpToTheEnd", "/b \\\n c \\", {"/b c \\"}, {true}}),
    [](const auto& info) { return info.param.name; });

// In "/a\r\n/bc\r/d", the line from 0 has content ending at 2, before the CR, and its end at 4,
// past the CR LF. From 4, "/bc" ends at 7 and the line at 8, past the lone CR. From 8, the last
// line has no terminator, so both bounds are the text size, 10.
TEST(LineBounds, GivesContentEndAndNextStart)
{
    const std::string text = "/a\r\n/bc\r/d";
    const LineBounds first = lineBoundsAt(text, 0);
    EXPECT_EQ(first.contentEnd, 2u);
    EXPECT_EQ(first.end, 4u);
    const LineBounds second = lineBoundsAt(text, 4);
    EXPECT_EQ(second.contentEnd, 7u);
    EXPECT_EQ(second.end, 8u);
    const LineBounds last = lineBoundsAt(text, 8);
    EXPECT_EQ(last.contentEnd, text.size());
    EXPECT_EQ(last.end, text.size());
}

// Only ASCII letters fold, and the two texts must also have the same length.
TEST(EqualsIgnoreCase, AsciiLettersOnly)
{
    EXPECT_TRUE(equalsIgnoreCase("/VISUAL", "/visual"));
    EXPECT_FALSE(equalsIgnoreCase("/visuals", "/visual")) << "a prefix is not equal";
    EXPECT_FALSE(equalsIgnoreCase("\xc9", "\xe9")) << "bytes outside ASCII compare exactly";
}

// Settings: the whole script read, then compared against the starting state
// with the expected changes applied.
struct SettingsCase {
    const char* name;
    std::string script;
    // A whole ScriptSettings, so a case also fails if any setting it does not name moves away from
    // its default.
    ScriptSettings expected;
};

// Starts from default settings and applies one change. The cases pass captureless lambdas, which
// convert to this plain function pointer.
ScriptSettings with(void (*change)(ScriptSettings&))
{
    ScriptSettings s;
    change(s);
    return s;
}

class SettingsTest : public ::testing::TestWithParam<SettingsCase> {};

// Only the settings part of the result is checked here. World and kept lines are left to the other
// tests.
TEST_P(SettingsTest, ReadsSettings)
{
    EXPECT_EQ(loadScript(GetParam().script).settings, GetParam().expected);
}

// A refused value leaves the earlier value in place. In "isizeRefused", 3 is taken and 0, -2, x
// and 3=5 are refused, so isize stays "3". In "blanksAroundEquals", "isize 3" is taken but "isize
// = 5" is refused. A blank after "=" belongs to the value, so "more= on" is refused.
INSTANTIATE_TEST_SUITE_P(
    Settings, SettingsTest,
    ::testing::Values(
        SettingsCase{"none", "", ScriptSettings{}},
        SettingsCase{"switchesOn", "/visual on\n/more on\n/redef on\n",
                     with([](ScriptSettings& s) { s.visual = s.more = s.redef = true; })},
        SettingsCase{"capitals", "/VISUAL ON\n/More On\n",
                     with([](ScriptSettings& s) { s.visual = s.more = true; })},
        // The last line for a setting decides, as in the client.
        SettingsCase{"laterOffTurnsOff", "/visual on\n/visual off\n", ScriptSettings{}},
        SettingsCase{"laterOnTurnsOn", "/more off\n/more on\n", with([](ScriptSettings& s) { s.more = true; })},
        SettingsCase{"numbersForOnAndOff", "/visual 1\n/more 1\n/more 0\n/redef 1\n",
                     with([](ScriptSettings& s) { s.visual = s.redef = true; })},
        SettingsCase{"setForms", "/set visual=on\n/set more on\n/set redef=1\n",
                     with([](ScriptSettings& s) { s.visual = s.more = s.redef = true; })},
        SettingsCase{"setThenCommand", "/set visual=on\n/VISUAL OFF\n", ScriptSettings{}},
        SettingsCase{"refusedValueChangesNothing", "/visual on\n/visual maybe\n/visual on please\n/set more=yes\n",
                     with([](ScriptSettings& s) { s.visual = true; })},
        SettingsCase{"blanksBeforeTheValue", "/visual  on\n/more\ton\n",
                     with([](ScriptSettings& s) { s.visual = s.more = true; })},
        SettingsCase{"blankAfterEqualsIsPartOfTheValue", "/set more= on\n/set isize= 3\n", ScriptSettings{}},
        SettingsCase{"onPrefixOnly", "/visual only\n", ScriptSettings{}},
        // Leading blanks and tabs are skipped; ";" and "#" begin comments.
        SettingsCase{"indentedOrCommented", " /visual on\n\t/more on\n;/redef on\n#/set isize=2\n",
                     with([](ScriptSettings& s) { s.visual = s.more = true; })},
        SettingsCase{"commandMissingArgument", "/visual\n/lcd\n/set\n", ScriptSettings{}},
        SettingsCase{"setISize", "/set isize=4\n", with([](ScriptSettings& s) { s.isize = "4"; })},
        SettingsCase{"setNameInCapitals", "/set ISIZE=2\n/SET Matching=regexp\n",
                     with([](ScriptSettings& s) { s.isize = "2", s.matching = "regexp"; })},
        // isize: any whole number from 1, kept as written.
        SettingsCase{"isizeNotListed", "/set isize=8\n", with([](ScriptSettings& s) { s.isize = "8"; })},
        SettingsCase{"isizeWithBlank", "/set isize 12\n", with([](ScriptSettings& s) { s.isize = "12"; })},
        SettingsCase{"isizeRefused", "/set isize=3\n/set isize=0\n/set isize=-2\n/set isize=x\n/set isize=3=5\n",
                     with([](ScriptSettings& s) { s.isize = "3"; })},
        SettingsCase{"emptyValueRefused", "/set isize=3\n/set isize=\n",
                     with([](ScriptSettings& s) { s.isize = "3"; })},
        SettingsCase{"blanksAroundEquals", "/set isize 3\n/set isize = 5\n",
                     with([](ScriptSettings& s) { s.isize = "3"; })},
        // matching: the four styles in any case, or their numbers.
        SettingsCase{"matchingAnyCase", "/set matching=simple\n/set matching=Glob\n", ScriptSettings{}},
        SettingsCase{"matchingByNumber", "/set matching 2\n", with([](ScriptSettings& s) { s.matching = "regexp"; })},
        SettingsCase{"matchingNotListed", "/set matching=SUBSTR\n",
                     with([](ScriptSettings& s) { s.matching = "substr"; })},
        SettingsCase{"matchingRefused", "/set matching=simple\n/set matching=fuzzy\n/set matching=4\n",
                     with([](ScriptSettings& s) { s.matching = "simple"; })},
        SettingsCase{"otherVariable", "/set wrapsize=3\n/set isizes=3\n", ScriptSettings{}},
        SettingsCase{"lastSetWins", "/set isize=2\n/set isize=5\n", with([](ScriptSettings& s) { s.isize = "5"; })},
        SettingsCase{"lcd", "/lcd ~/tf\n", with([](ScriptSettings& s) { s.scriptFolder = "~/tf"; })},
        // The folder is the rest of the line, so a path with blanks comes back whole.
        SettingsCase{"lcdWithSpaces", "/lcd /home/me/my scripts \n",
                     with([](ScriptSettings& s) { s.scriptFolder = "/home/me/my scripts "; })},
        SettingsCase{"lcdEndingInSpace", "/lcd /x\n/lcd \n", ScriptSettings{}},
        SettingsCase{"lastLcdWins", "/lcd /a\n/LCD /b\n", with([](ScriptSettings& s) { s.scriptFolder = "/b"; })},
        SettingsCase{"lcdNonUtf8", "/lcd /home/\xe9t\xe9\r\n",
                     with([](ScriptSettings& s) { s.scriptFolder = "/home/\xe9t\xe9"; })},
        // A setting joined over two lines is read as one.
        SettingsCase{"joinedSetting", "/set \\\n   isize=4\n", with([](ScriptSettings& s) { s.isize = "4"; })},
        SettingsCase{"unknownCommand", "/visualize on\n/bind ^X = /quit\n", ScriptSettings{}}),
    [](const auto& info) { return info.param.name; });

// Mixed LF, CR LF and CR ends and a comment line between the worlds must not stop the reading. Two
// identical world lines give two records, and "/AddWorld" is matched whatever its case.
TEST(LoadScript, KeepsEveryWorldLineInFileOrder)
{
    const ScriptContents s = loadScript("/addworld -T'x' A c p h 1\n"
                                        "; a comment\n"
                                        "/addworld -T'x' A c p h 1\r\n"
                                        "/visual on\r"
                                        "/AddWorld B\n");
    ASSERT_EQ(s.worlds.size(), 3u);
    EXPECT_EQ(s.worlds[0], s.worlds[1]) << "duplicates are kept";
    EXPECT_EQ(s.worlds[2].value(WorldKey::World), "B");
    EXPECT_TRUE(s.settings.visual);
}

// A run of 100000 blanks with no name after it is a refused world line, so it must come back whole
// and add no world.
TEST(LoadScript, ManyBlanksAfterCommandAreAWorldLineWithoutNameAndKept)
{
    const std::string line = "/addworld" + std::string(100000, ' ') + "\n";
    const ScriptContents s = loadScript(line);
    EXPECT_TRUE(s.worlds.empty());
    EXPECT_EQ(s.keptLines, line);
}

// Every line the tool does not manage comes back byte for byte, in order:
// comments, blank lines, other commands, joined commands whole, CR LF line
// ends, setting and world lines the client refuses, and a command still
// joined when the file ends. The last line gets a line feed.
TEST(LoadScript, KeepsUnmanagedLinesByteForByte)
{
    // Lines the reader does not manage, including refused ones such as "/addworld -q" and "/visual
    // perhaps", a line ended by a lone CR, and a joined command still open at the end.
    const std::vector<std::string> kept = {
        "; a comment\r\n",
        "\n",
        "   \t\n",
        "# another\n",
        "/def -i hi = \\\r\n   /echo hi %; \\\n\t/beep\n",
        "/bind ^X = /quit\r\n",
        "/visual perhaps\n",
        "/addworld -q W h 1\n",
        "/set ISIZE_OLD=3\n",
        "/echo 100%\\\n",
        "plain words\r",
        "/load ~/x.tf \\\n"};
    // After each kept line whose index is a multiple of 3 (0, 3, 6 and 9), a managed setting line
    // and an indented world line are inserted. That gives 4 worlds, and none of the inserted bytes
    // may show up in keptLines.
    std::string script;
    for (std::size_t i = 0; i < kept.size(); ++i) {
        script += kept[i];
        if (i % 3 == 0)
            script += "/set isize=4\r\n /addworld W h 23\n";
    }
    std::string expected;
    for (const std::string& line : kept)
        expected += line;
    const ScriptContents s = loadScript(script);
    EXPECT_EQ(s.keptLines, expected);
    EXPECT_EQ(s.worlds.size(), 4u);
    EXPECT_EQ(s.settings.isize, "4");

    // The managed setting line goes, and the unterminated last line gets the line feed added to
    // it.
    const ScriptContents lastUnended = loadScript("/set isize=2\n; no line end");
    EXPECT_EQ(lastUnended.keptLines, "; no line end\n");
}

} // namespace

namespace {

// Lines are cut 16 bytes at a time: every position of a space relative to
// those blocks, and every length of a line's tail, must give the same tokens.
TEST(BlockBoundaries, TokensAndLineFeedsAtEveryOffset)
{
    // Names from 0 to 39 bytes shift every later space across several 16-byte blocks. The tails
    // give six words, plus one ignored word, plus more ignored words.
    for (std::size_t pad = 0; pad < 40; ++pad) {
        const std::string name(pad, 'n');
        for (const char* tail : {"", " f", " f1 f2 f3 f4"}) {
            const std::string line = "/addworld -T'x' " + name + " c p h 1" + tail;
            const ScriptContents s = loadScript(line);
            ASSERT_EQ(s.worlds.size(), 1u) << line;
            const WorldRecord& w = s.worlds[0];
            // With an empty name the line has four words, c p h 1, which become World, Host, Port
            // and File, so only the world count is checked then.
            if (pad > 0) {
                EXPECT_EQ(w.value(WorldKey::World), name) << line;
                EXPECT_EQ(w.value(WorldKey::Port), "1") << line;
            }
        }
        // For pad 4 this builds "\nabab\n", giving 2. The std::count result is the reference the
        // count must match at each length.
        std::string feeds;
        for (std::size_t i = 0; i < pad; ++i)
            feeds += (i % 3 == 0) ? "\n" : "ab";
        EXPECT_EQ(countLineFeeds(feeds), static_cast<std::size_t>(std::count(feeds.begin(), feeds.end(), '\n')));
    }
    // Long enough for every byte lane of the count to fill up many times.
    const std::string dense(100003, '\n');
    EXPECT_EQ(countLineFeeds(dense), dense.size());
    // Two dense runs around 17 other bytes must count 200006. This puts the break in line feeds at
    // a position that does not line up with the blocks.
    EXPECT_EQ(countLineFeeds(dense + std::string(17, 'x') + dense), 2 * dense.size());
}

} // namespace
