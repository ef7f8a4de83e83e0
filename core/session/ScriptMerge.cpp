#include "ScriptMerge.h"

#include "ScriptReader.h"

#include <algorithm>
#include <optional>
#include <unordered_map>

namespace wevel {

namespace {

std::string lowered(std::string_view name)
{
    std::string s(name);
    for (char& c : s)
        c = asciiLower(c);
    return s;
}

// The same world line: the same values, and a type flag in both or neither
// (a world made in the window lacks the flag and file keys a read one has empty).
bool sameWorldLine(const WorldRecord& a, const WorldRecord& b)
{
    for (std::size_t k = 0; k < kWorldKeyCount; ++k)
        if (a.value(static_cast<WorldKey>(k)) != b.value(static_cast<WorldKey>(k)))
            return false;
    return a.has(WorldKey::Type) == b.has(WorldKey::Type);
}

} // namespace

MergedScript mergeChanges(const ScriptDocument& base, const ScriptSettings& mine,
                          const std::vector<WorldRecord>& mineWorlds, const ScriptRead& theirs,
                          ConflictChoice choice)
{
    MergedScript merged;
    const bool keepMine = choice == ConflictChoice::Mine;

    // Settings: the window's value where the window changed it, unless the
    // other program changed it to something else.
    merged.settings = theirs.doc.settings;
    for (const SettingDescription& setting : kSettings) {
        const SettingKey key = setting.key;
        const std::string& m = mine[key];
        const std::string& b = base.settings[key];
        const std::string& t = theirs.doc.settings[key];
        if (m == b)
            continue;
        if (t != b && t != m) {
            MergeConflict c;
            c.kind = MergeConflict::Kind::Setting;
            c.setting = key;
            c.mine = m;
            c.theirs = t;
            merged.conflicts.push_back(std::move(c));
            if (!keepMine)
                continue;
        }
        merged.settings[key] = m;
    }

    // The worlds as read, and where each now is in theirs, by name.
    const std::size_t baseCount = base.worldPlaces.size();
    std::vector<std::optional<WorldRecord>> read(baseCount);
    for (std::size_t s = 0; s < baseCount; ++s)
        read[s] = worldAsRead(base, static_cast<std::uint32_t>(s));
    std::unordered_map<std::string, std::size_t> theirIndex;
    for (std::size_t t = 0; t < theirs.worlds.size(); ++t)
        theirIndex.emplace(lowered(theirs.worlds[t].value(WorldKey::World)), t);
    const auto whereNow = [&](std::size_t s) -> std::optional<std::size_t> {
        if (!read[s])
            return std::nullopt;
        const auto it = theirIndex.find(lowered(read[s]->value(WorldKey::World)));
        return it == theirIndex.end() ? std::nullopt : std::optional<std::size_t>(it->second);
    };
    const auto theyChanged = [&](std::size_t s, std::size_t t) { return !(theirs.worlds[t] == *read[s]); };

    merged.worlds = theirs.worlds;
    std::vector<char> removed(merged.worlds.size(), 0);
    std::vector<char> kept(baseCount, 0);
    std::vector<WorldRecord> added;
    // Per added world, the world of theirs the window shows right after it,
    // which it goes before; none for one shown after all of theirs.
    std::vector<std::optional<std::uint32_t>> addedBefore;
    std::size_t waiting = 0; // added worlds before this one still wait for theirs after them
    std::vector<std::size_t> movedOrder; // where the window's kept worlds now are, in the window's order
    std::vector<std::uint32_t> keptOrder; // the window's kept worlds, in its order
    for (const WorldRecord& w : mineWorlds) {
        const std::uint32_t s = w.source();
        if (s >= baseCount || kept[s] || !read[s]) {
            added.push_back(w);
            added.back().setSource(WorldRecord::kNoSource);
            continue;
        }
        kept[s] = 1;
        keptOrder.push_back(s);
        const std::optional<std::size_t> t = whereNow(s);
        const bool mineChanged = !(w == *read[s]);
        if (!t) {
            // Gone from the script: deleted by the other program.
            if (!mineChanged)
                continue;
            MergeConflict c;
            c.kind = MergeConflict::Kind::World;
            c.world = std::string(read[s]->value(WorldKey::World));
            c.theirsDeleted = true;
            merged.conflicts.push_back(std::move(c));
            if (keepMine) {
                added.push_back(w);
                added.back().setSource(WorldRecord::kNoSource);
            }
            continue;
        }
        movedOrder.push_back(*t);
        addedBefore.resize(added.size());
        for (; waiting < added.size(); ++waiting)
            addedBefore[waiting] = theirs.worlds[*t].source();
        if (!mineChanged)
            continue;
        if (theyChanged(s, *t) && !(theirs.worlds[*t] == w)) {
            MergeConflict c;
            c.kind = MergeConflict::Kind::World;
            c.world = std::string(read[s]->value(WorldKey::World));
            c.mineWorld = w;
            c.theirsWorld = theirs.worlds[*t];
            merged.conflicts.push_back(std::move(c));
            if (!keepMine)
                continue;
        }
        WorldRecord edited = w;
        edited.setSource(theirs.worlds[*t].source());
        merged.worlds[*t] = std::move(edited);
    }
    // Worlds the window deleted.
    for (std::size_t s = 0; s < baseCount; ++s) {
        if (kept[s])
            continue;
        const std::optional<std::size_t> t = whereNow(s);
        if (!t)
            continue;
        if (theyChanged(s, *t)) {
            MergeConflict c;
            c.kind = MergeConflict::Kind::World;
            c.world = std::string(read[s]->value(WorldKey::World));
            c.mineDeleted = true;
            merged.conflicts.push_back(std::move(c));
            if (!keepMine)
                continue;
        }
        removed[*t] = 1;
    }
    // A world the window added under the name of a world the other program
    // added is one world to the client, which keeps the later line only:
    // both changed it. The window's goes in that world's place, or not at all.
    std::vector<char> dropped(added.size(), 0);
    {
        std::vector<char> fromBase(theirs.worlds.size(), 0);
        for (std::size_t s = 0; s < baseCount; ++s)
            if (const std::optional<std::size_t> t = whereNow(s))
                fromBase[*t] = 1;
        for (std::size_t a = 0; a < added.size(); ++a) {
            const auto it = theirIndex.find(lowered(added[a].value(WorldKey::World)));
            if (it == theirIndex.end() || fromBase[it->second])
                continue;
            const std::size_t t = it->second;
            fromBase[t] = 1; // a second world of the window under that name stays a second
            dropped[a] = 1;
            if (sameWorldLine(theirs.worlds[t], added[a]))
                continue;
            MergeConflict c;
            c.kind = MergeConflict::Kind::World;
            c.world = std::string(added[a].value(WorldKey::World));
            c.mineWorld = added[a];
            c.theirsWorld = theirs.worlds[t];
            merged.conflicts.push_back(std::move(c));
            if (!keepMine)
                continue;
            added[a].setSource(theirs.worlds[t].source());
            merged.worlds[t] = std::move(added[a]);
        }
    }
    // Worlds the window moved keep the window's order among themselves, in
    // the places they have in theirs; if the window moved none, theirs stays.
    if (!std::is_sorted(keptOrder.begin(), keptOrder.end())) {
        std::vector<std::size_t> places = movedOrder;
        std::sort(places.begin(), places.end());
        std::vector<WorldRecord> inOrder;
        for (std::size_t t : movedOrder)
            inOrder.push_back(merged.worlds[t]);
        for (std::size_t i = 0; i < places.size(); ++i)
            merged.worlds[places[i]] = std::move(inOrder[i]);
    }
    addedBefore.resize(added.size());
    std::vector<std::pair<std::uint32_t, std::size_t>> before; // (world of theirs, added world), in window order
    for (std::size_t a = 0; a < added.size(); ++a)
        if (addedBefore[a])
            before.emplace_back(*addedBefore[a], a);
    std::stable_sort(before.begin(), before.end(),
                     [](const auto& x, const auto& y) { return x.first < y.first; });
    std::vector<WorldRecord> worlds;
    worlds.reserve(merged.worlds.size() + added.size());
    for (std::size_t t = 0; t < merged.worlds.size(); ++t) {
        const std::uint32_t source = merged.worlds[t].source();
        auto it = std::lower_bound(before.begin(), before.end(), source,
                                   [](const auto& x, std::uint32_t v) { return x.first < v; });
        for (; it != before.end() && it->first == source; ++it)
            if (!dropped[it->second])
                worlds.push_back(std::move(added[it->second]));
        if (!removed[t])
            worlds.push_back(std::move(merged.worlds[t]));
    }
    for (std::size_t a = 0; a < added.size(); ++a)
        if (!addedBefore[a] && !dropped[a])
            worlds.push_back(std::move(added[a]));
    merged.worlds = std::move(worlds);
    return merged;
}

namespace {

std::size_t countLines(std::string_view text)
{
    const auto feeds = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    return feeds + (!text.empty() && text.back() != '\n' ? 1 : 0);
}

// The last line of `text` that holds more than blanks, without its line feed.
std::string_view lastLine(std::string_view text)
{
    while (!text.empty()) {
        if (text.back() == '\n')
            text.remove_suffix(1);
        const std::size_t feed = text.rfind('\n');
        const std::string_view line = feed == std::string_view::npos ? text : text.substr(feed + 1);
        if (line.find_first_not_of(" \t\r") != std::string_view::npos)
            return line;
        text.remove_suffix(line.size());
    }
    return {};
}

bool holdsLine(std::string_view text, std::string_view line)
{
    for (std::size_t at = text.find(line); at != std::string_view::npos; at = text.find(line, at + 1)) {
        const bool starts = at == 0 || text[at - 1] == '\n';
        const std::size_t end = at + line.size();
        if (starts && (end == text.size() || text[end] == '\n'))
            return true;
    }
    return false;
}

} // namespace

VersionOnDisk judgeVersionOnDisk(std::string_view read, std::string_view now)
{
    VersionOnDisk v;
    v.bytesRead = read.size();
    v.bytesNow = now.size();
    v.linesRead = countLines(read);
    v.linesNow = countLines(now);
    // A window that read nothing has nothing to lose.
    if (read.find_first_not_of(" \t\r\n") == std::string_view::npos)
        return v;
    if (now.empty())
        v.look = VersionOnDisk::Look::Empty;
    else if (now.size() < read.size() && read.substr(0, now.size()) == now)
        v.look = VersionOnDisk::Look::Prefix;
    else if (read.back() == '\n' && now.back() != '\n')
        v.look = VersionOnDisk::Look::EndsMidLine;
    else if (now.size() < read.size() && !holdsLine(now, lastLine(read)))
        v.look = VersionOnDisk::Look::EndGone;
    return v;
}

} // namespace wevel
