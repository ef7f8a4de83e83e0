#include "ExpectedSettings.h"
#include "ScriptDocument.h"
#include "ScriptReader.h"
#include "ScriptWriter.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace wevel;

namespace {

using enum SettingKey;

WorldRecord world(std::string_view type, std::string_view name, std::string_view chr,
                  std::string_view pass, std::string_view host, std::string_view port,
                  std::string_view proxy = "", std::string_view file = "")
{
    return WorldRecord({type, name, chr, pass, host, port, proxy, file});
}

struct FillCase {
    const char* name;
    std::string templ;
    ScriptSettings settings;
    std::vector<WorldRecord> worlds;
    std::string expected;
};

class FillTemplateTest : public ::testing::TestWithParam<FillCase> {};

TEST_P(FillTemplateTest, Fills)
{
    const FillCase& c = GetParam();
    EXPECT_EQ(fillTemplate(c.templ, c.settings, c.worlds), c.expected);
}

const ScriptSettings kSome = settingsWith({{Matching, "regexp"}, {Folder, "/home/me/tf"}});

INSTANTIATE_TEST_SUITE_P(
    Fill, FillTemplateTest,
    ::testing::Values(
        FillCase{"everyPlaceholder",
                 "/visual %%VISUAL%%\n/set isize=%%ISIZE%%\n/more %%MORE%%\n/redef %%REDEF%%\n"
                 "/set matching=%%DEFMATCH%%\n/lcd %%SCRIPTFOLDER%%\n%%WORLDLIST%%",
                 kSome,
                 {world("tiny", "W", "c", "p", "h", "23")},
                 "/visual on\n/set isize=3\n/more off\n/redef on\n/set matching=regexp\n"
                 "/lcd /home/me/tf\n/addworld -Ttiny W c p h 23\n"},
        FillCase{"anyCaseAndRepeated", "%%visual%% %%Visual%% %%VISUAL%% %%ViSuAl%%", kSome, {},
                 "on on on on"},
        FillCase{"missingPlaceholderLeavesRest", "keep %%OTHER%% and %VISUAL% as they are", kSome, {},
                 "keep %%OTHER%% and %VISUAL% as they are"},
        // No folder: no bare "/lcd" line, which would print the folder at every start.
        FillCase{"emptyFolderDropsTheLcdLine", "a\n/lcd %%SCRIPTFOLDER%%\nb\n/LCD %%scriptfolder%%\r\n", ScriptSettings{},
                 {}, "a\nb\n"},
        FillCase{"emptyFolderElsewhereRemovesPlaceholder", "[%%SCRIPTFOLDER%%]\n", ScriptSettings{}, {}, "[]\n"},
        // One pass: a value holding a placeholder is written as typed.
        FillCase{"folderHoldingPlaceholdersWrittenAsTyped", "[%%SCRIPTFOLDER%%]%%WORLDLIST%%",
                 settingsWith({{Visual, "off"}, {ISize, "1"}, {Redef, "off"}, {Folder, "a%%worldlist%%b%%KEPTLINES%%%%visual%%"}}),
                 {world("t", "W", "c", "p", "h", "1")},
                 "[a%%worldlist%%b%%KEPTLINES%%%%visual%%]/addworld -Tt W c p h 1\n"},
        FillCase{"worldFieldWrittenLiterally", "%%WORLDLIST%%", ScriptSettings{},
                 {world("t", "%%VISUAL%%", "c", "p", "h", "1")},
                 "/addworld -Tt %%VISUAL%% c p h 1\n"},
        FillCase{"emptyTypeAndName", "%%WORLDLIST%%", ScriptSettings{},
                 {world("", "", "c", "p", "h", "")},
                 "/addworld -T''  c p h \n"},
        FillCase{"duplicatesInListOrder", "%%WORLDLIST%%", ScriptSettings{},
                 {world("t", "A", "", "", "h", "1"), world("t", "B", "c", "p", "h", "2"),
                  world("t", "A", "", "", "h", "1")},
                 "/addworld -Tt A h 1\n/addworld -Tt B c p h 2\n/addworld -Tt A h 1\n"},
        FillCase{"emptyWorldList", "a%%WORLDLIST%%b", ScriptSettings{}, {}, "ab"},
        FillCase{"emptyTemplate", "", kSome, {world("t", "W", "c", "p", "h", "1")}, ""},
        // A proxied world stays proxied, and its file argument stays.
        FillCase{"proxyAndFileKept", "%%WORLDLIST%%", ScriptSettings{},
                 {world("lp", "W", "c", "p", "h", "1", "-P", "w.tf"), world("lp", "V", "c", "p", "h", "2", "", "v.tf"),
                  world("lp", "U", "c", "p", "h", "3", "-p", "")},
                 "/addworld -P -Tlp W c p h 1 w.tf\n/addworld -Tlp V c p h 2 v.tf\n"
                 "/addworld -p -Tlp U c p h 3\n"},
        FillCase{"editorRecordInPlainForm", "%%WORLDLIST%%", ScriptSettings{},
                 {makeEditorWorld("tiny", "W", "c", "p", "h", "23")}, "/addworld -Ttiny W c p h 23\n"},
        // No type flag when the world has none: the client then lends it the
        // default world's type. Empty fields leave runs of blanks.
        FillCase{"worldWithoutType", "%%WORLDLIST%%", ScriptSettings{},
                 {makeEditorWorld("", "W", "", "", "h", "23"), makeEditorWorld("", "Lone", "", "", "", "")},
                 "/addworld W h 23\n/addworld Lone\n"},
        FillCase{"defaultWorldWithFile", "%%WORLDLIST%%", ScriptSettings{},
                 {world("tiny", "default", "bob", "pw", "", "", "", "d.wvl")},
                 "/addworld -Ttiny default bob pw d.wvl\n"},
        FillCase{"typeQuotedByWhatItDoesNotHold", "%%WORLDLIST%%", ScriptSettings{},
                 {world("it's mush", "A", "c", "p", "h", "1"), world("a'b\"c", "B", "c", "p", "h", "1")},
                 "/addworld -T\"it's mush\" A c p h 1\n/addworld -Ta'b\"c B c p h 1\n"},
        // A line ending in a backslash would be joined to the next one.
        FillCase{"backslashAtTheEndGetsABlank", "%%WORLDLIST%%", ScriptSettings{},
                 {world("t", "W", "c", "p", "h", "1\\")}, "/addworld -Tt W c p h 1\\ \n"},
        // A name beginning with "-" goes after "--", or it would be read as a flag.
        FillCase{"nameBeginningWithDash", "%%WORLDLIST%%", ScriptSettings{},
                 {world("", "-Y", "", "", "h", "24")}, "/addworld -T'' -- -Y h 24\n"},
        // Nothing a fill puts in is searched again.
        FillCase{"earlierInsertNotSearchedLater", "%%ISIZE%%",
                 settingsWith({{Visual, "off"}, {ISize, "%%more%%"}, {More, "on"}, {Redef, "off"}}), {}, "%%more%%"}),
    [](const auto& info) { return info.param.name; });

// A world line as a player would write it by hand, which the reader takes
// back as the same world: one blank between words, the type bare unless it
// needs its quotes.
struct WorldLineCase {
    const char* name;
    WorldRecord world;
    std::string line;
};

class WrittenWorldLineTest : public ::testing::TestWithParam<WorldLineCase> {};

TEST_P(WrittenWorldLineTest, WritesTheLineAPlayerWouldAndReadsBack)
{
    const WorldLineCase& c = GetParam();
    std::string line;
    appendWorldLine(line, c.world);
    EXPECT_EQ(line, c.line);
    const ScriptRead back = readScriptText(line);
    ASSERT_EQ(back.worlds.size(), 1u) << line;
    EXPECT_EQ(back.worlds.front(), c.world) << line;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, WrittenWorldLineTest,
    ::testing::Values(
        WorldLineCase{"plainTypeStaysBare", world("diku", "W", "c", "p", "h", "23"), "/addworld -Tdiku W c p h 23\n"},
        WorldLineCase{"dottedTypeStaysBare", world("tiny.mush", "W", "c", "p", "h", "1"),
                      "/addworld -Ttiny.mush W c p h 1\n"},
        WorldLineCase{"typeWithABlankIsQuoted", world("tiny mush", "W", "c", "p", "h", "1"),
                      "/addworld -T'tiny mush' W c p h 1\n"},
        WorldLineCase{"typeWithATabIsQuoted", world("a\tb", "W", "c", "p", "h", "1"), "/addworld -T'a\tb' W c p h 1\n"},
        WorldLineCase{"typeBeginningWithAQuoteIsQuotedWithTheOther", world("'x", "W", "c", "p", "h", "1"),
                      "/addworld -T\"'x\" W c p h 1\n"},
        WorldLineCase{"blankTypeWithAQuoteIsQuotedWithTheOther", world("it's mine", "W", "c", "p", "h", "1"),
                      "/addworld -T\"it's mine\" W c p h 1\n"},
        WorldLineCase{"emptyTypeIsAnEmptyQuote", world("", "W", "c", "p", "h", "1"), "/addworld -T'' W c p h 1\n"},
        WorldLineCase{"noCharacterNoTripleBlank", world("tiny", "Aardwolf", "", "", "aardmud.org", "4000"),
                      "/addworld -Ttiny Aardwolf aardmud.org 4000\n"},
        WorldLineCase{"noCharacterWithFile", world("lp", "W", "", "", "h", "1", "-x", "w.tf"),
                      "/addworld -x -Tlp W h 1 w.tf\n"},
        WorldLineCase{"defaultWorldHasNoHostOrPort", world("tiny", "default", "bob", "pw", "", "", "", "d.tf"),
                      "/addworld -Ttiny default bob pw d.tf\n"},
        WorldLineCase{"nameOnly", world("tiny", "W", "", "", "", ""), "/addworld -Ttiny W\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// A copied world leaves its password out unless asked, with the character
// (a line with one and not the other reads as other fields); what is left
// reads back as the same world otherwise.
TEST(SharedWorldLine, LeavesThePasswordOutUnlessAsked)
{
    struct Case {
        WorldRecord world;
        const char* without;
        const char* with;
    };
    const Case cases[] = {
        {world("tiny", "Elsewhere", "bob", "s3cret", "elsewhere.example.org", "4201", "-x", "e.tf"),
         "/addworld -x -Ttiny Elsewhere elsewhere.example.org 4201 e.tf\n",
         "/addworld -x -Ttiny Elsewhere bob s3cret elsewhere.example.org 4201 e.tf\n"},
        {world("", "Bare", "", "", "h", "23"), "/addworld -T'' Bare h 23\n", "/addworld -T'' Bare h 23\n"},
        {world("lp", "default", "bob", "pw", "", "", "", "d.tf"), "/addworld -Tlp default\n",
         "/addworld -Tlp default bob pw d.tf\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sharedWorldLine(c.world, false), c.without);
        EXPECT_EQ(sharedWorldLine(c.world, true), c.with);
        const ScriptRead back = readScriptText(sharedWorldLine(c.world, false));
        ASSERT_EQ(back.worlds.size(), 1u) << c.without;
        EXPECT_EQ(back.worlds[0].value(WorldKey::Pass), "");
        EXPECT_EQ(back.worlds[0].value(WorldKey::Host), c.world.value(WorldKey::Host));
        EXPECT_EQ(back.worlds[0].value(WorldKey::Port), c.world.value(WorldKey::Port));
    }
}

TEST(ReplaceAllIgnoreCase, DoesNotRescanItsOwnInsertions)
{
    std::string text = "%%A%%|%%a%%";
    replaceAllIgnoreCase(text, "%%A%%", "%%A%%%%A%%");
    EXPECT_EQ(text, "%%A%%%%A%%|%%A%%%%A%%");
}

TEST(ReplaceAllIgnoreCase, NonOverlappingFromTheStart)
{
    std::string text = "%%%A%%%";
    replaceAllIgnoreCase(text, "%%A%%", "x");
    EXPECT_EQ(text, "%x%");
    std::string bytes = "\xff%%a%%\x80";
    replaceAllIgnoreCase(bytes, "%%A%%", "\xe9");
    EXPECT_EQ(bytes, "\xff\xe9\x80");
}

// What a Save prints: a line per setting, in the order of the settings,
// each of which the client reads as that setting with that value, then the
// closing echo.
class ChannelLinesTest : public ::testing::TestWithParam<ScriptSettings> {};

TEST_P(ChannelLinesTest, OneLinePerSettingThatTheClientReadsBack)
{
    const ScriptSettings& settings = GetParam();
    const std::string printed = channelLines(settings);
    std::vector<std::string_view> lines;
    for (std::size_t at = 0; at < printed.size();) {
        const std::size_t end = printed.find('\n', at);
        ASSERT_NE(end, std::string::npos) << "every line ends in a line feed";
        lines.push_back(std::string_view(printed).substr(at, end - at));
        at = end + 1;
    }
    ASSERT_EQ(lines.size(), kSettingCount + 1);
    for (const SettingDescription& setting : kSettings) {
        const std::string_view line = lines[settingIndex(setting.key)];
        const CommandReading r = readCommand(line);
        if (setting.kind == SettingKind::Folder && settings[setting.key].empty()) {
            EXPECT_EQ(r.kind, CommandReading::Kind::Other) << line << ": a bare folder command changes nothing";
            continue;
        }
        EXPECT_EQ(r.kind, CommandReading::Kind::Setting) << line;
        EXPECT_EQ(r.setting, setting.key) << line;
        EXPECT_EQ(r.value, settings[setting.key]) << line;
    }
    EXPECT_EQ(std::string(lines.back()) + "\n", kSavedEcho);
    EXPECT_EQ(readScriptText(printed).doc.settings, settings);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, ChannelLinesTest,
    ::testing::Values(ScriptSettings{}, kSome,
                      settingsWith({{Visual, "off"}, {ISize, "12"}, {More, "on"}, {Redef, "off"}, {Matching, "substr"},
                                    {Folder, "~/my worlds"}})));

// Every placeholder is filled: the fill looks for "%%" and then for a
// placeholder there, so each begins with it, and no two are alike.
TEST(TemplatePlaceholders, EachBeginsWithPercentsAndIsItsOwn)
{
    const auto placeholders = templatePlaceholders();
    for (std::size_t i = 0; i < placeholders.size(); ++i) {
        EXPECT_TRUE(placeholders[i].starts_with("%%") && placeholders[i].ends_with("%%")) << placeholders[i];
        for (std::size_t j = 0; j < i; ++j)
            EXPECT_FALSE(equalsIgnoreCase(placeholders[i], placeholders[j])) << placeholders[i];
        std::string filled(placeholders[i]);
        filled = fillTemplate(filled, settingsWith({{Folder, "/f"}}), {world("t", "W", "c", "p", "h", "1")});
        EXPECT_NE(filled, placeholders[i]) << "left unfilled";
    }
}

// A setting no line of the script sets gets a line of its own when it is
// changed, which the client reads as the new value; every setting, whatever
// its kind.
TEST(NewSettingLine, EverySettingReadsBackFromTheLineWrittenForIt)
{
    const std::string script = "; mine\n/def x = y\n";
    const ScriptRead read = readScriptText(script);
    for (const SettingDescription& setting : kSettings) {
        ScriptSettings now = read.doc.settings;
        switch (setting.kind) {
        case SettingKind::OnOff: now.setOn(setting.key, !now.on(setting.key)); break;
        case SettingKind::Number: now[setting.key] = "7"; break;
        case SettingKind::Choice: now[setting.key] = setting.values.back(); break;
        case SettingKind::Folder: now[setting.key] = "~/my scripts"; break;
        }
        ASSERT_NE(now[setting.key], read.doc.settings[setting.key]);
        const std::string saved = editedScript(read.doc, now, read.worlds);
        EXPECT_EQ(readScriptText(saved).doc.settings, now) << saved;
        EXPECT_EQ(saved.substr(saved.size() - script.size() + 7), script.substr(7)) << "the rest stays";
    }
}

// The lines the client has always been told for its own defaults.
TEST(ChannelLines, DefaultsAsEverBefore)
{
    EXPECT_EQ(channelLines(kSome), "/visual on\n"
                                   "/set isize=3\n"
                                   "/more off\n"
                                   "/redef on\n"
                                   "/set matching=regexp\n"
                                   "/lcd /home/me/tf\n"
                                   "/echo -aCyellow +++ Saved Configuration to ~/.wevelrc\n");
    EXPECT_EQ(channelLines(ScriptSettings{}), "/visual on\n/set isize=3\n/more off\n/redef on\n"
                                              "/set matching=glob\n/lcd \n"
                                              "/echo -aCyellow +++ Saved Configuration to ~/.wevelrc\n");
}

TEST(FindLineBreak, NamesTheValueThatHoldsOneAmongThoseWritten)
{
    std::vector<WorldRecord> worlds{world("t", "A", "c", "p", "h", "1"), world("t", "B", "c", "p", "h\r", "1")};
    EXPECT_EQ(findLineBreak(ScriptSettings{}, worlds, allValues(worlds)), "the Host field of world 2 (\"B\")");
    const ScriptSettings folder = settingsWith({{Visual, "off"}, {ISize, "1"}, {Redef, "off"}, {Folder, "/a\nb"}});
    EXPECT_EQ(findLineBreak(folder, {}, allValues({})), "the script folder");
    // A value Save does not write is not looked at: it goes back as it stood.
    EXPECT_EQ(findLineBreak(folder, worlds, ValuesToWrite{{SettingKey::ISize}, {0}}), std::nullopt);
    worlds[1].set(WorldKey::Host, "h");
    EXPECT_EQ(findLineBreak(ScriptSettings{}, worlds, allValues(worlds)), std::nullopt);
}

std::string readResource(const char* name)
{
    std::ifstream in(std::string(WEVEL_RESOURCES_DIR) + "/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(TemplateResource, CarriesEveryPlaceholderAndComments)
{
    const std::string templ = readResource("template.wevelrc");
    for (std::string_view p : templatePlaceholders())
        EXPECT_NE(templ.find(p), std::string::npos) << p;
    EXPECT_EQ(templ.rfind("; ", 0), 0u) << "opens with a comment";
    EXPECT_NE(templ.find("wevelconf"), std::string::npos);
    EXPECT_NE(templ.find(".wevelrc.bak"), std::string::npos);
    // The client reads every line of a new script, with the client's defaults.
    const ScriptRead read = readScriptText(fillTemplate(templ, ScriptSettings{}, {}));
    EXPECT_FALSE(read.doc.stop);
    EXPECT_EQ(read.doc.settings, ScriptSettings{});
}

// A new script from the template gives back every setting and every world.
TEST(RoundTrip, TemplateWrittenThenReadGivesBackEverything)
{
    const ScriptSettings settings =
        settingsWith({{ISize, "5"}, {More, "on"}, {Redef, "off"}, {Matching, "simple"}, {Folder, "/home/\xe9t\xe9/my scripts"}});
    const std::vector<WorldRecord> worlds{
        world("tiny.mush", "Elsewhere", "bob", "s3cr\xeat", "elsewhere.example.org", "4201"),
        world("lp", "Lands", "alice", "pw", "lands.example.net", "2000", "-p", "lands.tf"),
        world("", "Bare", "", "", "bare.example", "23"),
        world("telnet", "Echo", "x", "y", "h", "7", "", "echo.tf")};
    const std::string once = fillTemplate(readResource("template.wevelrc"), settings, worlds);
    const ScriptRead back = readScriptText(once);
    EXPECT_EQ(back.doc.settings, settings);
    EXPECT_EQ(back.worlds, worlds);
    // And saving what was read with no change gives the same bytes again.
    EXPECT_EQ(editedScript(back.doc, back.doc.settings, back.worlds), once);
}

} // namespace

namespace {

// A large list reaches the file in pieces; together they are the filled
// template, and a sink that fails stops the fill.
TEST(FillTemplateInto, PassesLargeListsInPiecesAndStopsOnFailure)
{
    std::vector<WorldRecord> worlds;
    for (int i = 0; i < 30000; ++i)
        worlds.push_back(world("tiny", "W" + std::to_string(i), "c", "p", "host.example.org", "4201"));
    const std::string templ = "; head %%VISUAL%%\n%%WORLDLIST%%; tail\n%%worldlist%%";

    std::vector<std::string> pieces;
    EXPECT_TRUE(fillTemplateInto(templ, ScriptSettings{}, worlds, [&](std::string_view piece) {
        pieces.emplace_back(piece);
        return true;
    }));
    EXPECT_GT(pieces.size(), 2u);
    std::string joined;
    for (const std::string& p : pieces)
        joined += p;
    EXPECT_EQ(joined, "; head on\n" + worldLines(worlds) + "; tail\n" + worldLines(worlds));
    EXPECT_EQ(fillTemplate(templ, ScriptSettings{}, worlds), joined);

    int calls = 0;
    EXPECT_FALSE(fillTemplateInto(templ, ScriptSettings{}, worlds, [&](std::string_view) {
        ++calls;
        return false;
    }));
    EXPECT_EQ(calls, 1);
}

} // namespace
