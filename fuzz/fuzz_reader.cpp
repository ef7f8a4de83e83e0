// Arbitrary bytes as a startup script. The reader must never crash, and what
// it reports must match a second reading written out here plainly, byte by
// byte, from how the client reads a script: lines cut at LF, CR or CR LF;
// a line ending in "\" (but not "%\") joined to the next with that line's
// leading blanks taken off; leading blanks skipped; world lines read by flags
// and then by their number of words; the six settings in every form the
// client takes; every other command kept whole, with its line ends.

#include "FuzzCheck.h"

#include "ScriptReader.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Every call the reader makes, written down as one line of text each, so the
// reader's calls and the ones expected here compare as two lists.
class RecordingSink : public wevel::ScriptSink {
public:
    std::vector<std::string> calls;

    void addWorldRecord(std::string_view strWorld, std::optional<std::string_view> strType,
                        std::string_view strChar, std::string_view strPass, std::string_view strHost,
                        std::string_view strPort, std::string_view strProxy, std::string_view strFile) override
    {
        calls.push_back(worldCall(strWorld, strType, strChar, strPass, strHost, strPort, strProxy, strFile));
    }
    void setScriptFolder(std::string_view folder) override { calls.push_back("folder:" + std::string(folder)); }
    void setSwitch(wevel::Switch which, bool on) override
    {
        calls.push_back("switch:" + std::to_string(static_cast<int>(which)) + (on ? ":on" : ":off"));
    }
    void selectChoice(wevel::Choice which, std::string_view title) override
    {
        calls.push_back("choice:" + std::to_string(static_cast<int>(which)) + ":" + std::string(title));
    }
    void keepLine(std::string_view raw) override { calls.push_back("kept:" + std::string(raw)); }

    static std::string worldCall(std::string_view world, std::optional<std::string_view> type, std::string_view chr,
                                 std::string_view pass, std::string_view host, std::string_view port,
                                 std::string_view flags, std::string_view file)
    {
        std::string s = "world";
        for (std::string_view v : {world, type ? *type : std::string_view("<none>"), chr, pass, host, port, flags, file})
            s.append("\x1f").append(v);
        return s;
    }
};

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

// The word at the front of `s` (up to a blank), and `s` moved past it.
std::string_view takeWord(std::string_view& s)
{
    s = skipBlanks(s);
    std::size_t n = 0;
    while (n < s.size() && !blank(s[n]))
        ++n;
    const std::string_view word = s.substr(0, n);
    s.remove_prefix(n);
    return word;
}

std::optional<bool> switchValue(std::string_view v)
{
    if (fuzzref::sameIgnoringAsciiCase(v, "on") || v == "1")
        return true;
    if (fuzzref::sameIgnoringAsciiCase(v, "off") || v == "0")
        return false;
    return std::nullopt;
}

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

// The call one setting should cause, or nothing when the client refuses it.
// Blanks after the value do not count; blanks before it do, after "=".
std::optional<std::string> settingCall(std::string_view name, std::string_view value)
{
    value = trimTrailingBlanks(value);
    const char* const switches[] = {"visual", "more", "redef"};
    for (int i = 0; i < 3; ++i) {
        if (fuzzref::sameIgnoringAsciiCase(name, switches[i])) {
            const auto on = switchValue(value);
            if (!on)
                return std::nullopt;
            return "switch:" + std::to_string(i) + (*on ? ":on" : ":off");
        }
    }
    if (fuzzref::sameIgnoringAsciiCase(name, "isize")) {
        const auto v = isizeValue(value);
        return v ? std::optional<std::string>("choice:0:" + *v) : std::nullopt;
    }
    if (fuzzref::sameIgnoringAsciiCase(name, "matching")) {
        const auto v = matchingValue(value);
        return v ? std::optional<std::string>("choice:1:" + *v) : std::nullopt;
    }
    return std::nullopt;
}

std::optional<std::string> worldCall(std::string_view rest)
{
    std::optional<std::string> type;
    std::string flags;
    std::string_view name;
    for (;;) {
        rest = skipBlanks(rest);
        if (rest.empty())
            return std::nullopt;
        if (rest.substr(0, 2) == "-T") {
            if (rest.size() > 2 && (rest[2] == '\'' || rest[2] == '"')) {
                const std::size_t close = rest.find(rest[2], 3);
                if (close == std::string_view::npos)
                    return std::nullopt;
                type = std::string(rest.substr(3, close - 3));
                rest.remove_prefix(close + 1);
            } else {
                type = std::string(takeWord(rest).substr(2));
            }
            continue;
        }
        const std::string_view word = takeWord(rest);
        if (word[0] == '-') {
            // "-" and any of p, x, e; then perhaps "s" and an address.
            const std::size_t letters = word.find_first_not_of("pxe", 1);
            if (word.size() < 2 || (letters != std::string_view::npos && word[letters] != 's'))
                return std::nullopt;
            flags += flags.empty() ? "" : " ";
            flags += word;
            continue;
        }
        if (word[0] == '(')
            return std::nullopt;
        name = word;
        break;
    }
    std::vector<std::string_view> w;
    for (std::string_view word = takeWord(rest); !word.empty() && w.size() < 5; word = takeWord(rest))
        w.push_back(word);
    w.resize(5);
    std::optional<std::string_view> t;
    if (type)
        t = *type;
    if (name == "default")
        return RecordingSink::worldCall(name, t, w[0], w[1], "", "", flags, w[2]);
    std::size_t n = 0;
    while (n < 5 && !w[n].empty())
        ++n;
    if (n <= 3)
        return RecordingSink::worldCall(name, t, "", "", w[0], w[1], flags, w[2]);
    return RecordingSink::worldCall(name, t, w[0], w[1], w[2], w[3], flags, w[4]);
}

// The call one command (joined, not open) should cause, or nothing when it
// is no managed line.
std::optional<std::string> commandCall(std::string_view text)
{
    std::string_view rest = text;
    const std::string_view word = takeWord(rest);
    if (word.empty() || word[0] != '/')
        return std::nullopt;
    auto is = [&](const char* command) { return fuzzref::sameIgnoringAsciiCase(word, command); };
    if (is("/addworld"))
        return worldCall(rest);
    if (is("/lcd"))
        return rest.empty() ? std::nullopt : std::optional<std::string>("folder:" + std::string(rest.substr(1)));
    if (is("/visual") || is("/more") || is("/redef"))
        return settingCall(word.substr(1), skipBlanks(rest));
    if (is("/set")) {
        rest = skipBlanks(rest);
        std::size_t end = 0;
        while (end < rest.size() && rest[end] != '=' && !blank(rest[end]))
            ++end;
        if (end == rest.size())
            return std::nullopt;
        const std::string_view value = rest[end] == '=' ? rest.substr(end + 1) : skipBlanks(rest.substr(end));
        return settingCall(rest.substr(0, end), value);
    }
    return std::nullopt;
}

void checkScript(std::string_view text)
{
    // Lines found with the plainest loop there is, each with its line end.
    struct Line {
        std::string_view content, raw;
    };
    std::vector<Line> lines;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t start = i;
        while (i < text.size() && text[i] != '\n' && text[i] != '\r')
            ++i;
        const std::size_t end = i;
        if (i < text.size())
            i += (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
        lines.push_back({text.substr(start, end - start), text.substr(start, i - start)});
    }

    std::vector<std::string> expected;
    std::string expectedKept;
    for (std::size_t k = 0; k < lines.size();) {
        std::string joined(lines[k].content);
        std::string raw(lines[k].raw);
        std::string_view last = lines[k].content;
        bool open = false;
        std::size_t j = k;
        while (joinsNext(last)) {
            if (j + 1 == lines.size()) {
                open = true;
                break;
            }
            ++j;
            joined.pop_back();
            last = skipBlanks(lines[j].content);
            joined += last;
            raw += lines[j].raw;
        }
        k = j + 1;
        const std::optional<std::string> call = open ? std::nullopt : commandCall(joined);
        if (call) {
            expected.push_back(*call);
        } else {
            expected.push_back("kept:" + raw);
            expectedKept += raw;
            if (raw.back() != '\n' && raw.back() != '\r')
                expectedKept += '\n';
        }
    }

    RecordingSink sink;
    wevel::readScript(text, sink);
    FUZZ_CHECK(sink.calls == expected, "the reader's calls differ from the expected ones");

    // The loading path keeps the same lines.
    const wevel::ScriptContents contents = wevel::loadScript(text);
    FUZZ_CHECK(contents.keptLines == expectedKept, "loadScript keeps other lines");
    std::size_t worlds = 0;
    for (const std::string& c : expected)
        worlds += c.compare(0, 6, "world\x1f") == 0;
    FUZZ_CHECK(contents.worlds.size() == worlds, "loadScript keeps a different number of worlds");
}

// Scripts of four million lines in the shapes that make a line search go
// back over the same bytes: CR alone with no LF until the very end, and LF
// alone with no CR until the very end. Reading one takes about a second under
// the sanitizers when every byte is looked at a bounded number of times, and
// hours when each line searches on to the end of the text, so the -timeout of
// the runs (10 s) stops a reader that went quadratic. They are read once,
// inside the first input, where that timeout applies.
void checkLongScripts()
{
    constexpr std::size_t kLines = 1u << 22;
    const std::string world = "/addworld -T'x' w c p h 1";
    for (const char* shape : {"\r\n", "\n\r"}) {
        std::string text;
        text.reserve(kLines + 1024);
        for (std::size_t i = 0; i < kLines; ++i) {
            if (i % (1u << 18) == 0)
                text += world;
            text += shape[0];
        }
        text += world;
        text += shape[1];
        // Only the reader itself here: the plain reading above would spend
        // the time limit on its own lists.
        const wevel::ScriptContents contents = wevel::loadScript(text);
        FUZZ_CHECK(contents.worlds.size() == kLines / (1u << 18) + 1, "a long script loses worlds");
        FUZZ_CHECK(contents.keptLines.size() == kLines - kLines / (1u << 18), "a long script loses blank lines");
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
