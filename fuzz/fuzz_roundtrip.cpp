// Save then load, two ways.
//
// 1. Arbitrary bytes as a script x: loading x, saving what was read with the
//    real template, and loading that again gives the same settings, worlds
//    and kept lines, and saving those gives the very same bytes:
//    load(save(load(x))) == load(x) and save(load(save(x))) == save(x).
//    The one case left out: a script folder holding "%%WORLDLIST%%" or
//    "%%KEPTLINES%%" in any case. The folder is filled before those two, so
//    it receives the world lines or the kept lines as well; that is the
//    template's rule for text an earlier fill put in, not a loss.
//
// 2. Worlds as the editor makes them and settings as the window holds them:
//    every world the editor accepts (wevel::worldEntryProblem) reads back
//    exactly, empty fields, flags and files included, and so do the
//    settings. Half the worlds are cleaned here (no blank, tab, CR or LF; no
//    name beginning with "-" or "("; no type beginning with a quote) and
//    have complete fields; the editor must accept those.

#include "FuzzCheck.h"

#include "AtomicFile.h"
#include "ScriptReader.h"
#include "ScriptWriter.h"
#include "WorldLineCheck.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#ifndef WEVEL_TEMPLATE_FILE
#error "WEVEL_TEMPLATE_FILE must name resources/template.wevelrc"
#endif

namespace {

std::string g_template;

constexpr wevel::WorldKey kKeys[] = {
    wevel::WorldKey::Type, wevel::WorldKey::World,    wevel::WorldKey::Character,
    wevel::WorldKey::Pass, wevel::WorldKey::Host,     wevel::WorldKey::Port,
    wevel::WorldKey::UseProxy, wevel::WorldKey::UseFile};

std::string save(const wevel::ScriptContents& c)
{
    return wevel::fillTemplate(g_template, c.settings, c.worlds, c.keptLines);
}

bool sameWorlds(const std::vector<wevel::WorldRecord>& a, const std::vector<wevel::WorldRecord>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        for (wevel::WorldKey key : kKeys)
            if (a[i].value(key) != b[i].value(key))
                return false;
        if (a[i].has(wevel::WorldKey::Type) != b[i].has(wevel::WorldKey::Type))
            return false;
    }
    return true;
}

void checkArbitraryScript(std::string_view x)
{
    const wevel::ScriptContents first = wevel::loadScript(x);
    const std::string& folder = first.settings.scriptFolder;
    if (fuzzref::containsIgnoringAsciiCase(folder, "%%WORLDLIST%%")
        || fuzzref::containsIgnoringAsciiCase(folder, "%%KEPTLINES%%"))
        return; // see the top of the file

    const std::string once = save(first);
    const wevel::ScriptContents second = wevel::loadScript(once, g_template);
    FUZZ_CHECK(second.settings == first.settings, "the settings do not read back after a save");
    FUZZ_CHECK(sameWorlds(second.worlds, first.worlds), "the worlds do not read back after a save");
    FUZZ_CHECK(second.keptLines == first.keptLines, "the kept lines do not read back after a save");
    FUZZ_CHECK(save(second) == once, "a second save differs from the first");
}

bool spoils(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// A non-empty field with every blank, tab, CR and LF turned into an underscore.
std::string cleanField(FuzzedDataProvider& in, std::size_t maxLength)
{
    std::string s = in.ConsumeRandomLengthString(maxLength);
    for (char& c : s)
        if (spoils(c))
            c = '_';
    if (s.empty())
        s = "x";
    return s;
}

void checkEditorWorlds(FuzzedDataProvider& in)
{
    wevel::ScriptSettings settings;
    settings.visual = in.ConsumeBool();
    settings.more = in.ConsumeBool();
    settings.redef = in.ConsumeBool();
    settings.isize = in.ConsumeBool() ? std::string(in.PickValueInArray(wevel::kISizeItems))
                                      : std::to_string(in.ConsumeIntegralInRange(1, 99999));
    static const char* const kStyles[] = {"glob", "simple", "regexp", "substr"};
    settings.matching = in.PickValueInArray(kStyles);
    settings.scriptFolder = in.ConsumeRandomLengthString(64);
    for (char& c : settings.scriptFolder)
        if (c == '\r' || c == '\n')
            c = '/';
    if (wevel::joinsNextLine(settings.scriptFolder))
        settings.scriptFolder += '/'; // refused before a Save
    if (fuzzref::containsIgnoringAsciiCase(settings.scriptFolder, "%%WORLDLIST%%")
        || fuzzref::containsIgnoringAsciiCase(settings.scriptFolder, "%%KEPTLINES%%"))
        return; // see the top of the file

    std::vector<wevel::WorldRecord> worlds;
    const int count = in.ConsumeIntegralInRange(0, 8);
    for (int n = 0; n < count && in.remaining_bytes() > 0; ++n) {
        const bool cleaned = in.ConsumeBool();
        std::array<std::string, 6> f;
        for (std::string& s : f)
            s = cleaned ? cleanField(in, 24) : in.ConsumeRandomLengthString(24);
        if (cleaned) {
            if (f[0][0] == '\'' || f[0][0] == '"')
                f[0][0] = '_';
            if (f[1][0] == '-' || f[1][0] == '(')
                f[1][0] = '_';
            if (f[1] == "default")
                f[1] = "Default";
        }
        static const char* const kFlags[] = {"", "-p", "-x", "-pe -s10.0.0.1"};
        const std::string flags = kFlags[in.ConsumeIntegralInRange(0, 3)];
        const std::string file = in.ConsumeBool() ? cleanField(in, 24) : std::string();

        wevel::WorldRecord world = wevel::makeEditorWorld(f[0], f[1], f[2], f[3], f[4], f[5]);
        if (!flags.empty())
            world.set(wevel::WorldKey::UseProxy, flags);
        if (!file.empty())
            world.set(wevel::WorldKey::UseFile, file);
        const bool accepted = !wevel::worldEntryProblem(world).has_value();
        if (cleaned)
            FUZZ_CHECK(accepted, "the editor refuses a complete world without blanks or line breaks");
        if (accepted)
            worlds.push_back(world);
    }

    const std::string script = wevel::fillTemplate(g_template, settings, worlds);
    const wevel::ScriptContents back = wevel::loadScript(script, g_template);
    FUZZ_CHECK(back.settings == settings, "the settings do not read back");
    FUZZ_CHECK(sameWorlds(back.worlds, worlds), "an accepted world does not read back");
    FUZZ_CHECK(back.keptLines.empty(), "a saved world or setting is read as a line of the user's");

    // The commands printed for the client on Save say the same as the file.
    const wevel::ScriptContents announced = wevel::loadScript(wevel::channelLines(settings));
    FUZZ_CHECK(announced.settings == settings, "the client commands do not read back");
    FUZZ_CHECK(announced.worlds.empty(), "the client commands hold a world");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (const wevel::FileResult e = wevel::readWholeFile(WEVEL_TEMPLATE_FILE, g_template)) {
        std::fprintf(stderr, "cannot read the template: %s\n", e->message.c_str());
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    checkArbitraryScript(std::string_view(reinterpret_cast<const char*>(data), size));
    FuzzedDataProvider in(data, size);
    checkEditorWorlds(in);
    return 0;
}
