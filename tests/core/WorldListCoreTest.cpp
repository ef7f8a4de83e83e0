/*
 * These tests cover how a world's flag words are read and written, a filter over a world's fields
 * that ignores case, and the warnings given for a world's name. The option tests compare
 * readWorldOptions with fixed cases. They then try every mix of options in turn: each is written
 * with worldOptionFlags, put in a whole world line by appendWorldLine and read back with
 * readCommand. The filter and name tests build records with the local world helper.
 */
#include "ScriptReader.h"
#include "ScriptWriter.h"
#include "WorldFilter.h"
#include "WorldNameCheck.h"
#include "WorldOptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace wevel;

namespace {

// ---------------------------------------------------------------- Options

struct OptionsCase {
    // The flag text as a world holds it, handed whole to readWorldOptions.
    const char* flags;
    // The fields go in the order of the letters -p, -x and -e, then the host given after -s, as
    // the cases bear out.
    WorldOptions options;
};

class ReadOptionsTest : public ::testing::TestWithParam<OptionsCase> {};

TEST_P(ReadOptionsTest, ReadsFlagWordsAsTheClientDoes)
{
    EXPECT_EQ(readWorldOptions(GetParam().flags), GetParam().options) << GetParam().flags;
}

// One word may hold several letters, as in "-xe". The -s letter takes the rest of its word as the
// host, so "-pxs::1" gives p, x and the host "::1". A later -s replaces an earlier one, a bare
// "-s" sets nothing, and a tab splits words as a blank does.
INSTANTIATE_TEST_SUITE_P(
    Flags, ReadOptionsTest,
    ::testing::Values(OptionsCase{"", {}}, OptionsCase{"-x", {false, true, false, ""}},
                      OptionsCase{"-p", {true, false, false, ""}}, OptionsCase{"-e", {false, false, true, ""}},
                      OptionsCase{"-xe", {false, true, true, ""}}, OptionsCase{"-e -p", {true, false, true, ""}},
                      OptionsCase{"-s10.0.0.1", {false, false, false, "10.0.0.1"}},
                      OptionsCase{"-pxs::1", {true, true, false, "::1"}},
                      OptionsCase{"-sa.example -x -sb.example", {false, true, false, "b.example"}},
                      OptionsCase{"-s", {}}, OptionsCase{"-x\t-p", {true, true, false, ""}}));

// The one form written for changed options reads back as the same options.
TEST(WorldOptions, OneFormReadsBack)
{
    // Each set option becomes its own word, in the order p, x, e, s.
    EXPECT_EQ(worldOptionFlags({}), "");
    EXPECT_EQ(worldOptionFlags({true, true, true, "10.1.2.3"}), "-p -x -e -s10.1.2.3");
    EXPECT_EQ(worldOptionFlags({false, true, false, ""}), "-x");
    // Bit 0 is p, bit 1 is x, bit 2 is e and bit 3 sets the host; for example, 5 gives "-p -e".
    for (int bits = 0; bits < 16; ++bits) {
        const WorldOptions options{(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0, (bits & 8) ? "h.local" : ""};
        EXPECT_EQ(readWorldOptions(worldOptionFlags(options)), options) << bits;

        // And the client reads it so from a world line.
        WorldRecord world;
        world.set(WorldKey::World, "W");
        world.set(WorldKey::Host, "h");
        world.set(WorldKey::Port, "1");
        world.set(WorldKey::UseProxy, worldOptionFlags(options));
        std::string line;
        appendWorldLine(line, world);
        // Drops the line feed that ends each line appendWorldLine writes, so readCommand gets one
        // bare line.
        line.pop_back();
        const CommandReading back = readCommand(line);
        ASSERT_EQ(back.kind, CommandReading::Kind::World) << line;
        EXPECT_EQ(readWorldOptions(worldOf(back).value(WorldKey::UseProxy)), options) << line;
    }
}

// ---------------------------------------------------------------- Filter

WorldRecord world(std::string_view type, std::string_view name, std::string_view chr, std::string_view host,
                  std::string_view pass = "secret", std::string_view flags = "")
{
    // The fields go in this order: type, name, character, password, host, port, flags, file. Each
    // world here has port "23" and file "file.tf".
    return WorldRecord({type, name, chr, pass, host, "23", flags, "file.tf"});
}

struct FilterCase {
    const char* text;
    bool matches;
};

class FilterTest : public ::testing::TestWithParam<FilterCase> {};

TEST_P(FilterTest, LooksAtNameCharacterHostAndTypeIgnoringCase)
{
    // A world whose password "hidden" and flags "-x" give the cases below something to miss.
    const WorldRecord w = world("tiny.mush", "Elsewhere", "bob", "mud.example.org", "hidden", "-x");
    EXPECT_EQ(WorldFilter(GetParam().text).matches(w), GetParam().matches) << GetParam().text;
}

// Empty text matches every world. A single letter matches any field that holds it, and text longer
// than every field, as in "bobb", fails.
INSTANTIATE_TEST_SUITE_P(
    Texts, FilterTest,
    ::testing::Values(FilterCase{"", true}, FilterCase{"else", true}, FilterCase{"ELSE", true},
                      FilterCase{"eLsEwHeRe", true}, FilterCase{"bob", true}, FilterCase{"MUD.EX", true},
                      FilterCase{"Mush", true}, FilterCase{"e", true}, FilterCase{"z", false},
                      FilterCase{"hidden", false},  // the password is never searched
                      FilterCase{"file", false},    // nor the file
                      FilterCase{"-x", false},      // nor the flags
                      FilterCase{"elsewhere!", false}, FilterCase{"bobb", false}));

TEST(WorldFilter, OtherBytesMatchExactly)
{
    // Only ASCII letters fold case; other bytes must be equal, so a different last byte fails.
    const WorldRecord w = world("", "Caf\xc3\xa9", "", "h");
    EXPECT_TRUE(WorldFilter("caf\xc3\xa9").matches(w));
    EXPECT_FALSE(WorldFilter("CAF\xc3\x89").matches(w));
    // '@' and '`' sit next to the letters: no case of theirs.
    EXPECT_FALSE(WorldFilter("@").matches(world("", "`", "", "")));
}

// ---------------------------------------------------------------- Names

struct NameCase {
    const char* name;
    // The index in the list of the world being edited, or -1 for a new world.
    int self;
    std::vector<std::string> expected; // a word each warning holds
};

class NameWarningTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(NameWarningTest, WarnsAsTheClientWould)
{
    // "A" is at 0, "B" at 1, and "default" at 2 with a character set.
    const std::vector<WorldRecord> worlds = {world("", "A", "", "h"), world("", "B", "", "h"),
                                             world("", "default", "c", "")};
    const auto warnings = nameWarnings(world("", GetParam().name, "", "h"), worlds, GetParam().self);
    ASSERT_EQ(warnings.size(), GetParam().expected.size());
    for (std::size_t i = 0; i < warnings.size(); ++i)
        EXPECT_NE(warnings[i].find(GetParam().expected[i]), std::string::npos) << warnings[i];
}

// A name that matches only the world being edited gives no warning, but giving "B" at index 1 the
// name "A" does. "DEFAULT" for a new world gives two warnings in this order, and an empty name
// gives none.
INSTANTIATE_TEST_SUITE_P(
    Names, NameWarningTest,
    ::testing::Values(NameCase{"C", -1, {}}, NameCase{"A", -1, {"keeps only one of the two worlds"}},
                      NameCase{"A", 0, {}},  // the world itself, edited
                      NameCase{"A", 1, {"keeps only one of the two worlds"}},
                      NameCase{"a", -1, {"does not tell capital from small letters"}}, // the same name to the client
                      NameCase{"default", 2, {"lends its character, password, type and file"}},
                      NameCase{"DEFAULT", -1, {"is the default world", "named \"default\""}},
                      NameCase{"", -1, {}}));

} // namespace
