#include "ScriptDocument.h"

#include "HugePages.h"
#include "ScriptReader.h"
#include "ScriptWriter.h"

#include <algorithm>

namespace wevel {

namespace {

std::size_t offsetIn(std::string_view text, std::string_view part)
{
    return static_cast<std::size_t>(part.data() - text.data());
}

// A world's name as the client compares it, without regard to letter case,
// hashed.
std::uint64_t nameHash(std::string_view name)
{
    std::uint64_t h = 14695981039346656037ull;
    for (char c : name)
        h = (h ^ static_cast<unsigned char>(asciiLower(c))) * 1099511628211ull;
    return h;
}

// One world per name, as the client keeps it: a later line with a name
// read before, in any case, redefines that world wholly, under the later
// name, at the place of its first line. Found after reading, by sorting
// the names' hashes: a set looked up as each line is read took 600 ms of a
// million worlds' 850 (bench/run.sh), the sort about 80.
void mergeRedefinedWorlds(ScriptDocument& doc, std::vector<WorldRecord>& worlds)
{
    const std::size_t n = worlds.size();
    std::vector<std::pair<std::uint64_t, std::uint32_t>> keys;
    keys.reserve(n);
    adviseHugePages(keys.data(), n * sizeof(keys[0]));
    keys.resize(n);
    for (std::size_t i = 0; i < n; ++i)
        keys[i] = {nameHash(worlds[i].value(WorldKey::World)), static_cast<std::uint32_t>(i)};
    std::sort(keys.begin(), keys.end());
    std::vector<std::uint32_t> first; // per world, the world whose name it repeats; empty while none does
    for (std::size_t from = 0; from < n;) {
        std::size_t to = from + 1;
        while (to < n && keys[to].first == keys[from].first)
            ++to;
        // In file order within the run; names that only share a hash stay apart.
        for (std::size_t j = from + 1; j < to; ++j) {
            const std::uint32_t later = keys[j].second;
            for (std::size_t k = from; k < j; ++k) {
                const std::uint32_t earlier = keys[k].second;
                if (equalsIgnoreCase(worlds[earlier].value(WorldKey::World), worlds[later].value(WorldKey::World))) {
                    if (first.empty()) {
                        first.resize(n);
                        for (std::size_t i = 0; i < n; ++i)
                            first[i] = static_cast<std::uint32_t>(i);
                    }
                    first[later] = first[earlier];
                    break;
                }
            }
        }
        from = to;
    }
    if (first.empty())
        return;
    std::vector<std::uint32_t> newIndex(n);
    std::uint32_t kept = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (first[i] != i) {
            // Redefined wholly; its first line keeps its place in the list.
            const std::uint32_t at = first[i];
            WorldPlace& place = doc.worldPlaces[at];
            if (!(place.last == place.first))
                doc.otherDefinitions.emplace_back(at, place.last);
            place.last = doc.worldPlaces[i].first;
            worlds[at] = std::move(worlds[i]);
            continue;
        }
        newIndex[i] = kept++;
    }
    std::size_t out = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (first[i] != i)
            continue;
        if (out != i) {
            worlds[out] = std::move(worlds[i]);
            doc.worldPlaces[out] = doc.worldPlaces[i];
        }
        worlds[out].setSource(static_cast<std::uint32_t>(out));
        ++out;
    }
    worlds.resize(out);
    doc.worldPlaces.resize(out);
    for (auto& [world, line] : doc.otherDefinitions)
        world = newIndex[world];
}

} // namespace

void readScriptDocument(std::string text, ScriptDocument& doc, std::vector<WorldRecord>& worlds)
{
    doc = ScriptDocument{};
    doc.text = std::move(text);
    const std::string_view all = doc.text;
    doc.readEnd = all.size();
    worlds.clear();
    reserveWorlds(worlds, all);
    // A place per world, as the worlds have: regrowing copied them all and
    // faulted in fresh pages each time.
    doc.worldPlaces.reserve(worlds.capacity());
    adviseHugePages(doc.worldPlaces.data(), doc.worldPlaces.capacity() * sizeof(WorldPlace));

    bool stopped = false;
    bool sawCommand = false;
    forEachScriptLine(all, [&](const ScriptLine& line) {
        if (stopped || line.kind != ScriptLine::Kind::Command)
            return;
        const LineSpan span{offsetIn(all, line.raw), offsetIn(all, line.raw) + line.raw.size()};
        if (!sawCommand) {
            sawCommand = true;
            doc.firstCommand = span.begin;
        }
        if (line.open || line.text.empty() || line.text.front() != '/') {
            // The client reads nothing from here on: a line that is no
            // command ends the script ("Invalid command. Aborting."), and a
            // command still joined at the end of the file is never finished.
            // A lone "\" joined to an empty line is a command of nothing,
            // which does not begin with "/" either.
            stopped = true;
            doc.readEnd = span.begin;
            if (!line.open) {
                const std::string_view first = all.substr(span.begin, lineBoundsAt(all, span.begin).contentEnd - span.begin);
                doc.stop = ScriptStop{countLineFeeds(all.substr(0, span.begin)) + 1, std::string(first)};
            }
            return;
        }
        const CommandReading r = readCommand(line.text);
        if (r.kind == CommandReading::Kind::Setting) {
            applySetting(doc.settings, r.setting, r.value);
            SettingPlace place{span, std::nullopt};
            // A value can be replaced where it stands only in a line read as
            // it is; a joined command was read from a copy.
            if (!line.joined)
                place.value = LineSpan{offsetIn(all, r.written), offsetIn(all, r.written) + r.written.size()};
            doc.deciding[static_cast<std::size_t>(r.setting)] = place;
            if (r.setting == SettingKey::Folder)
                doc.folderLines.push_back(span);
        } else if (r.kind == CommandReading::Kind::World) {
            addReadWorld(worlds, r.name, r.type, r.character, r.password, r.host, r.port, r.flags, r.file);
            worlds.back().setSource(static_cast<std::uint32_t>(worlds.size() - 1));
            doc.worldPlaces.push_back({span, span});
            doc.worldsEnd = span.end;
        }
    });
    if (!sawCommand)
        doc.firstCommand = doc.readEnd;
    mergeRedefinedWorlds(doc, worlds);
}

ScriptRead readScriptText(std::string text)
{
    ScriptRead read;
    readScriptDocument(std::move(text), read.doc, read.worlds);
    return read;
}

std::optional<WorldRecord> worldAt(const ScriptDocument& doc, LineSpan line)
{
    std::optional<WorldRecord> world;
    bool done = false;
    forEachScriptLine(std::string_view(doc.text).substr(line.begin, line.end - line.begin),
                      [&](const ScriptLine& l) {
                          if (done || l.kind != ScriptLine::Kind::Command)
                              return;
                          done = true;
                          const CommandReading r = readCommand(l.text);
                          if (r.kind == CommandReading::Kind::World)
                              world = worldOf(r);
                      });
    return world;
}

namespace {

// One change to the script read: bytes [begin, end) replaced by `bytes`.
// Insertions (begin == end) at one place go in `order`, and before a
// replacement that starts there.
struct Change {
    std::size_t begin;
    std::size_t end;
    std::string bytes;
    int order = 0;
    bool feed = false; // the line feed a last line lacks, needed only if it is still written
};

std::string settingLine(SettingKey key, std::string_view value)
{
    static constexpr std::string_view kCommand[] = {"/visual ", "/set isize=", "/more ",
                                                    "/redef ",  "/set matching=", "/lcd "};
    std::string line(kCommand[static_cast<std::size_t>(key)]);
    line.append(value).push_back('\n');
    return line;
}

std::string worldLine(const WorldRecord& world)
{
    std::string line;
    appendWorldLine(line, world);
    return line;
}

// Which worlds of the list stand for a world of the script (the first record
// of each source), in list order; the others are new.
struct WorldSorting {
    std::vector<char> kept;          // per world read
    std::vector<std::size_t> order;  // list indices of the kept worlds, in list order
    std::vector<std::size_t> added;  // list indices of new worlds
};

WorldSorting sortWorlds(const ScriptDocument& doc, const std::vector<WorldRecord>& worlds)
{
    WorldSorting s;
    s.kept.assign(doc.worldPlaces.size(), 0);
    for (std::size_t i = 0; i < worlds.size(); ++i) {
        const std::uint32_t source = worlds[i].source();
        if (source < doc.worldPlaces.size() && !s.kept[source]) {
            s.kept[source] = 1;
            s.order.push_back(i);
        } else {
            s.added.push_back(i);
        }
    }
    return s;
}

bool changedFromScript(const ScriptDocument& doc, const WorldRecord& world)
{
    if (!world.touched())
        return false;
    const std::optional<WorldRecord> read = worldAt(doc, doc.worldPlaces[world.source()].last);
    return !read || !(*read == world);
}

class ChangeList {
public:
    explicit ChangeList(const ScriptDocument& doc) : doc_(doc) {}

    // A comment inside a joined command is the player's, not the command's:
    // it stays where it stood, before what replaces the command.
    void replace(LineSpan span, std::string bytes)
    {
        std::string comments = commentLinesIn(span);
        if (!comments.empty())
            bytes.insert(0, comments);
        changes_.push_back({span.begin, span.end, std::move(bytes)});
    }
    void remove(LineSpan span) { replace(span, {}); }

    // The lines of `span` other than its comment lines, which stay at the place.
    std::string withoutCommentLines(LineSpan span) const
    {
        std::string out;
        forEachPhysicalLine(span, [&](std::string_view line, bool comment) {
            if (!comment)
                out.append(line);
        });
        return out;
    }

    // A whole line in place of `span`, which keeps the script's last line
    // without a line feed when it had none; but not a joined command's
    // last line when it is empty: the command would be left unfinished.
    void replaceLine(LineSpan span, std::string line)
    {
        if (span.end == doc_.text.size() && (span.end == span.begin || doc_.text[span.end - 1] != '\n')
            && !(line.size() >= 2 && line[line.size() - 2] == '\n'))
            line.pop_back();
        replace(span, std::move(line));
    }

    void insertLine(std::size_t at, std::string line, int order)
    {
        // A script whose last line has no line feed gets one first.
        if (at == doc_.text.size() && !doc_.text.empty() && doc_.text.back() != '\n' && !endFed_) {
            endFed_ = true;
            changes_.push_back({at, at, "\n", -1, true});
        }
        changes_.push_back({at, at, std::move(line), order});
    }

    bool writeTo(const ByteSink& sink)
    {
        std::stable_sort(changes_.begin(), changes_.end(), [](const Change& a, const Change& b) {
            if (a.begin != b.begin)
                return a.begin < b.begin;
            const bool aInserts = a.begin == a.end;
            const bool bInserts = b.begin == b.end;
            if (aInserts != bInserts)
                return aInserts;
            return a.order < b.order;
        });
        // Small pieces are gathered, so that a Save of many changes is not
        // written a few bytes at a time; long unchanged stretches go as they are.
        constexpr std::size_t kPiece = std::size_t(1) << 20;
        std::string piece;
        const auto flush = [&] {
            const bool ok = piece.empty() || sink(piece);
            piece.clear();
            return ok;
        };
        char last = '\n'; // the last byte written; none yet is the start of a line
        const auto pass = [&](std::string_view bytes) {
            if (!bytes.empty())
                last = bytes.back();
            if (bytes.size() >= kPiece)
                return flush() && sink(bytes);
            piece.append(bytes);
            return piece.size() < kPiece || flush();
        };
        const std::string_view text = doc_.text;
        std::size_t at = 0;
        for (const Change& c : changes_) {
            if (!pass(text.substr(at, c.begin - at)))
                return false;
            // A last line removed or rewritten with its line feed needs none.
            if (!(c.feed && last == '\n') && !pass(c.bytes))
                return false;
            at = c.end;
        }
        return pass(text.substr(at)) && flush();
    }

private:
    // Calls f(line, comment) for each physical line of `span`, its line feed
    // included; a span within one line is passed whole.
    template <class F>
    void forEachPhysicalLine(LineSpan span, F&& f) const
    {
        const std::string_view part = std::string_view(doc_.text).substr(span.begin, span.end - span.begin);
        LineScanner lines(part);
        while (!lines.atEnd()) {
            const LineBounds b = lines.next();
            f(part.substr(b.start, b.end - b.start), b.start != 0 && isCommentLine(part.substr(b.start)));
        }
    }

    std::string commentLinesIn(LineSpan span) const
    {
        // Most spans are one line, with no line feed before their end.
        const std::string_view part = std::string_view(doc_.text).substr(span.begin, span.end - span.begin);
        if (part.size() < 2 || part.find('\n') >= part.size() - 1)
            return {};
        std::string out;
        forEachPhysicalLine(span, [&](std::string_view line, bool comment) {
            if (comment)
                out.append(line);
        });
        return out;
    }

    const ScriptDocument& doc_;
    std::vector<Change> changes_;
    bool endFed_ = false;
};

} // namespace

ValuesToWrite valuesToWrite(const ScriptDocument& doc, const ScriptSettings& now,
                            const std::vector<WorldRecord>& worlds)
{
    ValuesToWrite v;
    for (std::size_t k = 0; k < kSettingCount; ++k) {
        const auto key = static_cast<SettingKey>(k);
        if (settingText(now, key) != settingText(doc.settings, key))
            v.settings.push_back(key);
    }
    const WorldSorting s = sortWorlds(doc, worlds);
    for (std::size_t i : s.order)
        if (changedFromScript(doc, worlds[i]))
            v.worlds.push_back(i);
    v.worlds.insert(v.worlds.end(), s.added.begin(), s.added.end());
    std::sort(v.worlds.begin(), v.worlds.end());
    return v;
}

bool writeEditedScript(const ScriptDocument& doc, const ScriptSettings& now,
                       const std::vector<WorldRecord>& worlds, const ByteSink& sink)
{
    ChangeList changes(doc);

    // Settings: only those the user changed, each in the line that decides it.
    for (std::size_t k = 0; k < kSettingCount; ++k) {
        const auto key = static_cast<SettingKey>(k);
        const std::string value = settingText(now, key);
        if (value == settingText(doc.settings, key))
            continue;
        if (key == SettingKey::Folder && value.empty()) {
            // No folder: the lines that set one go ("/lcd" alone would only
            // print the folder at every start).
            for (const LineSpan& line : doc.folderLines)
                changes.remove(line);
            continue;
        }
        const std::optional<SettingPlace>& place = doc.deciding[k];
        if (place && place->value) {
            const bool bare = place->value->begin == place->value->end; // "/cd" alone
            changes.replace(*place->value, (bare ? " " : "") + value);
        } else if (place) {
            changes.replaceLine(place->line, settingLine(key, value));
        } else {
            changes.insertLine(doc.firstCommand, settingLine(key, value), static_cast<int>(k));
        }
    }

    // Worlds.
    const auto& places = doc.worldPlaces;
    const WorldSorting s = sortWorlds(doc, worlds);
    auto others = doc.otherDefinitions;
    std::sort(others.begin(), others.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    const auto removeOtherDefinitions = [&](std::uint32_t world) {
        const auto range = std::equal_range(others.begin(), others.end(), std::make_pair(world, LineSpan{}),
                                            [](const auto& a, const auto& b) { return a.first < b.first; });
        for (auto it = range.first; it != range.second; ++it)
            changes.remove(it->second);
    };
    // A deleted world takes every line that defines it: an earlier
    // definition left behind would bring it back.
    for (std::uint32_t w = 0; w < places.size(); ++w) {
        if (s.kept[w])
            continue;
        changes.remove(places[w].first);
        if (!(places[w].last == places[w].first))
            changes.remove(places[w].last);
        removeOtherDefinitions(w);
    }
    // The kept worlds fill the places of their first lines, in list order.
    // One that stays at its place is rewritten only when changed, in the
    // line that decides it; one that moves takes its deciding line (or its
    // new line) to its new place, and its other lines go.
    std::vector<std::uint32_t> slots;
    for (std::uint32_t w = 0; w < places.size(); ++w)
        if (s.kept[w])
            slots.push_back(w);
    for (std::size_t j = 0; j < s.order.size(); ++j) {
        const WorldRecord& world = worlds[s.order[j]];
        const std::uint32_t own = world.source();
        const std::uint32_t slot = slots[j];
        const bool changed = changedFromScript(doc, world);
        if (slot == own) {
            if (!changed)
                continue;
            // Renamed, a world defined more than once would leave its other
            // lines defining a world of the old name: its new line takes
            // the first one's place, and the others go.
            const bool several = !(places[own].last == places[own].first);
            if (several && !equalsIgnoreCase(worldAt(doc, places[own].last)->value(WorldKey::World),
                                             world.value(WorldKey::World))) {
                changes.replaceLine(places[own].first, worldLine(world));
                changes.remove(places[own].last);
                removeOtherDefinitions(own);
                continue;
            }
            changes.replaceLine(places[own].last, worldLine(world));
            continue;
        }
        std::string line;
        if (changed) {
            line = worldLine(world);
        } else {
            line = changes.withoutCommentLines(places[own].last);
            if (line.empty() || line.back() != '\n')
                line.push_back('\n');
        }
        changes.replaceLine(places[slot].first, std::move(line));
        if (!(places[own].last == places[own].first))
            changes.remove(places[own].last);
        removeOtherDefinitions(own);
    }
    // New worlds in list order, so that the client's list has the window's
    // order (and its first world): one the list shows between worlds of the
    // script goes right after the line that takes the place of the world
    // before it, one shown before them all right before the first such
    // line, the others after the last world line. Never after the line
    // where the client stops reading.
    const std::size_t end = doc.worldsEnd != std::string::npos ? doc.worldsEnd : doc.readEnd;
    int order = static_cast<int>(kSettingCount);
    std::size_t next = 0; // the first kept world after the new one, in s.order
    for (std::size_t i : s.added) {
        while (next < s.order.size() && s.order[next] < i)
            ++next;
        const std::size_t at = next == s.order.size() ? end
                               : next == 0            ? places[slots[0]].first.begin
                                                      : places[slots[next - 1]].first.end;
        changes.insertLine(at, worldLine(worlds[i]), order++);
    }

    return changes.writeTo(sink);
}

std::string editedScript(const ScriptDocument& doc, const ScriptSettings& now,
                         const std::vector<WorldRecord>& worlds)
{
    std::string out;
    writeEditedScript(doc, now, worlds, [&out](std::string_view piece) {
        out.append(piece);
        return true;
    });
    return out;
}

} // namespace wevel
