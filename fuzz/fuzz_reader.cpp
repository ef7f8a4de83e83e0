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
// - where the client cuts words, reads a number or a folder, a CR is a blank
//   like a space or a tab; a value taken whole (an on/off or a matching
//   style given by /set) keeps it and is refused for it;
// - the settings in every form the client takes, the last accepted line
//   deciding: on/off in any case or 0/1 in digits alone (leading zeros
//   allowed), isize read as a number (blanks, a sign, digits with a decimal
//   part and an exponent, the rest ignored; its whole part from 1), matching
//   by name in any case or by its number 0 to 3 in digits alone, the folder
//   the rest of the line without the blanks and CRs around it;
// - world lines read by their flags and then by their number of words, and
//   the client's saved form /test addworld("NAME", "TYPE", "HOST", "PORT",
//   "CHARACTER", "PASSWORD", "FILE", "FLAGS"); one world per name (without
//   case), at the place of its first definition, each later line changing
//   it field by field: name, host and port the later line's, type,
//   character, password and file where the later line gives them, the flags
//   of both;
// - loads (/load, /require, /loadworld), commands that may bring worlds from
//   where only the running client knows, and macro definitions told apart,
//   though without files to follow they change nothing.
// Besides what is read, the places the document records (the lines that
// decide a setting and the values in them, the lines of each world, where
// the client stops) must be the bytes they claim.

#include "FuzzCheck.h"

#include "ScriptDocument.h"
#include "ScriptReader.h"

#include <algorithm>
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

// A blank where the client cuts words, reads a number or a folder.
bool wordBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

std::string_view skipBlanks(std::string_view s)
{
    while (!s.empty() && blank(s.front()))
        s.remove_prefix(1);
    return s;
}

std::string_view trimWordBlanks(std::string_view s)
{
    while (!s.empty() && wordBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && wordBlank(s.back()))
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
    enum class Kind { Other, Setting, World, Load, Unfollowable, Definition } kind = Kind::Other;
    SettingKey key = SettingKey::Visual;
    std::string value;       // as a Save writes it
    std::string_view written; // the value as it stands in the command
    // A world: its eight values in WorldKey order, and whether it has a type.
    std::array<std::string, wevel::kWorldKeyCount> fields;
    bool typed = false;
    bool saved = false; // in the client's saved form
    // A load: which command, and the file as named.
    wevel::CommandReading::LoadKind load = wevel::CommandReading::LoadKind::Load;
    std::string_view loadFile;
    // A definition: the macro, and whether its body may bring worlds.
    std::string_view macro;
    bool macroBringsWorlds = false;
};

// Digits alone, as the number they make with the leading zeros gone ("" for
// zero); nothing for any other text.
std::optional<std::string_view> digitsAlone(std::string_view v)
{
    if (v.empty())
        return std::nullopt;
    for (char c : v)
        if (c < '0' || c > '9')
            return std::nullopt;
    while (!v.empty() && v.front() == '0')
        v.remove_prefix(1);
    return v;
}

std::optional<bool> switchValue(std::string_view v)
{
    if (fuzzref::sameIgnoringAsciiCase(v, "on"))
        return true;
    if (fuzzref::sameIgnoringAsciiCase(v, "off"))
        return false;
    if (const auto n = digitsAlone(v)) {
        if (n->empty())
            return false;
        if (*n == "1")
            return true;
    }
    return std::nullopt;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A number as the client reads one: blanks, a sign, digits with a decimal
// part and an exponent, the rest ignored. Its whole part, without leading
// zeros, from 1 and of at most nine digits (no screen has more lines).
std::optional<std::string> isizeValue(std::string_view v)
{
    std::size_t i = 0;
    while (i < v.size() && wordBlank(v[i]))
        ++i;
    bool negative = false;
    if (i < v.size() && (v[i] == '+' || v[i] == '-'))
        negative = v[i++] == '-';
    // The digits, and how many of them stand before the point.
    std::string digits;
    while (i < v.size() && isDigit(v[i]))
        digits.push_back(v[i++]);
    long long point = static_cast<long long>(digits.size());
    if (i < v.size() && v[i] == '.') {
        ++i;
        while (i < v.size() && isDigit(v[i]))
            digits.push_back(v[i++]);
    }
    if (digits.empty())
        return std::nullopt;
    if (i < v.size() && (v[i] == 'e' || v[i] == 'E')) {
        std::size_t e = i + 1;
        bool down = false;
        if (e < v.size() && (v[e] == '+' || v[e] == '-'))
            down = v[e++] == '-';
        if (e < v.size() && isDigit(v[e])) {
            // The exponent in full, held at a bound far past any script's
            // length so that it cannot overflow.
            long long exponent = 0;
            for (; e < v.size() && isDigit(v[e]); ++e)
                exponent = std::min<long long>(exponent * 10 + (v[e] - '0'), 1'000'000'000);
            point += down ? -exponent : exponent;
        }
    }
    // Leading zeros move the point, not the value.
    std::size_t zeros = 0;
    while (zeros < digits.size() && digits[zeros] == '0')
        ++zeros;
    digits.erase(0, zeros);
    point -= static_cast<long long>(zeros);
    if (negative || digits.empty() || point < 1 || point > 9)
        return std::nullopt;
    std::string whole = digits.substr(0, static_cast<std::size_t>(point));
    whole.resize(static_cast<std::size_t>(point), '0');
    return whole;
}

std::optional<std::string> matchingValue(std::string_view v)
{
    const char* const names[] = {"simple", "glob", "regexp", "substr"};
    for (int i = 0; i < 4; ++i)
        if (fuzzref::sameIgnoringAsciiCase(v, names[i]))
            return std::string(names[i]);
    if (const auto n = digitsAlone(v); n && n->size() <= 1) {
        const int i = n->empty() ? 0 : (*n)[0] - '0';
        if (i < 4)
            return std::string(names[i]);
    }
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
    case SettingKey::ISize:
        value = isizeValue(written);
        // A changed number replaces what was read, not the blanks around it.
        while (!written.empty() && wordBlank(written.back()))
            written.remove_suffix(1);
        while (!written.empty() && wordBlank(written.front()))
            written.remove_prefix(1);
        break;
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
    while (at < text.size() && wordBlank(text[at]))
        ++at;
    const std::size_t from = at;
    while (at < text.size() && !wordBlank(text[at]))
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
            while (i < text.size() && wordBlank(text[i]))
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

// The client's saved form after "/test": addworld, "(", one to eight quoted
// arguments ("\" takes the byte after it as it is) separated by commas, ")",
// blanks and CRs allowed between them and around, nothing else on the line.
Reading savedWorld(std::string_view rest)
{
    std::size_t at = 0;
    const auto skip = [&] {
        while (at < rest.size() && wordBlank(rest[at]))
            ++at;
    };
    skip();
    if (rest.substr(at, 8) != "addworld")
        return {};
    at += 8;
    skip();
    if (at == rest.size() || rest[at] != '(')
        return {};
    ++at;
    std::vector<std::string> args;
    for (;;) {
        skip();
        if (at == rest.size() || rest[at] != '"')
            return {};
        std::string arg;
        bool closed = false;
        for (++at; at < rest.size() && !closed; ++at) {
            if (rest[at] == '"')
                closed = true;
            else if (rest[at] == '\\' && at + 1 < rest.size())
                arg.push_back(rest[++at]);
            else
                arg.push_back(rest[at]);
        }
        if (!closed)
            return {};
        args.push_back(std::move(arg));
        if (args.size() > 8)
            return {};
        skip();
        if (at == rest.size())
            return {};
        if (rest[at] == ')')
            break;
        if (rest[at] != ',')
            return {};
        ++at;
    }
    ++at;
    skip();
    if (at != rest.size())
        return {};
    args.resize(8);
    const std::string& name = args[0];
    if (name.empty() || name[0] == '(' || name.find_first_of(" \t\r") != std::string::npos)
        return {};
    const bool isDefault = fuzzref::sameIgnoringAsciiCase(name, "default");
    if (!isDefault && args[2].empty() != args[3].empty())
        return {};
    Reading r;
    r.kind = Reading::Kind::World;
    r.saved = true;
    r.typed = !args[1].empty();
    auto& f = r.fields;
    f[0] = args[1];
    f[1] = name;
    f[2] = args[4];
    f[3] = args[5];
    if (!isDefault)
        f[4] = args[2], f[5] = args[3];
    for (char c : args[7])
        if ((c == 'p' || c == 'x' || c == 'e') && f[6].find(c) == std::string::npos)
            f[6].push_back(c);
    if (!f[6].empty())
        f[6].insert(0, "-");
    f[7] = args[6];
    return r;
}

// Whether a macro body or a command's text may load a file or define a world.
bool mayBringWorlds(std::string_view text)
{
    for (const char* w : {"addworld", "/addtiny", "/addlp", "/adddiku", "/addtelnet", "/load", "/require"})
        if (fuzzref::containsIgnoringAsciiCase(text, w))
            return true;
    return false;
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
    if (is("/test")) {
        Reading r = savedWorld(rest);
        if (r.kind == Reading::Kind::Other && mayBringWorlds(rest))
            r.kind = Reading::Kind::Unfollowable;
        return r;
    }
    if (is("/lcd") || is("/cd")) {
        const std::string_view path = trimWordBlanks(rest);
        if (!path.empty())
            return setting(SettingKey::Folder, path);
        if (!is("/cd"))
            return {};
        // A folder given later goes at the end of the line, before its CR.
        Reading home = setting(SettingKey::Folder, "~");
        home.written = text.substr(text.size() - (text.ends_with('\r') ? 1 : 0), 0);
        return home;
    }
    const std::pair<const char*, wevel::CommandReading::LoadKind> loads[] = {
        {"/load", wevel::CommandReading::LoadKind::Load},
        {"/require", wevel::CommandReading::LoadKind::Require},
        {"/loadworld", wevel::CommandReading::LoadKind::LoadWorld}};
    for (const auto& [cmd, kind] : loads) {
        if (!is(cmd))
            continue;
        // Options first ("-q"), "--" ending them; the file is the rest.
        std::size_t from = at;
        std::string_view file;
        for (;;) {
            std::size_t wordAt = from;
            while (wordAt < text.size() && wordBlank(text[wordAt]))
                ++wordAt;
            const std::string_view option = nextWord(text, from);
            if (option.empty() || option[0] != '-') {
                file = trimWordBlanks(text.substr(wordAt));
                break;
            }
            if (option == "--") {
                file = trimWordBlanks(text.substr(from));
                break;
            }
        }
        Reading r;
        r.load = kind;
        r.loadFile = file;
        if (file.find_first_of("%$") != std::string_view::npos)
            r.kind = Reading::Kind::Unfollowable;
        else if (!file.empty() || kind == wevel::CommandReading::LoadKind::LoadWorld)
            r.kind = Reading::Kind::Load;
        return r;
    }
    // An /if, like an /eval, defines worlds only as the client runs it.
    if (is("/if") || is("/eval")) {
        Reading r;
        if (mayBringWorlds(rest))
            r.kind = Reading::Kind::Unfollowable;
        return r;
    }
    if (is("/def")) {
        // The macro's name is the last word before the first "=".
        Reading r;
        const std::size_t eq = rest.find('=');
        if (eq == std::string_view::npos)
            return r;
        const std::string_view head = trimWordBlanks(rest.substr(0, eq));
        std::size_t nameAt = head.size();
        while (nameAt > 0 && !wordBlank(head[nameAt - 1]))
            --nameAt;
        r.macro = head.substr(nameAt);
        if (r.macro.empty() || r.macro[0] == '-')
            return r;
        r.kind = Reading::Kind::Definition;
        r.macroBringsWorlds = mayBringWorlds(rest.substr(eq + 1));
        return r;
    }
    const std::pair<const char*, SettingKey> commands[] = {
        {"/visual", SettingKey::Visual}, {"/more", SettingKey::More},
        {"/redef", SettingKey::Redef},   {"/isize", SettingKey::ISize}};
    for (const auto& [cmd, key] : commands)
        if (is(cmd))
            return setting(key, trimWordBlanks(rest));
    if (is("/set")) {
        const std::string_view def = skipBlanks(rest);
        std::size_t end = 0;
        while (end < def.size() && def[end] != '=' && !wordBlank(def[end]))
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

// The flags of a world defined twice: the letters of both, once each, and
// the later address where both give one.
std::string combinedFlags(const std::string& earlier, const std::string& later)
{
    if (earlier.empty() || earlier == later)
        return later;
    if (later.empty())
        return earlier;
    std::string letters, address;
    for (const std::string* flags : {&earlier, &later}) {
        std::size_t at = 0;
        for (std::string_view word = nextWord(*flags, at); !word.empty(); word = nextWord(*flags, at)) {
            const std::size_t s = word.find('s', 1);
            for (char c : word.substr(1, s == std::string_view::npos ? std::string_view::npos : s - 1))
                if (letters.find(c) == std::string::npos)
                    letters.push_back(c);
            if (s != std::string_view::npos)
                address = word.substr(s);
        }
    }
    std::string out = letters.empty() ? "" : "-" + letters;
    if (!address.empty())
        out += (out.empty() ? "-" : " -") + address;
    return out;
}

// A world redefined by a later line, field by field.
Reading redefined(const Reading& earlier, const Reading& later)
{
    Reading r = later;
    auto& f = r.fields;
    const auto& e = earlier.fields;
    if (!later.typed)
        f[0] = e[0];
    r.typed = earlier.typed || later.typed;
    for (std::size_t k : {2, 3, 7})
        if (f[k].empty())
            f[k] = e[k];
    f[6] = combinedFlags(e[6], later.fields[6]);
    return r;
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
        FUZZ_CHECK(r.saved.has_value() == expected.saved, "readCommand takes another form for the saved one");
    } else if (expected.kind == Reading::Kind::Load) {
        FUZZ_CHECK(r.load == expected.load, "readCommand reads another kind of load");
        FUZZ_CHECK(r.loadFile.data() == expected.loadFile.data() && r.loadFile.size() == expected.loadFile.size(),
                   "readCommand loads another file");
    } else if (expected.kind == Reading::Kind::Definition) {
        FUZZ_CHECK(r.macro.data() == expected.macro.data() && r.macro.size() == expected.macro.size(),
                   "readCommand defines another macro");
        FUZZ_CHECK(r.macroBringsWorlds == expected.macroBringsWorlds,
                   "readCommand tells otherwise whether a macro may bring worlds");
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
        Reading reading; // as the client has it, every line of it taken in
        Reading last;    // as its deciding line gives it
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
        std::string_view own = isJoined ? std::string_view(joined) : text.substr(strippedAt, stripped.size());
        // A NUL ends the command the client runs: the rest of its line is
        // never read (a line that begins with one still stops the client).
        own = own.substr(0, own.find('\0'));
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
                worlds.push_back({reading, reading});
            } else {
                Place& p = places[it->second];
                worlds[it->second] = {redefined(worlds[it->second].reading, reading), reading};
                if (!(p.last == p.first))
                    others.emplace_back(static_cast<std::uint32_t>(it->second), p.last);
                p.last = span;
            }
            worldsEnd = span.end;
        }
    }
    if (firstCommand == std::string::npos)
        firstCommand = readEnd;
    // Kept by world, each world's lines in the order the client runs them.
    std::stable_sort(others.begin(), others.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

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
        // The deciding line, read alone, gives what it says; all the lines
        // of the world, each taken in turn, the world.
        const std::optional<wevel::WorldRecord> at = wevel::worldAt(doc, doc.worldPlaces[i].last);
        FUZZ_CHECK(at.has_value(), "a world's deciding line gives no world");
        const Reading& last = worlds[i].last;
        for (std::size_t k = 0; k < wevel::kWorldKeyCount; ++k)
            FUZZ_CHECK(at->value(static_cast<wevel::WorldKey>(k)) == last.fields[k],
                       "a world's deciding line, read alone, gives another world");
        FUZZ_CHECK(wevel::worldAsRead(doc, static_cast<std::uint32_t>(i)) == w,
                   "a world's lines, read again, give another world");
    }
    FUZZ_CHECK(doc.otherDefinitions.size() == others.size(), "another number of other definitions");
    for (std::size_t i = 0; i < others.size(); ++i) {
        FUZZ_CHECK(doc.otherDefinitions[i].first == others[i].first, "another definition belongs to another world");
        FUZZ_CHECK(same(doc.otherDefinitions[i].second, others[i].second), "another definition at other bytes");
    }
    FUZZ_CHECK(doc.worldsEnd == worldsEnd, "the world lines end elsewhere");
    FUZZ_CHECK(doc.firstCommand == firstCommand, "the first command is placed elsewhere");
    FUZZ_CHECK(doc.readEnd == readEnd, "the client stops reading elsewhere");
    // Without files to follow, loads are passed over.
    FUZZ_CHECK(doc.loaded.empty() && doc.loadNotes.empty(), "loads followed without files");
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
            // Its CR is a blank, which ends the port.
            FUZZ_CHECK(read.worlds.back().value(wevel::WorldKey::Port) == "1", "a long script's last line is cut");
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
