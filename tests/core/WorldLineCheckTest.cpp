/*
 * Tests for the world editor's checks. worldEntryProblem either accepts an edited world or refuses
 * it with a message and the field at fault. A world it accepts is written with appendWorldLine,
 * read back with readScriptText, and must return every field unchanged. clientWarnings reports
 * worlds that can be saved but that the client cannot use, and refusedWorlds finds those problems
 * across a whole list by row. The checks are independent: a world can pass worldEntryProblem and
 * still get a warning.
 */
#include "WorldLineCheck.h"

#include "ScriptDocument.h"
#include "ScriptReader.h"
#include "ScriptWriter.h"

#include <gtest/gtest.h>

using namespace wevel;

namespace {

// Takes the arguments in makeEditorWorld's order: type, name, character, password, host, port.
WorldRecord entry(std::string_view type, std::string_view name, std::string_view chr,
                  std::string_view pass, std::string_view host, std::string_view port)
{
    return makeEditorWorld(type, name, chr, pass, host, port);
}

// A world read from a script and then edited: it keeps its flags and file.
WorldRecord withFlagsAndFile(WorldRecord world, std::string_view flags, std::string_view file)
{
    // The flags and file are written straight into the record, without the editor's checks.
    world.set(WorldKey::UseProxy, flags);
    world.set(WorldKey::UseFile, file);
    return world;
}

struct EntryCase {
    const char* name;
    WorldRecord world;
    // A substring the refusal message must contain.
    const char* problemMentions; // nullptr: accepted
};

class WorldEntryTest : public ::testing::TestWithParam<EntryCase> {};

// What the editor accepts is written and read back as the same world, every
// field and the presence of the type included; what it refuses says why.
TEST_P(WorldEntryTest, AcceptsExactlyWhatReadsBack)
{
    const WorldRecord& world = GetParam().world;
    // When no problem is found the world must survive a round trip through one written line.
    const auto problem = worldEntryProblem(world);
    if (GetParam().problemMentions) {
        ASSERT_TRUE(problem);
        EXPECT_NE(problem->find(GetParam().problemMentions), std::string::npos) << *problem;
        return;
    }
    ASSERT_EQ(problem, std::nullopt) << *problem;
    std::string line;
    // appendWorldLine appends to line, so line holds only this world's line.
    appendWorldLine(line, world);
    const ScriptRead back = readScriptText(line);
    ASSERT_EQ(back.worlds.size(), 1u) << line;
    // Every key is compared, not only the ones the editor shows, so flags and file must also read
    // back.
    for (std::size_t k = 0; k < kWorldKeyCount; ++k) {
        const auto key = static_cast<WorldKey>(k);
        EXPECT_EQ(back.worlds[0].value(key), world.value(key)) << worldKeyName(key) << " in " << line;
    }
    // Whether a type is present is compared separately from its value, so "noType" must not read
    // back as a present empty type.
    EXPECT_EQ(back.worlds[0].has(WorldKey::Type), world.has(WorldKey::Type)) << line;
}

// portNotANumber is accepted here, even though refusedWorlds below refuses a port that names no
// service. The two checks are separate. nulInHost builds its host with an explicit length of 15 so
// the NUL stays inside the string.
INSTANTIATE_TEST_SUITE_P(
    Entries, WorldEntryTest,
    ::testing::Values(
        EntryCase{"plain", entry("tiny", "W", "c", "p", "h", "23"), nullptr},
        EntryCase{"noType", entry("", "W", "c", "p", "h", "23"), nullptr},
        EntryCase{"noCharacterNoPassword", entry("tiny", "W", "", "", "h", "23"), nullptr},
        EntryCase{"nameOnly", entry("", "W", "", "", "", ""), nullptr},
        EntryCase{"nameAndHostRefused", entry("tiny", "W", "", "", "h", ""), "A host needs a port"},
        EntryCase{"portNotANumber", entry("tiny", "W", "c", "p", "h", "telnet"), nullptr},
        EntryCase{"quotesInType", entry("it's", "W", "c", "p", "h", "1"), nullptr},
        EntryCase{"doubleQuoteInType", entry("a\"b", "W", "c", "p", "h", "1"), nullptr},
        EntryCase{"bothQuotesInType", entry("a\"b'c", "W", "c", "p", "h", "1"), nullptr},
        EntryCase{"blankInType", entry("tiny mush", "W", "c", "p", "h", "1"), nullptr},
        EntryCase{"blankAndQuoteInType", entry("it's a\tmush", "W", "", "", "h", "1"), nullptr},
        EntryCase{"nonAscii", entry("t", "W\xc3\xa9", "c", "p\xff", "h", "1"), nullptr},
        EntryCase{"backslashAtTheEnd", entry("t", "W", "c", "p", "h", "1\\"), nullptr},
        EntryCase{"defaultWorld", entry("tiny", "default", "bob", "pw", "", ""), nullptr},
        EntryCase{"defaultCharacterOnlyRefused", entry("", "default", "bob", "", "", ""), "Fill in both character and password, or neither"},
        EntryCase{"defaultAlone", entry("", "default", "", "", "", ""), nullptr},
        EntryCase{"flagsAndFileKept", withFlagsAndFile(entry("lp", "W", "c", "p", "h", "2"), "-x -p", "w.tf"), nullptr},
        EntryCase{"fileWithoutCharacter", withFlagsAndFile(entry("", "W", "", "", "h", "2"), "", "w.tf"), nullptr},
        EntryCase{"defaultWithFile", withFlagsAndFile(entry("", "default", "bob", "pw", "", ""), "", "d.wvl"), nullptr},
        // Refused: what the client would read otherwise.
        EntryCase{"blankInWorld", entry("tiny", "Two Words", "c", "p", "h", "1"), "The world name cannot contain spaces"},
        EntryCase{"tabInPassword", entry("t", "W", "c", "pass\tword", "h", "1"), "The password cannot contain spaces"},
        EntryCase{"lineBreakInHost", entry("t", "W", "c", "p", "h\n/quit", "1"), "The host cannot contain a line break"},
        EntryCase{"carriageReturnInPort", entry("t", "W", "c", "p", "h", "1\r"), "The port cannot contain a line break"},
        EntryCase{"lineBreakInType", entry("a\nb", "W", "c", "p", "h", "1"), "The type cannot contain a line break"},
        // The client stops reading the line at a NUL: the host would be "h".
        EntryCase{"nulInHost", entry("t", "W", "c", "p", std::string("h\0x.example.org", 15), "1"),
                  "The host cannot contain a NUL byte"},
        EntryCase{"worldLooksLikeAFlag", entry("t", "-Tx", "c", "p", "h", "1"), "A world name cannot begin with \"-\""},
        EntryCase{"worldBeginsWithParenthesis", entry("t", "(W", "c", "p", "h", "1"), "A world name cannot begin with \"(\""},
        EntryCase{"typeWithBlankAndBothQuotes", entry("a'b \"c", "W", "c", "p", "h", "1"), "This type cannot be saved as typed"},
        EntryCase{"typeBeginsWithQuoteHoldsBoth", entry("'a\"", "W", "c", "p", "h", "1"), "This type cannot be saved as typed"},
        EntryCase{"allEmpty", entry("", "", "", "", "", ""), "Give the world a name"},
        EntryCase{"noName", entry("t", "", "c", "p", "h", "1"), "Give the world a name"},
        EntryCase{"characterWithoutPassword", entry("t", "W", "c", "", "h", "1"), "Fill in both character and password, or neither"},
        EntryCase{"passwordWithoutCharacter", entry("t", "W", "", "p", "h", "1"), "Fill in both character and password, or neither"},
        EntryCase{"characterWithoutHost", entry("t", "W", "c", "p", "", ""), "needs a host and a port too"},
        EntryCase{"characterWithoutPort", entry("t", "W", "c", "p", "h", ""), "needs a host and a port too"},
        EntryCase{"portWithoutHost", entry("t", "W", "", "", "", "23"), "A port needs a host"},
        EntryCase{"defaultWithHost", entry("t", "default", "bob", "pw", "h", "23"), "no host or port"},
        EntryCase{"defaultPasswordOnly", entry("t", "default", "", "pw", "", ""), "Fill in both character and password, or neither"},
        EntryCase{"fileAfterAnEmptyPort", withFlagsAndFile(entry("", "W", "", "", "h", ""), "", "w.tf"), "A host needs a port"},
        EntryCase{"defaultFileAfterNoPassword",
                  withFlagsAndFile(entry("", "default", "bob", "", "", ""), "", "d.wvl"), "Fill in both character and password, or neither"}),
    [](const auto& info) { return info.param.name; });

TEST(ClientWarnings, SayWhatTheClientCannotUse)
{
    // A full world, a world with a host and port but no character, and a default world in any
    // letter case get no warnings.
    EXPECT_TRUE(clientWarnings(entry("t", "W", "c", "p", "h", "1")).empty());
    EXPECT_TRUE(clientWarnings(entry("t", "W", "", "", "h", "1")).empty())
        << "no character and no password is a complete world";
    EXPECT_TRUE(clientWarnings(entry("t", "default", "c", "p", "", "")).empty())
        << "the default world has no host or port";
    EXPECT_TRUE(clientWarnings(entry("t", "DEFAULT", "c", "p", "", "")).empty())
        << "in any letter case";
    // nameOnly is accepted by worldEntryProblem, but this gives one warning that names both the
    // Host and Port fields.
    const auto neither = clientWarnings(entry("", "W", "", "", "", ""));
    ASSERT_EQ(neither.size(), 1u);
    EXPECT_EQ(neither[0].fields, (std::vector<WorldKey>{WorldKey::Host, WorldKey::Port}));
}

// "/addworld default bob pw localhost 23" makes "localhost" the file every
// world loads: a file that reads as a host is worth a word; a script file is not.
TEST(ClientWarnings, SayWhenTheDefaultWorldsFileLooksLikeAHost)
{
    // Each host-like file gives one warning on UseFile, and its text quotes the file name.
    for (const char* host : {"localhost", "aardmud.org", "Mud.Example.NET", "10.0.0.1"}) {
        const auto warned = clientWarnings(withFlagsAndFile(entry("", "default", "bob", "pw", "", ""), "", host));
        ASSERT_EQ(warned.size(), 1u) << host;
        EXPECT_EQ(warned[0].fields, std::vector<WorldKey>{WorldKey::UseFile}) << host;
        EXPECT_NE(warned[0].text.find(host), std::string::npos) << warned[0].text;
    }
    // Script-like names, paths, undotted names and an empty file give no warning.
    for (const char* file : {"d.wvl", "default.tf", "~/worlds/x.org", "worlds", "v1.2", "x.TF", ""})
        EXPECT_TRUE(clientWarnings(withFlagsAndFile(entry("", "default", "bob", "pw", "", ""), "", file)).empty())
            << file;
    // Only the default world's file is checked.
    EXPECT_TRUE(clientWarnings(withFlagsAndFile(entry("", "W", "", "", "h", "1"), "", "localhost")).empty())
        << "another world's file is its own business";
}

// A refusal names the field the user has to change.
TEST(WorldEntryProblem, NamesTheFieldAtFault)
{
    // One world per refusal, together with the field its fix belongs in.
    const std::pair<WorldRecord, WorldKey> cases[] = {
        {entry("t", "", "c", "p", "h", "1"), WorldKey::World},
        {entry("t", "W", "c", "", "h", "1"), WorldKey::Pass},
        {entry("t", "W", "", "p", "h", "1"), WorldKey::Character},
        {entry("t", "W", "c", "p", "h", ""), WorldKey::Port},
        {entry("t", "W", "", "", "", "23"), WorldKey::Host},
        {entry("t", "default", "c", "p", "h", ""), WorldKey::Host},
        {entry("a'b \"c", "W", "c", "p", "h", "1"), WorldKey::Type},
        {withFlagsAndFile(entry("", "W", "", "", "h", ""), "", "w.tf"), WorldKey::Port},
        {entry("t", "W", "", "", "h", ""), WorldKey::Port},
        {entry("t", "Default", "c", "p", "h", "1"), WorldKey::Host}};
    for (const auto& [world, expected] : cases) {
        // This starts at UseProxy, which no case expects, so a call that leaves it unset fails the
        // check.
        WorldKey field = WorldKey::UseProxy;
        ASSERT_TRUE(worldEntryProblem(world, &field));
        EXPECT_EQ(field, expected) << worldKeyName(expected);
    }
}

} // namespace

// The worlds the client cannot connect to are found in the whole list, each
// with what is wrong, so that every face says them until they are mended.
TEST(RefusedWorlds, NamesEachWorldTheClientCannotConnectTo)
{
    struct Case {
        const char* host;
        const char* port;
        bool refused;
        // The first field of the world's first warning.
        wevel::WorldKey field;
    };
    // Ports 0, 70000 and a service name that does not exist are refused, while 65535 is accepted.
    // The world with no host and no port is not refused here, even though clientWarnings warns
    // about it.
    const Case cases[] = {
        {"m.org", "70000", true, wevel::WorldKey::Port},  {"m.org", "0", true, wevel::WorldKey::Port},
        {"m.org", "4000", false, wevel::WorldKey::Port},  {"m.org", "65535", false, wevel::WorldKey::Port},
        {"m.org", "nosuchservicehere", true, wevel::WorldKey::Port},
        {"", "", false, wevel::WorldKey::Host},
    };
    std::vector<wevel::WorldRecord> worlds;
    for (const Case& c : cases)
        worlds.push_back(wevel::makeEditorWorld("", "W", "", "", c.host, c.port));
    const std::vector<wevel::RefusedWorld> refused = wevel::refusedWorlds(worlds);
    // next walks through refused alongside the rows, so refused must be in row order and name only
    // refused rows. The final check makes sure nothing is left over.
    std::size_t next = 0;
    for (std::size_t row = 0; row < std::size(cases); ++row) {
        SCOPED_TRACE(row);
        const bool found = next < refused.size() && refused[next].row == row;
        EXPECT_EQ(found, cases[row].refused);
        if (!found)
            continue;
        ASSERT_FALSE(refused[next].warnings.empty());
        EXPECT_EQ(refused[next].warnings.front().fields.front(), cases[row].field);
        ++next;
    }
    EXPECT_EQ(next, refused.size());
}
