// Arbitrary template text and arbitrary values into wevel::fillTemplate,
// compared with a plain fill written out here. When the folder is empty,
// every template line that is exactly the folder's new line with its
// placeholder, "/lcd %%SCRIPTFOLDER%%" (in any case, perhaps with a CR
// before its LF), is left out. Then the placeholders (each setting's, then
// WORLDLIST's, as the writer lists them), in any ASCII case, are filled in
// one pass from left to right: at each byte the first placeholder that
// occurs there is replaced, and what it is replaced by is never searched.
// The settings and their placeholders are taken from the table of settings,
// so a new setting is fuzzed as soon as it is there.
//
// Beyond equal output, two things are checked:
// - No placeholder is left standing in text that came from the template
//   unchanged: the one pass looked at every byte of it.
// - When the values hold no '%' (the world lines may hold any '%' but no
//   placeholder) and the template cannot form a placeholder across the edge
//   of a filled value, nothing placeholder-like remains at all. "Cannot
//   form" is checked conservatively: every '%' of the template lies in a
//   placeholder, no two placeholders overlap or touch, and between two of
//   them there is at least one byte that is no ASCII letter.
// replaceAllIgnoreCase, which the placeholders do not reach with a needle
// that starts with a letter, is checked against a plain replace-all too.

#include "FuzzCheck.h"

#include "ScriptWriter.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

const std::array<std::string_view, wevel::kPlaceholderCount> kPlaceholders = wevel::templatePlaceholders();

// The template line of the folder, left out when there is none.
std::string folderLine()
{
    for (const wevel::SettingDescription& setting : wevel::kSettings)
        if (setting.kind == wevel::SettingKind::Folder)
            return std::string(setting.newLine).append(setting.placeholder);
    return {};
}

const std::string kFolderLine = folderLine();

// Where a byte of the filled text came from: the template (fill == -1, at
// `offset`), or the value put in by the fill with that index.
struct Origin {
    int fill;
    std::size_t offset;
};

struct Traced {
    std::string text;
    std::vector<Origin> origin;
};

// The template without its folder lines ("/lcd %%SCRIPTFOLDER%%"), for an
// empty folder: a bare "/lcd" would make the client print its folder at every start.
Traced withoutFolderLines(const Traced& t)
{
    Traced out;
    std::size_t start = 0;
    while (start < t.text.size()) {
        std::size_t end = t.text.find('\n', start);
        end = end == std::string::npos ? t.text.size() : end + 1;
        std::string_view content = std::string_view(t.text).substr(start, end - start);
        if (!content.empty() && content.back() == '\n')
            content.remove_suffix(1);
        if (!content.empty() && content.back() == '\r')
            content.remove_suffix(1);
        if (!fuzzref::sameIgnoringAsciiCase(content, kFolderLine)) {
            out.text.append(t.text, start, end - start);
            out.origin.insert(out.origin.end(), t.origin.begin() + static_cast<std::ptrdiff_t>(start),
                              t.origin.begin() + static_cast<std::ptrdiff_t>(end));
        }
        start = end;
    }
    return out;
}

// One pass: at each byte the first placeholder that occurs there is replaced.
Traced referenceFill(const Traced& t, const std::vector<std::string_view>& values)
{
    Traced out;
    out.text.reserve(t.text.size());
    out.origin.reserve(t.text.size());
    std::size_t i = 0;
    while (i < t.text.size()) {
        int found = -1;
        for (std::size_t f = 0; f < kPlaceholders.size() && found < 0; ++f)
            if (fuzzref::occursAt(t.text, i, kPlaceholders[f]))
                found = static_cast<int>(f);
        if (found >= 0) {
            const std::string_view value = values[static_cast<std::size_t>(found)];
            out.text.append(value);
            for (std::size_t k = 0; k < value.size(); ++k)
                out.origin.push_back({found, k});
            i += kPlaceholders[static_cast<std::size_t>(found)].size();
        } else {
            out.text.push_back(t.text[i]);
            out.origin.push_back(t.origin[i]);
            ++i;
        }
    }
    return out;
}

// The same replace-all for any needle; an empty one matches nowhere.
std::string referenceReplaceAll(std::string_view text, std::string_view needle,
                                std::string_view value)
{
    if (needle.empty())
        return std::string(text);
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        if (fuzzref::occursAt(text, i, needle)) {
            out.append(value);
            i += needle.size();
        } else {
            out.push_back(text[i++]);
        }
    }
    return out;
}

// The world line: flags, the type (when the record has one, or a non-empty
// one) quoted by a quote it does not hold (bare when it holds both), "--"
// before a name that begins with "-", the five fields, a file; a blank after
// a closing backslash that would join the line to the next.
std::string referenceWorldLine(const wevel::WorldRecord& w)
{
    using K = wevel::WorldKey;
    std::string line = "/addworld ";
    if (!w.value(K::UseProxy).empty())
        line += std::string(w.value(K::UseProxy)) + " ";
    const std::string type(w.value(K::Type));
    if (w.has(K::Type) || !type.empty()) {
        // Bare when it can be: not empty, no blank, no quote to begin with.
        const bool bare = !type.empty() && type[0] != '\'' && type[0] != '"'
                          && type.find_first_of(" \t\r") == std::string::npos;
        const std::string quote = bare                                   ? ""
                                  : type.find('\'') == std::string::npos ? "'"
                                  : type.find('"') == std::string::npos  ? "\""
                                                                          : "";
        line += "-T" + quote + type + quote + " ";
    }
    const std::string name(w.value(K::World));
    if (!name.empty() && name[0] == '-')
        line += "-- ";
    line += name;
    // One blank between words; a pair of empty fields is left out.
    for (const auto& [a, b] : {std::pair{K::Character, K::Pass}, std::pair{K::Host, K::Port}})
        if (!w.value(a).empty() || !w.value(b).empty())
            line += " " + std::string(w.value(a)) + " " + std::string(w.value(b));
    if (!w.value(K::UseFile).empty())
        line += " " + std::string(w.value(K::UseFile));
    if (line.back() == '\\' && !(line.size() >= 2 && line[line.size() - 2] == '%'))
        line += " ";
    return line + "\n";
}

bool holdsPlaceholder(std::string_view text)
{
    for (std::string_view p : kPlaceholders)
        if (fuzzref::containsIgnoringAsciiCase(text, p))
            return true;
    return false;
}

bool isAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The conservative "no placeholder can form across a value's edge" test on
// the template, described at the top of the file.
bool placeholdersStandApart(std::string_view tpl)
{
    std::vector<std::pair<std::size_t, std::size_t>> found; // [begin, end)
    for (std::size_t at = 0; at < tpl.size(); ++at)
        for (std::string_view p : kPlaceholders)
            if (fuzzref::occursAt(tpl, at, p))
                found.emplace_back(at, at + p.size());
    // `found` is sorted by start; no two placeholders start at one byte.
    std::size_t covered = 0;
    for (std::size_t i = 0; i < found.size(); ++i) {
        if (i > 0) {
            const std::size_t gapBegin = found[i - 1].second, gapEnd = found[i].first;
            if (gapEnd <= gapBegin)
                return false; // overlapping or touching
            bool nonLetter = false;
            for (std::size_t k = gapBegin; k < gapEnd; ++k)
                nonLetter = nonLetter || !isAsciiLetter(tpl[k]);
            if (!nonLetter)
                return false;
        }
        for (std::size_t k = covered; k < found[i].first; ++k)
            if (tpl[k] == '%')
                return false;
        covered = found[i].second;
    }
    for (std::size_t k = covered; k < tpl.size(); ++k)
        if (tpl[k] == '%')
            return false;
    return true;
}

// The template: the rest of the input, taken as it is, or (when `expand`)
// with "\x01 b" standing for a placeholder, so the fuzzer reaches
// placeholder-rich templates quickly: b % (placeholders + 2) picks the
// placeholder, one more gives the folder's "/lcd" line and the last a
// literal "\x01"; bits of b pick lower case for some of its letters.
std::string makeTemplate(std::string raw, bool expand)
{
    if (!expand)
        return raw;
    std::string out;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '\x01' || i + 1 == raw.size()) {
            out.push_back(raw[i]);
            continue;
        }
        constexpr unsigned kChoices = wevel::kPlaceholderCount + 2;
        const auto b = static_cast<unsigned char>(raw[++i]);
        if (b % kChoices == kChoices - 1) {
            out.push_back('\x01');
            continue;
        }
        std::string p =
            b % kChoices == kChoices - 2 ? kFolderLine : std::string(kPlaceholders[b % kChoices]);
        for (std::size_t k = 0; k < p.size(); ++k)
            if (isAsciiLetter(p[k]) && ((b / kChoices) & (1u << (k % 5))))
                p[k] = static_cast<char>(p[k] ^ 0x20);
        out += p;
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider in(data, size);

    wevel::ScriptSettings settings;
    for (const wevel::SettingDescription& setting : wevel::kSettings) {
        if (setting.kind == wevel::SettingKind::OnOff)
            settings.setOn(setting.key, in.ConsumeBool());
        else
            settings[setting.key] =
                in.ConsumeRandomLengthString(setting.kind == wevel::SettingKind::Folder ? 64 : 32);
    }

    std::vector<wevel::WorldRecord> worlds;
    const int count = in.ConsumeIntegralInRange(0, 4);
    for (int n = 0; n < count; ++n) {
        // A record without a type (the editor's, when the type is left
        // empty) or with every key.
        const bool typed = in.ConsumeBool();
        std::array<std::string, wevel::kWorldKeyCount> v;
        for (std::string& s : v)
            s = in.ConsumeRandomLengthString(16);
        if (!typed)
            v[0].clear();
        worlds.push_back(wevel::WorldRecord({v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]},
                                            typed ? wevel::WorldRecord::kAllKeys : 0xfe));
    }
    // Any needle for replaceAllIgnoreCase itself: the placeholders all
    // start with '%', so fillTemplate alone never reaches its letter search.
    const std::string needle = in.ConsumeRandomLengthString(12);
    const bool expand = in.ConsumeBool();
    const std::string tpl = makeTemplate(in.ConsumeRemainingBytesAsString(), expand);

    const std::string filled = wevel::fillTemplate(tpl, settings, worlds);

    std::string worldText;
    for (const wevel::WorldRecord& w : worlds)
        worldText += referenceWorldLine(w);
    // In the order of the placeholders: each setting's value, then the worlds.
    std::vector<std::string_view> values(settings.values.begin(), settings.values.end());
    values.push_back(worldText);

    Traced traced{tpl, {}};
    for (std::size_t k = 0; k < tpl.size(); ++k)
        traced.origin.push_back({-1, k});
    for (const wevel::SettingDescription& setting : wevel::kSettings)
        if (setting.kind == wevel::SettingKind::Folder && settings[setting.key].empty())
            traced = withoutFolderLines(traced);
    const Traced expected = referenceFill(traced, values);

    FUZZ_CHECK(filled == expected.text, "fillTemplate differs from the plain fill");
    FUZZ_CHECK(wevel::worldLines(worlds) == worldText, "the world lines differ from their format");

    // No placeholder survives inside unchanged template text.
    for (std::size_t at = 0; at < filled.size(); ++at) {
        for (std::string_view p : kPlaceholders) {
            if (!fuzzref::occursAt(filled, at, p))
                continue;
            bool fromTemplateWhole = true;
            for (std::size_t k = 0; k < p.size(); ++k) {
                const Origin& o = expected.origin[at + k];
                fromTemplateWhole = fromTemplateWhole && o.fill == -1 &&
                                    o.offset == expected.origin[at].offset + k;
            }
            FUZZ_CHECK(!fromTemplateWhole, "a placeholder of the template was left unfilled");
        }
    }

    std::string replaced = tpl;
    const std::string& value = settings[wevel::SettingKey::Matching]; // any fuzzed text
    wevel::replaceAllIgnoreCase(replaced, needle, value);
    FUZZ_CHECK(replaced == referenceReplaceAll(tpl, needle, value),
               "replaceAllIgnoreCase differs from the plain replace-all");

    bool valuesPlain = !holdsPlaceholder(worldText);
    for (std::size_t fill = 0; fill + 1 < values.size(); ++fill)
        valuesPlain = valuesPlain && values[fill].find('%') == std::string_view::npos;
    if (valuesPlain && placeholdersStandApart(tpl))
        FUZZ_CHECK(!holdsPlaceholder(filled), "placeholder text remains after filling");
    return 0;
}
