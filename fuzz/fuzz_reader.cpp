// Arbitrary bytes as a startup script. The reader must never crash, and what
// it reports must match a second reading written out here plainly, byte by
// byte, from how the client reads a script:
// - lines are cut at LF alone; a CR stays part of the line's text;
// - a line whose very first byte is ";" or "#" is a comment, a line of
//   blanks, tabs and CRs alone is blank: both are skipped;
// - a line ending in "\" (but not "%\") is joined to the next, whose leading
//   blanks go first; comment lines in between are skipped and the joining
//   goes on past them; a "\" before a CR joins nothing;
// - leading blanks and tabs are stripped; the client reads nothing from the
//   first command that does not begin with "/", nor from a command still
//   joined when the file ends;
// - the six settings in every form the client takes, the last accepted line
//   deciding; world lines read by their flags and then by their number of
//   words; one world per name (without case), at the place of its first
//   definition, with the values and name of the last.
// Besides what is read, the places the document records (the lines that
// decide a setting and the values in them, the lines of each world, where
// the client stops) must be the bytes they claim.

#include "FuzzCheck.h"

#include "ScriptDocument.h"
#include "ScriptReader.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using wevel::SettingKey;

bool blank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view skipBlanks(std::string_view s)
{
    while (!s.empty() && blank(s.front()))
        s.remove_prefix(1);
    return s;
}

std::string_view trimTrailingBlanks(std::string_view s)
{
    while (!s.empty() && blank(s.back()))
        s.remove_suffix(1);
    return s;
}

bool joinsNext(std::string_view s)
{
    return !s.empty() && s.back() == '\\' && !(s.size() >= 2 && s[s.size() - 2] == '%');
}

bool isComment(std::string_view s)
{
    return !s.empty() && (s[0] == ';' || s[0] == '#');
}

bool isBlankLine(std::string_view s)
{
    for (char c : s)
        if (c != ' ' && c != '\t' && c != '\r')
            return false;
    return true;
}

// What one command does, as the client reads it.
struct Reading {
    enum class Kind { Other, Setting, World } kind = Kind::Other;
    SettingKey key = SettingKey::Visual;
    std::string value;       // as a Save writes it
    std::string_view written; // the value as it stands in the command
    // A world: its eight values in WorldKey order, and whether it has a type.
    std::array<std::string, wevel::kWorldKeyCount> fields;
    bool typed = false;
};

std::optional<bool> switchValue(std::string_view v)
{
    if (fuzzref::sameIgnoringAsciiCase(v, "on") || v == "1")
        return true;
    if (fuzzref::sameIgnoringAsciiCase(v, "off") || v == "0")
        return false;
    return std::nullopt;
}

// A whole number from 1, as written; more than nine digits is refused (no
// screen has that many lines).
std::optional<std::string> isizeValue(std::string_view v)
{
    if (v.empty() || v.size() > 9 || v.find_first_not_of("0123456789") != std::string_view::npos
        || v.find_first_not_of('0') == std::string_view::npos)
        return std::nullopt;
    return std::string(v);
}

std::optional<std::string> matchingValue(std::string_view v)
{
    const char* const names[] = {"simple", "glob", "regexp", "substr"};
    for (int i = 0; i < 4; ++i)
        if (fuzzref::sameIgnoringAsciiCase(v, names[i]) || v == std::string(1, static_cast<char>('0' + i)))
            return std::string(names[i]);
    return std::nullopt;
}

Reading setting(SettingKey key, std::string_view written)
{
    std::optional<std::string> value;
    switch (key) {
    case SettingKey::Visual:
    case SettingKey::More:
    case SettingKey::Redef:
        if (const auto on = switchValue(written))
            value = *on ? "on" : "off";
        break;
    case SettingKey::ISize: value = isizeValue(written); break;
    case SettingKey::Matching: value = matchingValue(written); break;
    case SettingKey::Folder: value = std::string(written); break;
    }
    Reading r;
    if (!value)
        return r;
    r.kind = Reading::Kind::Setting;
    r.key = key;
    r.value = *value;
    r.written = written;
    return r;
}

// Words of `text` from `at`, cut at runs of blanks; `at` moves past each.
std::string_view nextWord(std::string_view text, std::size_t& at)
{
    while (at < text.size() && blank(text[at]))
        ++at;
    const std::size_t from = at;
    while (at < text.size() && !blank(text[at]))
        ++at;
    return text.substr(from, at - from);
}

// A world line from `at` (past its command word): flags, then the name and
// the words after it.
Reading world(std::string_view text, std::size_t at, std::optional<std::string> type)
{
    std::string flags;
    std::string_view name;
    bool flagsEnded = false;
    for (;;) {
        const std::size_t wordAt = [&] {
            std::size_t i = at;
            while (i < text.size() && blank(text[i]))
                ++i;
            return i;
        }();
        const std::string_view word = nextWord(text, at);
        if (word.empty())
            return {}; // no name
        if (flagsEnded || word[0] != '-') {
            if (word[0] == '(')
                return {};
            name = word;
            break;
        }
        if (word == "--") {
            flagsEnded = true;
            continue;
        }
        std::size_t i = 1;
        while (i < word.size() && (word[i] == 'p' || word[i] == 'x' || word[i] == 'e'))
            ++i;
        if (i == word.size()) {
            if (word.size() < 2)
                return {}; // "-" alone
            flags += flags.empty() ? "" : " ";
            flags += word;
            continue;
        }
        if (word[i] == 's') {
            // A local address after the letters: the word is kept whole.
            flags += flags.empty() ? "" : " ";
            flags += word;
            continue;
        }
        if (word[i] != 'T')
            return {};
        if (i > 1) {
            flags += flags.empty() ? "" : " ";
            flags += word.substr(0, i);
        }
        const std::size_t typeAt = wordAt + i + 1;
        if (typeAt < text.size() && (text[typeAt] == '\'' || text[typeAt] == '"') && typeAt < at) {
            // Quoted: to the closing quote, blanks and all; reading goes on
            // right after it.
            const std::size_t close = text.find(text[typeAt], typeAt + 1);
            if (close == std::string_view::npos)
                return {};
            type = std::string(text.substr(typeAt + 1, close - typeAt - 1));
            at = close + 1;
        } else {
            type = std::string(word.substr(i + 1));
        }
    }
    std::vector<std::string_view> w;
    for (std::string_view word = nextWord(text, at); !word.empty() && w.size() < 5; word = nextWord(text, at))
        w.push_back(word);
    const std::size_t n = w.size();
    w.resize(5);

    Reading r;
    r.kind = Reading::Kind::World;
    r.typed = type.has_value();
    auto& f = r.fields; // Type, World, Character, Pass, Host, Port, UseProxy, UseFile
    f[0] = type.value_or("");
    f[1] = name;
    f[6] = flags;
    if (fuzzref::sameIgnoringAsciiCase(name, "default")) {
        if (n == 1)
            return {};
        f[2] = w[0], f[3] = w[1], f[7] = w[2];
    } else if (n == 1) {
        return {}; // a host without a port
    } else if (n <= 3) {
        f[4] = w[0], f[5] = w[1], f[7] = w[2];
    } else {
        f[2] = w[0], f[3] = w[1], f[4] = w[2], f[5] = w[3], f[7] = w[4];
    }
    return r;
}

// One command, its leading blanks already gone.
Reading command(std::string_view text)
{
    std::size_t at = 0;
    const std::string_view word = nextWord(text, at);
    if (word.empty() || word[0] != '/')
        return {};
    const auto is = [&](const char* w) { return fuzzref::sameIgnoringAsciiCase(word, w); };
    if (is("/addworld"))
        return world(text, at, std::nullopt);
    const char* const library[][2] = {
        {"/addtiny", "tiny"}, {"/addlp", "lp"}, {"/adddiku", "diku"}, {"/addlpp", "lpp"}, {"/addtelnet", "telnet"}};
    for (const auto& [cmd, type] : library)
        if (is(cmd))
            return world(text, at, std::string(type));
    const std::string_view rest = text.substr(at);
    if (is("/lcd") || is("/cd")) {
        const std::string_view path = skipBlanks(rest);
        if (!path.empty())
            return setting(SettingKey::Folder, path);
        if (!is("/cd"))
            return {};
        // A folder given later goes at the end of the line.
        Reading home = setting(SettingKey::Folder, "~");
        home.written = text.substr(text.size());
        return home;
    }
    const std::pair<const char*, SettingKey> commands[] = {
        {"/visual", SettingKey::Visual}, {"/more", SettingKey::More},
        {"/redef", SettingKey::Redef},   {"/isize", SettingKey::ISize}};
    for (const auto& [cmd, key] : commands) {
        if (is(cmd)) {
            std::string_view v = skipBlanks(rest);
            if (!v.empty() && v.back() == '\r')
                v.remove_suffix(1);
            return setting(key, trimTrailingBlanks(v));
        }
    }
    if (is("/set")) {
        const std::string_view def = skipBlanks(rest);
        std::size_t end = 0;
        while (end < def.size() && def[end] != '=' && !blank(def[end]))
            ++end;
        if (end == def.size())
            return {};
        const std::string_view name = def.substr(0, end);
        const std::string_view value = def[end] == '=' ? def.substr(end + 1) : skipBlanks(def.substr(end));
        const std::pair<const char*, SettingKey> variables[] = {
            {"visual", SettingKey::Visual}, {"more", SettingKey::More},         {"redef", SettingKey::Redef},
            {"isize", SettingKey::ISize},   {"matching", SettingKey::Matching}};
        for (const auto& [variable, key] : variables)
            if (name == variable)
                return setting(key, value);
    }
    return {};
}

// readCommand on one command, against the reading here.
void checkCommand(std::string_view text, const Reading& expected)
{
    const wevel::CommandReading r = wevel::readCommand(text);
    FUZZ_CHECK(static_cast<int>(r.kind) == static_cast<int>(expected.kind), "readCommand reads another kind");
    if (expected.kind == Reading::Kind::Setting) {
        FUZZ_CHECK(r.setting == expected.key, "readCommand reads another setting");
        FUZZ_CHECK(r.value == expected.value, "readCommand reads another value");
        FUZZ_CHECK(r.written.data() == expected.written.data() && r.written.size() == expected.written.size(),
                   "readCommand takes the value from other bytes");
    } else if (expected.kind == Reading::Kind::World) {
        const wevel::WorldRecord w = wevel::worldOf(r);
        for (std::size_t k = 0; k < wevel::kWorldKeyCount; ++k)
            FUZZ_CHECK(w.value(static_cast<wevel::WorldKey>(k)) == expected.fields[k],
                       "readCommand reads another world");
        FUZZ_CHECK(w.has(wevel::WorldKey::Type) == expected.typed, "readCommand reads a type where none is");
    }

    // With blanks before the command, as a user may indent it, it reads the same.
    const std::string indented = " \t" + std::string(text);
    const wevel::CommandReading again = wevel::readCommand(indented);
    FUZZ_CHECK(again.kind == r.kind, "an indented command reads as another kind");
    if (expected.kind == Reading::Kind::Setting)
        FUZZ_CHECK(again.setting == r.setting && again.value == r.value, "an indented setting reads otherwise");
    else if (expected.kind == Reading::Kind::World)
        FUZZ_CHECK(wevel::worldOf(again) == wevel::worldOf(r), "an indented world line reads otherwise");
}

struct Span {
    std::size_t begin = 0, end = 0;
    bool operator==(const Span&) const = default;
};

bool same(const wevel::LineSpan& a, const Span& b)
{
    return a.begin == b.begin && a.end == b.end;
}

void checkScript(std::string_view text)
{
    // Lines, cut at LF alone: where each starts, where its content ends,
    // where the next starts.
    struct Line {
        std::size_t start, contentEnd, end;
    };
    std::vector<Line> lines;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t start = i;
        while (i < text.size() && text[i] != '\n')
            ++i;
        const std::size_t contentEnd = i;
        if (i < text.size())
            ++i;
        lines.push_back({start, contentEnd, i});
    }
    const auto content = [&](std::size_t k) {
        return text.substr(lines[k].start, lines[k].contentEnd - lines[k].start);
    };

    struct Deciding {
        Span line;
        std::optional<Span> value; // unknown in a joined command
    };
    struct Place {
        Span first, last;
    };
    struct World {
        Reading reading;
    };
    wevel::ScriptSettings settings;
    std::array<std::optional<Deciding>, wevel::kSettingCount> deciding;
    std::vector<Span> folderLines;
    std::vector<World> worlds;
    std::vector<Place> places;
    std::vector<std::pair<std::uint32_t, Span>> others;
    std::map<std::string, std::size_t> byName; // lower-case name to world index
    std::size_t firstCommand = std::string::npos;
    std::size_t worldsEnd = std::string::npos;
    std::size_t readEnd = text.size();
    std::optional<std::pair<std::size_t, std::string>> stop;
    bool stopped = false;

    for (std::size_t k = 0; k < lines.size();) {
        const std::string_view first = content(k);
        if (isComment(first) || isBlankLine(first)) {
            ++k;
            continue;
        }
        const std::string_view stripped = skipBlanks(first);
        std::string joined(stripped);
        std::size_t j = k;
        bool open = false;
        if (joinsNext(stripped)) {
            joined.pop_back();
            for (;;) {
                if (j + 1 == lines.size()) {
                    open = true;
                    break;
                }
                const std::string_view next = content(++j);
                if (isComment(next))
                    continue;
                const std::string_view part = skipBlanks(next);
                if (joinsNext(part)) {
                    joined.append(part.substr(0, part.size() - 1));
                    continue;
                }
                joined.append(part);
                break;
            }
        }
        const Span span{lines[k].start, lines[j].end};
        const bool isJoined = j > k;
        const std::size_t strippedAt = lines[k].start + (first.size() - stripped.size());
        k = j + 1;

        // The commands themselves, wherever they stand, through readCommand.
        // A command read from a single line is read in
        // place, so the values it finds can be told apart by their bytes.
        const std::string_view own = isJoined ? std::string_view(joined) : text.substr(strippedAt, stripped.size());
        const Reading reading = command(own);
        checkCommand(own, reading);

        if (firstCommand == std::string::npos)
            firstCommand = span.begin;
        if (stopped)
            continue;
        if (open || joined.empty() || joined[0] != '/') {
            stopped = true;
            readEnd = span.begin;
            if (!open) {
                std::size_t number = 1;
                for (std::size_t i = 0; i < span.begin; ++i)
                    number += text[i] == '\n';
                stop.emplace(number, std::string(first));
            }
            continue;
        }
        if (reading.kind == Reading::Kind::Setting) {
            settings[reading.key] = reading.value;
            Deciding d{span, std::nullopt};
            if (!isJoined) {
                const std::size_t at = strippedAt + static_cast<std::size_t>(reading.written.data() - own.data());
                d.value = Span{at, at + reading.written.size()};
            }
            deciding[static_cast<std::size_t>(reading.key)] = d;
            if (reading.key == SettingKey::Folder)
                folderLines.push_back(span);
        } else if (reading.kind == Reading::Kind::World) {
            std::string key;
            for (char c : reading.fields[1])
                key.push_back(fuzzref::foldAscii(c));
            const auto [it, isNew] = byName.emplace(key, places.size());
            if (isNew) {
                places.push_back({span, span});
                worlds.push_back({reading});
            } else {
                Place& p = places[it->second];
                worlds[it->second] = {reading};
                if (!(p.last == p.first))
                    others.emplace_back(static_cast<std::uint32_t>(it->second), p.last);
                p.last = span;
            }
            worldsEnd = span.end;
        }
    }
    if (firstCommand == std::string::npos)
        firstCommand = readEnd;

    const wevel::ScriptRead read = wevel::readScriptText(std::string(text));
    const wevel::ScriptDocument& doc = read.doc;
    FUZZ_CHECK(doc.text == text, "the document holds other bytes than the script");
    FUZZ_CHECK(doc.settings == settings, "the settings differ from the client's");

    for (std::size_t key = 0; key < wevel::kSettingCount; ++key) {
        const auto& got = doc.deciding[key];
        const auto& want = deciding[key];
        FUZZ_CHECK(got.has_value() == want.has_value(), "a setting is decided by a line, or not, unlike the client");
        if (!want)
            continue;
        FUZZ_CHECK(same(got->line, want->line), "the deciding line of a setting is another");
        if (want->value) {
            FUZZ_CHECK(got->value.has_value(), "a value read in place has no place");
            FUZZ_CHECK(same(*got->value, *want->value), "a setting's value is claimed at other bytes");
        } else {
            FUZZ_CHECK(!got->value.has_value(), "a value in a joined command is claimed in place");
        }
    }
    FUZZ_CHECK(doc.folderLines.size() == folderLines.size(), "another number of folder lines");
    for (std::size_t i = 0; i < folderLines.size(); ++i)
        FUZZ_CHECK(same(doc.folderLines[i], folderLines[i]), "a folder line is claimed at other bytes");

    FUZZ_CHECK(read.worlds.size() == worlds.size(), "another number of worlds");
    FUZZ_CHECK(doc.worldPlaces.size() == worlds.size(), "another number of world places");
    for (std::size_t i = 0; i < worlds.size(); ++i) {
        const wevel::WorldRecord& w = read.worlds[i];
        const Reading& want = worlds[i].reading;
        for (std::size_t k = 0; k < wevel::kWorldKeyCount; ++k)
            FUZZ_CHECK(w.value(static_cast<wevel::WorldKey>(k)) == want.fields[k], "a world is read otherwise");
        FUZZ_CHECK(w.has(wevel::WorldKey::Type) == want.typed, "a world's type is present otherwise");
        FUZZ_CHECK(w.source() == i, "a world's source is not its place in the list");
        FUZZ_CHECK(same(doc.worldPlaces[i].first, places[i].first), "a world's first line is another");
        FUZZ_CHECK(same(doc.worldPlaces[i].last, places[i].last), "a world's deciding line is another");
        // The deciding line, read alone, gives the world.
        const std::optional<wevel::WorldRecord> at = wevel::worldAt(doc, doc.worldPlaces[i].last);
        FUZZ_CHECK(at && *at == w, "a world's deciding line does not give the world");
    }
    FUZZ_CHECK(doc.otherDefinitions.size() == others.size(), "another number of other definitions");
    for (std::size_t i = 0; i < others.size(); ++i) {
        FUZZ_CHECK(doc.otherDefinitions[i].first == others[i].first, "another definition belongs to another world");
        FUZZ_CHECK(same(doc.otherDefinitions[i].second, others[i].second), "another definition at other bytes");
    }
    FUZZ_CHECK(doc.worldsEnd == worldsEnd, "the world lines end elsewhere");
    FUZZ_CHECK(doc.firstCommand == firstCommand, "the first command is placed elsewhere");
    FUZZ_CHECK(doc.readEnd == readEnd, "the client stops reading elsewhere");
    FUZZ_CHECK(doc.stop.has_value() == stop.has_value(), "a stop is reported otherwise");
    if (stop) {
        FUZZ_CHECK(doc.stop->lineNumber == stop->first, "the stop is reported at another line number");
        FUZZ_CHECK(doc.stop->text == stop->second, "the stop is reported with another text");
    }
}

// Scripts of four million lines in the shapes that make a line search go
// back over the same bytes: CRs with no LF until the very end (one line of
// four megabytes, which the client reads as one world line), and LFs with
// the CR only at the very end. Reading one takes about a second under the
// sanitizers when every byte is looked at a bounded number of times, and
// hours when each line searches on to the end of the text, so the -timeout
// of the runs (10 s) stops a reader that went quadratic. They are read once,
// inside the first input, where that timeout applies.
void checkLongScripts()
{
    constexpr std::size_t kLines = 1u << 22;
    constexpr std::size_t kEvery = 1u << 18;
    for (const char* shape : {"\r\n", "\n\r"}) {
        std::string text;
        text.reserve(kLines + 1024);
        std::size_t n = 0;
        for (std::size_t i = 0; i < kLines; ++i) {
            if (i % kEvery == 0)
                text += "/addworld -T'x' w" + std::to_string(n++) + " c p h 1";
            text += shape[0];
        }
        text += "/addworld -T'x' w" + std::to_string(n++) + " c p h 1";
        text += shape[1];
        // Only the reader itself here: the plain reading above would spend
        // the time limit on its own lists.
        const wevel::ScriptRead read = wevel::readScriptText(std::move(text));
        if (shape[0] == '\n') {
            FUZZ_CHECK(read.worlds.size() == n, "a long script loses worlds");
            FUZZ_CHECK(read.worlds.back().value(wevel::WorldKey::Port) == "1\r", "a long script's last line is cut");
        } else {
            FUZZ_CHECK(read.worlds.size() == 1, "a line of CRs is cut into lines");
            FUZZ_CHECK(read.worlds[0].value(wevel::WorldKey::World) == "w0", "a line of CRs loses its world");
        }
        FUZZ_CHECK(!read.doc.stop, "a long script stops early");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool longScriptsRead = (checkLongScripts(), true);
    (void)longScriptsRead;
    checkScript(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
