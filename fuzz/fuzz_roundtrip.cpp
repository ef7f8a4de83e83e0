// Save, with and without changes, and the client reading back what was saved.
//
// 1. Arbitrary bytes as a script x, opened and saved with nothing changed:
//    the very same bytes, and nothing to check before writing.
//
// 2. One change made in the window to what x read: a setting changed to
//    another value the client takes (or the folder emptied), a world's host
//    and port changed (where the editor takes the world), a world deleted, a
//    world added under a name the list does not have, two worlds swapped, a
//    world renamed to a name the list does not have. What Save writes must
//    read back as exactly the settings and worlds the window holds, in the
//    list's order (an added world too, wherever the list shows it), and a
//    setting or a world's values changed in place leave every byte outside
//    the one line (or the one insertion) that carries it as it was.
//
// 3. A new script from the real template, for worlds as the editor makes
//    them and settings as the window holds them: every world the editor
//    accepts (wevel::worldEntryProblem) reads back exactly, empty fields,
//    flags and files included, and so do the settings, a folder holding
//    placeholder text included (the template is filled in one pass, so it is
//    written as typed); the client reads it to the end, and opening it and
//    saving with no change gives the same bytes. The Save's lines printed for
//    the client on Save set the same settings. Half the worlds are cleaned
//    (no blank, tab, CR or LF; no name beginning with "-" or "(" or naming
//    the default world; no type beginning with a quote) and have complete
//    fields; the editor must accept those.
//
// 4. The same worlds in the client's saved form, /test addworld("…", …), one
//    a line: they read back as they were (the flags as their letters, which
//    is all that form keeps), and the script takes one change as in 2.
//
// 5. A script that loads one file, read through files in memory: no change
//    writes no file; a few edits of the worlds the user may change, each
//    file written as the core gives it, read back as the window's list.

#include "FuzzCheck.h"

#include "AtomicFile.h"
#include "ScriptDocument.h"
#include "ScriptReader.h"
#include "ScriptWriter.h"
#include "WorldLineCheck.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#ifndef WEVEL_TEMPLATE_FILE
#error "WEVEL_TEMPLATE_FILE must name resources/template.wevelrc"
#endif

namespace {

using wevel::SettingKey;
using wevel::WorldKey;
using wevel::WorldRecord;

std::string g_template;

// A world no one line holds whole: an empty type flag, which only a command
// line gives, with a character or a file but no host, which only the saved
// form gives (a world redefined by a line naming it alone). Its values are
// kept, and the empty flag may read back as none.
bool heldByNoOneLine(const WorldRecord& w)
{
    return w.has(WorldKey::Type) && w.value(WorldKey::Type).empty() && w.value(WorldKey::Host).empty()
           && w.value(WorldKey::Port).empty()
           && (!w.value(WorldKey::Character).empty() || !w.value(WorldKey::Pass).empty()
               || !w.value(WorldKey::UseFile).empty())
           && !fuzzref::sameIgnoringAsciiCase(w.value(WorldKey::World), "default");
}

bool sameWorld(const WorldRecord& a, const WorldRecord& b)
{
    for (std::size_t k = 0; k < wevel::kWorldKeyCount; ++k)
        if (a.value(static_cast<WorldKey>(k)) != b.value(static_cast<WorldKey>(k)))
            return false;
    return a.has(WorldKey::Type) == b.has(WorldKey::Type) || heldByNoOneLine(a) || heldByNoOneLine(b);
}

bool sameWorlds(const std::vector<WorldRecord>& a, const std::vector<WorldRecord>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!sameWorld(a[i], b[i]))
            return false;
    return true;
}

// A NUL spoils a field too: it ends the command for the client, and no field
// of a face takes one (a key cannot type it; a command's batch refuses it).
bool spoils(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\0';
}

// A non-empty field with every blank, tab, CR, LF and NUL turned into an underscore.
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

std::string cleanPort(FuzzedDataProvider& in)
{
    return std::to_string(in.ConsumeIntegralInRange(1, 65535));
}

// A folder the window lets the user save: no line break (nor a NUL, which
// no key types), no backslash at the
// end that would join the "/lcd" line to the next. The client leaves out the
// blanks around the folder, so a folder beginning or ending with one cannot
// be written to read back: it is left out here.
std::string windowFolder(FuzzedDataProvider& in, std::size_t maxLength)
{
    std::string folder = in.ConsumeRandomLengthString(maxLength);
    for (char& c : folder)
        if (c == '\r' || c == '\n' || c == '\0')
            c = '/';
    if (!folder.empty() && (folder[0] == ' ' || folder[0] == '\t'))
        folder[0] = '~';
    if (!folder.empty() && (folder.back() == ' ' || folder.back() == '\t'))
        folder.back() = '/';
    // Placeholder text, which a Save writes as typed.
    static const char* const kPlaceholders[] = {"%%WORLDLIST%%", "%%scriptfolder%%", "%%Visual%%", "%%KEPTLINES%%"};
    if (!folder.empty() && in.ConsumeBool())
        folder.insert(in.ConsumeIntegralInRange<std::size_t>(0, folder.size()), in.PickValueInArray(kPlaceholders));
    if (wevel::joinsNextLine(folder))
        folder += '/'; // refused before a Save
    return folder;
}

bool sameNameIgnoringCase(const WorldRecord& a, std::string_view name)
{
    return fuzzref::sameIgnoringAsciiCase(a.value(WorldKey::World), name);
}

// A world other than the default one, picked by the input; none when there is none.
std::optional<std::size_t> pickOrdinaryWorld(FuzzedDataProvider& in, const std::vector<WorldRecord>& worlds)
{
    std::vector<std::size_t> candidates;
    for (std::size_t i = 0; i < worlds.size(); ++i)
        if (!wevel::isDefaultWorldName(worlds[i].value(WorldKey::World)))
            candidates.push_back(i);
    if (candidates.empty())
        return std::nullopt;
    return candidates[in.ConsumeIntegralInRange<std::size_t>(0, candidates.size() - 1)];
}

// A name the editor takes and no world has, in any letter case.
std::string freshWorldName(FuzzedDataProvider& in, const std::vector<WorldRecord>& worlds)
{
    std::string name = cleanField(in, 16);
    if (name[0] == '-' || name[0] == '(')
        name[0] = '_';
    if (wevel::isDefaultWorldName(name))
        name += "_";
    while (std::any_of(worlds.begin(), worlds.end(), [&](const WorldRecord& w) { return sameNameIgnoringCase(w, name); }))
        name += "_";
    return name;
}

// --- 1. No change ---

void checkUnchanged(const wevel::ScriptRead& read, std::string_view x)
{
    FUZZ_CHECK(wevel::editedScript(read.doc, read.doc.settings, read.worlds) == x,
               "a Save with nothing changed writes other bytes");
    const wevel::ValuesToWrite none = wevel::valuesToWrite(read.doc, read.doc.settings, read.worlds);
    FUZZ_CHECK(none.settings.empty() && none.worlds.empty(), "a Save with nothing changed has values to check");
}

// --- 2. One change ---

// Bytes [begin, end) of x are the only ones a change may replace.
struct Affected {
    std::size_t begin, end;
};

void checkOnlyAffected(std::string_view x, std::string_view out, Affected a)
{
    FUZZ_CHECK(out.size() >= a.begin + (x.size() - a.end), "a Save drops bytes it did not change");
    FUZZ_CHECK(out.substr(0, a.begin) == x.substr(0, a.begin), "a Save changes bytes before the changed line");
    FUZZ_CHECK(out.substr(out.size() - (x.size() - a.end)) == x.substr(a.end),
               "a Save changes bytes after the changed line");
}

void checkOneChange(FuzzedDataProvider& in, const wevel::ScriptRead& read, std::string_view x)
{
    const wevel::ScriptDocument& doc = read.doc;
    wevel::ScriptSettings settings = doc.settings;
    std::vector<WorldRecord> worlds = read.worlds;
    std::optional<Affected> affected;
    std::optional<SettingKey> changedSetting;
    std::optional<std::size_t> changedWorld;
    std::optional<std::string> addedName;

    switch (in.ConsumeIntegralInRange(0, 5)) {
    case 0: {
        const auto key = static_cast<SettingKey>(in.ConsumeIntegralInRange<int>(0, wevel::kSettingCount - 1));
        switch (key) {
        case SettingKey::Visual: settings.setOn(SettingKey::Visual, !settings.on(SettingKey::Visual)); break;
        case SettingKey::More: settings.setOn(SettingKey::More, !settings.on(SettingKey::More)); break;
        case SettingKey::Redef: settings.setOn(SettingKey::Redef, !settings.on(SettingKey::Redef)); break;
        case SettingKey::ISize: {
            static const char* const kSizes[] = {"1", "2", "3", "4", "5", "8", "12", "100"};
            std::size_t i = in.ConsumeIntegralInRange<std::size_t>(0, std::size(kSizes) - 1);
            if (settings[SettingKey::ISize] == kSizes[i])
                i = (i + 1) % std::size(kSizes);
            settings[SettingKey::ISize] = kSizes[i];
            break;
        }
        case SettingKey::Matching: {
            static const char* const kStyles[] = {"glob", "simple", "regexp", "substr"};
            std::size_t i = in.ConsumeIntegralInRange<std::size_t>(0, std::size(kStyles) - 1);
            if (settings[SettingKey::Matching] == kStyles[i])
                i = (i + 1) % std::size(kStyles);
            settings[SettingKey::Matching] = kStyles[i];
            break;
        }
        case SettingKey::Folder:
            if (!settings[SettingKey::Folder].empty() && in.ConsumeBool()) {
                settings[SettingKey::Folder].clear(); // every folder line goes
                break;
            }
            settings[SettingKey::Folder] = windowFolder(in, 24);
            if (settings[SettingKey::Folder].empty() || settings[SettingKey::Folder] == doc.settings[SettingKey::Folder])
                settings[SettingKey::Folder] += "x";
            break;
        }
        changedSetting = key;
        if (!settings[SettingKey::Folder].empty() || key != SettingKey::Folder) {
            const auto& place = doc.deciding[static_cast<std::size_t>(key)];
            affected = place ? Affected{place->line.begin, place->line.end}
                             : Affected{doc.firstCommand, doc.firstCommand};
        }
        break;
    }
    case 1: {
        // A world other than the default one gets a host and a port.
        const std::optional<std::size_t> picked = pickOrdinaryWorld(in, worlds);
        if (!picked)
            return;
        const std::size_t i = *picked;
        worlds[i].set(WorldKey::Host, cleanField(in, 16));
        worlds[i].set(WorldKey::Port, cleanPort(in));
        // A world whose lines give it a shape no line can hold (a character
        // without a host, once merged) stays until the editor takes it.
        if (wevel::worldEntryProblem(worlds[i]))
            return;
        if (!sameWorld(worlds[i], read.worlds[i]))
            changedWorld = i;
        const wevel::LineSpan line = doc.worldPlaces[worlds[i].source()].last;
        affected = Affected{line.begin, line.end};
        break;
    }
    case 2:
        if (worlds.empty())
            return;
        worlds.erase(worlds.begin()
                     + static_cast<std::ptrdiff_t>(in.ConsumeIntegralInRange<std::size_t>(0, worlds.size() - 1)));
        break;
    case 3: {
        const std::string name = freshWorldName(in, worlds);
        static const char* const kTypes[] = {"", "tiny", "lp", "tiny mush"};
        const bool login = in.ConsumeBool();
        WorldRecord world = wevel::makeEditorWorld(in.PickValueInArray(kTypes), name,
                                                   login ? cleanField(in, 8) : std::string(),
                                                   login ? cleanField(in, 8) : std::string(), cleanField(in, 16),
                                                   cleanPort(in));
        // Options too, a local address among them, which the client's saved
        // form has no room for: added next to a line of that form, the world
        // must still read back with it.
        static const char* const kFlags[] = {"", "-x", "-pe", "-x -s10.0.0.1"};
        if (const char* flags = in.PickValueInArray(kFlags); *flags)
            world.set(WorldKey::UseProxy, flags);
        FUZZ_CHECK(!wevel::worldEntryProblem(world), "the editor refuses a complete world without blanks");
        const std::size_t at = in.ConsumeIntegralInRange<std::size_t>(0, worlds.size());
        worlds.insert(worlds.begin() + static_cast<std::ptrdiff_t>(at), std::move(world));
        changedWorld = at;
        addedName = name;
        break;
    }
    case 4: {
        if (worlds.size() < 2)
            return;
        const std::size_t i = in.ConsumeIntegralInRange<std::size_t>(0, worlds.size() - 1);
        std::size_t j = in.ConsumeIntegralInRange<std::size_t>(0, worlds.size() - 2);
        j += j >= i;
        std::swap(worlds[i], worlds[j]);
        break;
    }
    case 5: {
        // A world other than the default one renamed, to a name no world has.
        const std::optional<std::size_t> picked = pickOrdinaryWorld(in, worlds);
        if (!picked)
            return;
        const std::size_t i = *picked;
        const std::string name = freshWorldName(in, worlds);
        worlds[i].set(WorldKey::World, name);
        if (wevel::worldEntryProblem(worlds[i]))
            return;
        changedWorld = i;
        break;
    }
    }

    const wevel::ValuesToWrite toWrite = wevel::valuesToWrite(doc, settings, worlds);
    FUZZ_CHECK(toWrite.settings == (changedSetting ? std::vector<SettingKey>{*changedSetting} : std::vector<SettingKey>{}),
               "the settings to check are not the one changed");
    FUZZ_CHECK(toWrite.worlds == (changedWorld ? std::vector<std::size_t>{*changedWorld} : std::vector<std::size_t>{}),
               "the worlds to check are not the one changed");

    const std::string out = wevel::editedScript(doc, settings, worlds);
    const wevel::ScriptRead back = wevel::readScriptText(out);
    FUZZ_CHECK(back.doc.settings == settings, "the settings saved do not read back");
    if (addedName) {
        std::vector<WorldRecord> others;
        std::size_t found = 0;
        for (const WorldRecord& w : back.worlds) {
            if (sameNameIgnoringCase(w, *addedName)) {
                ++found;
                FUZZ_CHECK(sameWorld(w, worlds[*changedWorld]), "an added world reads back otherwise");
            } else {
                others.push_back(w);
            }
        }
        FUZZ_CHECK(found == 1, "an added world does not read back once");
        FUZZ_CHECK(sameWorlds(others, read.worlds), "adding a world changes the others");
        FUZZ_CHECK(sameWorlds(back.worlds, worlds), "an added world is not where the list shows it");
    } else {
        FUZZ_CHECK(sameWorlds(back.worlds, worlds), "the worlds saved do not read back");
    }
    if (affected)
        checkOnlyAffected(x, out, *affected);
}

// --- 3. A new script ---

// Worlds as the editor makes them, those it accepts, one per name in any
// letter case. Half are cleaned (no blank, tab, CR or LF; no name beginning
// with "-" or "(" or naming the default world; no type beginning with a
// quote) and have complete fields; the editor must accept those.
std::vector<WorldRecord> editorWorlds(FuzzedDataProvider& in)
{
    std::vector<WorldRecord> worlds;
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
            if (wevel::isDefaultWorldName(f[1]))
                f[1] += '_';
        }
        static const char* const kFlags[] = {"", "-p", "-x", "-pe -s10.0.0.1"};
        const std::string flags = kFlags[in.ConsumeIntegralInRange(0, 3)];
        const std::string file = in.ConsumeBool() ? cleanField(in, 24) : std::string();

        WorldRecord world = wevel::makeEditorWorld(f[0], f[1], f[2], f[3], f[4], f[5]);
        if (!flags.empty())
            world.set(WorldKey::UseProxy, flags);
        if (!file.empty())
            world.set(WorldKey::UseFile, file);
        const bool accepted = !wevel::worldEntryProblem(world).has_value();
        if (cleaned)
            FUZZ_CHECK(accepted, "the editor refuses a complete world without blanks or line breaks");
        // The client keeps one world per name, in any case; the window warns
        // of a second one.
        const bool named = std::any_of(worlds.begin(), worlds.end(),
                                       [&](const WorldRecord& w) { return sameNameIgnoringCase(w, f[1]); });
        if (accepted && !named)
            worlds.push_back(std::move(world));
    }
    return worlds;
}

std::vector<WorldRecord> checkNewScript(FuzzedDataProvider& in)
{
    wevel::ScriptSettings settings;
    settings.setOn(SettingKey::Visual, in.ConsumeBool());
    settings.setOn(SettingKey::More, in.ConsumeBool());
    settings.setOn(SettingKey::Redef, in.ConsumeBool());
    settings[SettingKey::ISize] = in.ConsumeBool() ? std::string(in.PickValueInArray(wevel::kISizeItems))
                                      : std::to_string(in.ConsumeIntegralInRange(1, 99999));
    static const char* const kStyles[] = {"glob", "simple", "regexp", "substr"};
    settings[SettingKey::Matching] = in.PickValueInArray(kStyles);
    settings[SettingKey::Folder] = windowFolder(in, 64);

    const std::vector<WorldRecord> worlds = editorWorlds(in);

    const std::string script = wevel::fillTemplate(g_template, settings, worlds);
    const wevel::ScriptRead back = wevel::readScriptText(script);
    FUZZ_CHECK(back.doc.settings == settings, "the settings do not read back");
    FUZZ_CHECK(sameWorlds(back.worlds, worlds), "an accepted world does not read back");
    FUZZ_CHECK(!back.doc.stop && back.doc.readEnd == script.size(), "the client stops in a new script");
    if (settings[SettingKey::Folder].empty()) {
        // No "/lcd" alone either, which would print the folder at every start.
        std::size_t lineStart = 0;
        for (std::size_t i = 0; i <= script.size(); ++i) {
            if (i < script.size() && script[i] != '\n')
                continue;
            const std::string_view line = std::string_view(script).substr(lineStart, i - lineStart);
            FUZZ_CHECK(!fuzzref::sameIgnoringAsciiCase(line, "/lcd ") && !fuzzref::sameIgnoringAsciiCase(line, "/lcd"),
                       "a new script without a folder has an /lcd line");
            lineStart = i + 1;
        }
    } else {
        // As typed, placeholder text and all.
        FUZZ_CHECK(script.find("\n/lcd " + settings[SettingKey::Folder] + "\n") != std::string::npos,
                   "the folder is not written as typed");
    }
    FUZZ_CHECK(wevel::editedScript(back.doc, back.doc.settings, back.worlds) == script,
               "a new script saved with nothing changed writes other bytes");

    // The commands printed for the client on Save say the same as the file.
    const wevel::ScriptRead announced = wevel::readScriptText(wevel::channelLines(settings));
    FUZZ_CHECK(announced.doc.settings == settings, "the client commands do not read back");
    FUZZ_CHECK(announced.worlds.empty(), "the client commands hold a world");
    FUZZ_CHECK(!announced.doc.stop, "the client stops in its own commands");
    return worlds;
}

// --- 4. The client's saved form ---

// The flags as the saved form keeps them: their letters alone, once each;
// it has no room for a local address.
std::string savedFlags(std::string_view flags)
{
    std::string letters;
    std::size_t at = 0;
    while (at < flags.size()) {
        std::size_t end = flags.find(' ', at);
        if (end == std::string_view::npos)
            end = flags.size();
        const std::string_view word = flags.substr(at, end - at);
        for (std::size_t i = 1; i < word.size() && word[i] != 's'; ++i)
            if (letters.find(word[i]) == std::string::npos)
                letters.push_back(word[i]);
        at = end + 1;
    }
    return letters.empty() ? letters : "-" + letters;
}

// Worlds the editor accepts, written one a line as the client's /saveworld
// writes them, read back as they were; the script then takes a change as
// any other does, its worlds staying in that form.
void checkSavedForm(FuzzedDataProvider& in, const std::vector<WorldRecord>& worlds)
{
    std::string script;
    std::vector<WorldRecord> expected;
    for (const WorldRecord& w : worlds) {
        wevel::appendSavedWorldLine(script, w);
        expected.push_back(w);
        if (w.has(WorldKey::UseProxy))
            expected.back().set(WorldKey::UseProxy, savedFlags(w.value(WorldKey::UseProxy)));
        if (expected.back().value(WorldKey::UseProxy).empty())
            expected.back().remove(WorldKey::UseProxy);
    }
    const wevel::ScriptRead read = wevel::readScriptText(script);
    FUZZ_CHECK(sameWorlds(read.worlds, expected), "a world in the saved form reads back otherwise");
    FUZZ_CHECK(!read.doc.stop && read.doc.readEnd == script.size(), "the client stops in the saved form");
    checkUnchanged(read, script);
    checkOneChange(in, read, script);
}

// --- 5. A script and a file it loads ---

// Files in memory, by path; the home folder, where the client starts, is /home/p.
struct Disk {
    std::map<std::string, std::string> files;
    std::string readOnly; // a path the user may not change

    wevel::FileAccess access() const
    {
        wevel::FileAccess a;
        a.home = "/home/p";
        a.startFolder = "/home/p";
        a.read = [this](const std::string& path, std::string& text, wevel::FileStamp& stamp,
                        bool* missing) -> wevel::FileResult {
            const auto it = files.find(path);
            *missing = it == files.end();
            if (!*missing)
                text = it->second;
            stamp = wevel::FileStamp{};
            return std::nullopt;
        };
        a.writable = [this](const std::string& path) { return path != readOnly; };
        return a;
    }
};

const std::string kScriptPath = "/home/p/.wevelrc";

wevel::ScriptRead readFrom(const Disk& disk)
{
    const wevel::FileAccess a = disk.access();
    return wevel::readScriptText(disk.files.at(kScriptPath), &a);
}

// Whether the user may change world `i` of the list: one added in the
// window, or one whose every line stands in a file the user may change.
bool mayChange(const wevel::ScriptDocument& doc, const std::vector<WorldRecord>& worlds, std::size_t i)
{
    const std::uint32_t source = worlds[i].source();
    return source >= doc.worldPlaces.size() || wevel::worldWritable(doc, source);
}

std::optional<std::size_t> pickChangeable(FuzzedDataProvider& in, const wevel::ScriptDocument& doc,
                                          const std::vector<WorldRecord>& worlds, bool ordinary)
{
    std::vector<std::size_t> candidates;
    for (std::size_t i = 0; i < worlds.size(); ++i)
        if (mayChange(doc, worlds, i) && !(ordinary && wevel::isDefaultWorldName(worlds[i].value(WorldKey::World))))
            candidates.push_back(i);
    if (candidates.empty())
        return std::nullopt;
    return candidates[in.ConsumeIntegralInRange<std::size_t>(0, candidates.size() - 1)];
}

// The script (the first half of the input, up to a line start) loads a file
// (the rest of the input, or worlds in the saved form), before or after its
// own lines; the file is sometimes the user's, sometimes not. Saved with no
// change, no file is written and every file's bytes stay. After a few edits
// of the worlds the user may change (a world's host and port, one deleted,
// one added where the list shows it, two swapped), each file written as
// editedFile gives it, and only those changedFiles names, reads back as the
// list the window holds.
void checkLoadedFile(FuzzedDataProvider& in, std::string_view x)
{
    std::size_t cut = x.find('\n', x.size() / 2);
    cut = cut == std::string_view::npos ? x.size() : cut + 1;
    const std::string head(x.substr(0, cut));

    // Names with "~", a full path, a folder set just before, a CR after it,
    // and the client's own world file.
    struct Load {
        const char* line;
        const char* path;
    };
    static const Load kLoads[] = {
        {"/load ~/w.wvl\n", "/home/p/w.wvl"},
        {"/require -q /home/p/w.wvl\r\n", "/home/p/w.wvl"},
        {"/LOAD -q -- ~/d/w.wvl\n", "/home/p/d/w.wvl"},
        {"/lcd ~/d\n/load w.wvl \n", "/home/p/d/w.wvl"},
        {"/loadworld\n", "/home/p/tiny.world"},
        {"/loadworld ~/tiny.world\r\n", "/home/p/tiny.world"},
    };
    const Load load = in.PickValueInArray(kLoads);
    Disk disk;
    disk.files[kScriptPath] = in.ConsumeBool() ? load.line + head : head + load.line;
    if (in.ConsumeBool()) {
        disk.files[load.path] = std::string(x.substr(cut));
    } else {
        std::string saved;
        for (const WorldRecord& w : editorWorlds(in))
            wevel::appendSavedWorldLine(saved, w);
        disk.files[load.path] = saved;
    }
    if (in.ConsumeBool())
        disk.readOnly = load.path;

    const wevel::ScriptRead read = readFrom(disk);
    const wevel::ScriptDocument& doc = read.doc;
    const std::uint32_t files = wevel::fileCount(doc);
    FUZZ_CHECK(wevel::changedFiles(doc, doc.settings, read.worlds).empty(),
               "a Save with nothing changed writes a file");
    for (std::uint32_t f = 0; f < files; ++f)
        FUZZ_CHECK(wevel::editedFile(doc, f, doc.settings, read.worlds) == wevel::fileText(doc, f),
                   "a Save with nothing changed writes other bytes into a file");

    std::vector<WorldRecord> worlds = read.worlds;
    const int edits = in.ConsumeIntegralInRange(1, 4);
    for (int e = 0; e < edits; ++e) {
        switch (in.ConsumeIntegralInRange(0, 3)) {
        case 0: {
            const std::optional<std::size_t> i = pickChangeable(in, doc, worlds, true);
            if (!i)
                break;
            WorldRecord edited = worlds[*i];
            edited.set(WorldKey::Host, cleanField(in, 16));
            edited.set(WorldKey::Port, cleanPort(in));
            if (!wevel::worldEntryProblem(edited))
                worlds[*i] = std::move(edited);
            break;
        }
        case 1:
            if (const std::optional<std::size_t> i = pickChangeable(in, doc, worlds, false))
                worlds.erase(worlds.begin() + static_cast<std::ptrdiff_t>(*i));
            break;
        case 2: {
            static const char* const kFlags[] = {"", "-p", "-x", "-pe -s10.0.0.1"};
            WorldRecord world = wevel::makeEditorWorld("", freshWorldName(in, worlds), "", "", cleanField(in, 16),
                                                       cleanPort(in));
            if (const char* flags = in.PickValueInArray(kFlags); *flags)
                world.set(WorldKey::UseProxy, flags);
            // Where the window puts a world added after the row in focus
            // (none: at the top).
            const std::size_t focus = in.ConsumeIntegralInRange<std::size_t>(0, worlds.size());
            const std::size_t at = focus == 0 ? 0 : wevel::newWorldRow(doc, worlds, focus - 1);
            worlds.insert(worlds.begin() + static_cast<std::ptrdiff_t>(at), std::move(world));
            break;
        }
        case 3: {
            // The window moves a world past worlds the user may change alone.
            const std::optional<std::size_t> i = pickChangeable(in, doc, worlds, false);
            const std::optional<std::size_t> j = pickChangeable(in, doc, worlds, false);
            bool past = i && j;
            for (std::size_t k = past ? std::min(*i, *j) : 1; past && k <= std::max(*i, *j); ++k)
                past = mayChange(doc, worlds, k);
            if (past)
                std::swap(worlds[*i], worlds[*j]);
            break;
        }
        }
    }

    const std::vector<std::uint32_t> changed = wevel::changedFiles(doc, doc.settings, worlds);
    Disk saved = disk;
    for (std::uint32_t f = 0; f < files; ++f) {
        const std::string out = wevel::editedFile(doc, f, doc.settings, worlds);
        const bool listed = std::find(changed.begin(), changed.end(), f) != changed.end();
        FUZZ_CHECK(listed == (out != wevel::fileText(doc, f)), "the files a Save writes are not those that change");
        FUZZ_CHECK(!listed || wevel::fileWritable(doc, f), "a Save writes a file the user may not change");
        if (listed)
            saved.files[f == 0 ? kScriptPath : doc.loaded[f - 1].path] = out;
    }
    const wevel::ScriptRead back = readFrom(saved);
    FUZZ_CHECK(back.doc.settings == doc.settings, "editing worlds changes the settings");
    FUZZ_CHECK(sameWorlds(back.worlds, worlds), "the worlds saved into the script and its file do not read back");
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
    const std::string_view x(reinterpret_cast<const char*>(data), size);
    const wevel::ScriptRead read = wevel::readScriptText(std::string(x));
    checkUnchanged(read, x);
    // The change is chosen by the input's last bytes; the new script's
    // values come from its first.
    FuzzedDataProvider in(data, size);
    checkOneChange(in, read, x);
    checkSavedForm(in, checkNewScript(in));
    checkLoadedFile(in, x);
    return 0;
}
