#include "ScriptDocument.h"

#include "HugePages.h"
#include "ScriptReader.h"
#include "ScriptWriter.h"

#include <algorithm>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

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

// The flags of a world defined twice: those of both lines, the letters
// once each; an address from the later line where it gives one.
std::string combinedFlags(std::string_view earlier, std::string_view later)
{
    if (earlier.empty() || earlier == later)
        return std::string(later);
    if (later.empty())
        return std::string(earlier);
    std::string letters;
    std::string_view address;
    for (std::string_view flags : {earlier, later}) {
        std::size_t at = 0;
        while (at < flags.size()) {
            std::size_t end = at;
            while (end < flags.size() && !isBlank(flags[end]))
                ++end;
            const std::string_view word = flags.substr(at, end - at);
            for (std::size_t i = 1; i < word.size(); ++i) {
                if (word[i] == 's') {
                    address = word.substr(i);
                    break;
                }
                if (letters.find(word[i]) == std::string::npos)
                    letters.push_back(word[i]);
            }
            at = end + 1;
        }
    }
    std::string out;
    if (!letters.empty())
        out.append("-").append(letters);
    if (!address.empty())
        out.append(out.empty() ? "-" : " -").append(address);
    return out;
}

} // namespace

WorldRecord redefinedWorld(const WorldRecord& earlier, const WorldRecord& later)
{
    const auto either = [&](WorldKey key) {
        return later.value(key).empty() ? earlier.value(key) : later.value(key);
    };
    const bool typed = later.has(WorldKey::Type) || earlier.has(WorldKey::Type);
    const std::string flags = combinedFlags(earlier.value(WorldKey::UseProxy), later.value(WorldKey::UseProxy));
    return WorldRecord({later.has(WorldKey::Type) ? later.value(WorldKey::Type) : earlier.value(WorldKey::Type),
                        later.value(WorldKey::World), either(WorldKey::Character), either(WorldKey::Pass),
                        later.value(WorldKey::Host), later.value(WorldKey::Port), flags, either(WorldKey::UseFile)},
                       typed ? WorldRecord::kAllKeys : static_cast<std::uint8_t>(WorldRecord::kAllKeys & ~1u));
}

namespace {

// One world per name, as the client keeps it: a later line with a name
// read before, in any case, redefines that world, under the later name, at
// the place of its first line, field by field. Found after reading, by
// sorting the names' hashes: a set looked up as each line is read took
// 600 ms of a million worlds' 850 (bench/run.sh), the sort about 80.
void mergeRedefinedWorlds(ScriptDocument& doc, std::vector<WorldRecord>& worlds, bool linesRepeat)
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
            // Redefined; its first line keeps its place in the list.
            const std::uint32_t at = first[i];
            WorldPlace& place = doc.worldPlaces[at];
            const LineSpan line = doc.worldPlaces[i].first;
            if (!(line == place.last)) {
                if (!(place.last == place.first))
                    doc.otherDefinitions.emplace_back(at, place.last);
                place.last = line;
                // A file loaded twice runs its lines twice: a line stands
                // once among a world's lines, where it last ran.
                if (linesRepeat)
                    std::erase(doc.otherDefinitions, std::make_pair(at, line));
            }
            worlds[at] = redefinedWorld(worlds[at], worlds[i]);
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
    // By world, each world's lines in the order the client runs them.
    std::stable_sort(doc.otherDefinitions.begin(), doc.otherDefinitions.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
}

// The client's max_recur unless the script sets it: in a chain of loads,
// the commands of the file this deep below the script and deeper are
// refused ("recursion count exceeded"), their loads among them.
constexpr int kMaxLoadDepth = 100;
constexpr int kRefusedDepth = kMaxLoadDepth - 1;

// Names that stand for a stream the client reads as it runs, not a file
// wevelconf can follow or replace.
bool namesStream(const std::string& path)
{
    if (path == "/dev/stdin")
        return true;
    for (const std::string_view prefix : {"/dev/fd/", "/proc/self/fd/"})
        if (path.size() > prefix.size() && path.starts_with(prefix)
            && path.find_first_not_of("0123456789", prefix.size()) == std::string::npos)
            return true;
    return false;
}

// Reads a script and, given file access, the files it loads, in the order
// the client runs their lines.
class DocumentReader {
public:
    DocumentReader(ScriptDocument& doc, std::vector<WorldRecord>& worlds, const FileAccess* files)
        : doc_(doc), worlds_(worlds), files_(files)
    {
        if (files_) {
            folder_ = files_->startFolder;
            if (!files_->scriptPath.empty())
                reading_.push_back(identityOf(normalPath(files_->scriptPath)));
        }
    }

    bool linesRepeat() const { return linesRepeat_; }

    void readFile(std::uint32_t file, int depth)
    {
        const std::string_view all = fileText(doc_, file);
        bool stopped = false;
        bool sawCommand = false;
        std::size_t readEnd = all.size();
        std::size_t worldsEnd = std::string::npos;
        std::optional<ScriptStop> stop;
        forEachScriptLine(all, [&](const ScriptLine& line) {
            if (stopped || line.kind != ScriptLine::Kind::Command)
                return;
            const LineSpan span{offsetIn(all, line.raw), offsetIn(all, line.raw) + line.raw.size(), file};
            if (!sawCommand) {
                sawCommand = true;
                if (file == 0)
                    doc_.firstCommand = span.begin;
            }
            if (line.open || line.text.empty() || line.text.front() != '/') {
                // The client reads nothing more of this file: a line that is
                // no command ends it ("Invalid command. Aborting."), and a
                // command still joined at the end of the file is never
                // finished. A lone "\" joined to an empty line is a command
                // of nothing, which does not begin with "/" either.
                stopped = true;
                readEnd = span.begin;
                if (!line.open) {
                    const std::string_view first =
                        all.substr(span.begin, lineBoundsAt(all, span.begin).contentEnd - span.begin);
                    stop = ScriptStop{countLineFeeds(all.substr(0, span.begin)) + 1, std::string(first)};
                }
                return;
            }
            const CommandReading r = readCommand(line.text);
            switch (r.kind) {
            case CommandReading::Kind::Setting: {
                doc_.settings[r.setting] = r.value;
                SettingPlace place{span, std::nullopt};
                // A value can be replaced where it stands only in a line read
                // as it is; a joined command was read from a copy.
                if (!line.joined)
                    place.value = LineSpan{offsetIn(all, r.written), offsetIn(all, r.written) + r.written.size(), file};
                doc_.deciding[static_cast<std::size_t>(r.setting)] = place;
                if (settingDescription(r.setting).kind == SettingKind::Folder) {
                    doc_.folderLines.push_back(span);
                    if (files_)
                        folder_ = resolved(r.value);
                }
                break;
            }
            case CommandReading::Kind::World:
                if (r.saved)
                    worlds_.push_back(*r.saved);
                else
                    addReadWorld(worlds_, r.name, r.type, r.character, r.password, r.host, r.port, r.flags, r.file);
                worlds_.back().setSource(static_cast<std::uint32_t>(worlds_.size() - 1));
                doc_.worldPlaces.push_back({span, span});
                worldsEnd = span.end;
                break;
            case CommandReading::Kind::Load:
                if (files_)
                    load(r.loadFile.empty() ? std::string(kClientWorldFile) : std::string(r.loadFile), span, depth);
                break;
            case CommandReading::Kind::Unfollowable:
                if (files_) {
                    note(LoadNote::Kind::Unfollowable, std::string(trimWordBlanks(line.text)), {}, span);
                    doc_.loadNotes.back().notRun = equalsIgnoreCase(r.command, "/if");
                }
                break;
            case CommandReading::Kind::Definition:
                if (r.macroBringsWorlds)
                    macros_.emplace_back(r.macro);
                else
                    std::erase(macros_, r.macro);
                break;
            case CommandReading::Kind::Other:
                // A macro whose body loads a file or defines a world, called.
                if (files_ && !macros_.empty()
                    && std::find(macros_.begin(), macros_.end(), r.command.substr(1)) != macros_.end()) {
                    note(LoadNote::Kind::Unfollowable, std::string(trimWordBlanks(line.text)), {}, span);
                    doc_.loadNotes.back().notRun = true;
                }
                break;
            }
        });
        if (!sawCommand && file == 0)
            doc_.firstCommand = readEnd;
        if (file == 0) {
            doc_.readEnd = readEnd;
            doc_.worldsEnd = worldsEnd;
            doc_.stop = std::move(stop);
        } else {
            LoadedFile& f = doc_.loaded[file - 1];
            f.readEnd = readEnd;
            f.worldsEnd = worldsEnd;
            f.stop = std::move(stop);
        }
    }

private:
    // A file name as the client finds it: "~" is the home folder, a relative
    // name is taken from the folder in force.
    std::string resolved(std::string_view name) const
    {
        if (name == "~" || name.starts_with("~/"))
            return files_->home + std::string(name.substr(1));
        if (name.starts_with('/'))
            return std::string(name);
        return folder_ + "/" + std::string(name);
    }

    // The name the user knows a file by: the home folder as "~".
    std::string shownName(const std::string& path) const
    {
        const std::string& home = files_->home;
        if (!home.empty() && path.starts_with(home) && (path.size() == home.size() || path[home.size()] == '/'))
            return "~" + path.substr(home.size());
        return path;
    }

    void note(LoadNote::Kind kind, std::string file, std::string reason, LineSpan line)
    {
        const std::string_view text = fileText(doc_, line.file);
        doc_.loadNotes.push_back(
            {kind, std::move(file), std::move(reason), line, countLineFeeds(text.substr(0, line.begin)) + 1});
    }

    void load(const std::string& name, LineSpan line, int depth)
    {
        // Without "." and "..": one file, one name.
        const std::string path = normalPath(resolved(name));
        if (namesStream(path)) {
            note(LoadNote::Kind::Stream, name, {}, line);
            return;
        }
        if (depth + 1 >= kRefusedDepth) {
            note(LoadNote::Kind::TooDeep, shownName(path), {}, line);
            return;
        }
        // Links followed.
        const std::string identity = identityOf(path);
        if (std::find(reading_.begin(), reading_.end(), identity) != reading_.end()) {
            note(LoadNote::Kind::Loop, shownName(path), {}, line);
            return;
        }
        std::uint32_t file = 0;
        for (std::uint32_t i = 0; i < doc_.loaded.size(); ++i)
            if (doc_.loaded[i].identity == identity)
                file = i + 1;
        if (file != 0) {
            linesRepeat_ = true;
        } else {
            LoadedFile loaded;
            loaded.path = path;
            loaded.identity = identity;
            loaded.shown = name.starts_with('~') || name.starts_with('/') ? name : shownName(path);
            bool missing = false;
            if (const FileResult error = files_->read(path, loaded.text, loaded.stamp, &missing)) {
                note(LoadNote::Kind::Unreadable, loaded.shown, error->message, line);
                return;
            }
            if (missing) {
                note(LoadNote::Kind::Missing, loaded.shown, {}, line);
                return;
            }
            loaded.writable = !files_->writable || files_->writable(path);
            loaded.loadedBy = line;
            doc_.loaded.push_back(std::move(loaded));
            file = static_cast<std::uint32_t>(doc_.loaded.size());
        }
        reading_.push_back(identity);
        readFile(file, depth + 1);
        reading_.pop_back();
    }

    std::string identityOf(const std::string& path) const
    {
        return files_->identity ? files_->identity(path) : path;
    }

    static std::string normalPath(const std::string& path)
    {
        std::vector<std::string> parts;
        std::size_t at = 0;
        while (at <= path.size()) {
            std::size_t end = path.find('/', at);
            if (end == std::string::npos)
                end = path.size();
            const std::string part = path.substr(at, end - at);
            if (part == "..") {
                if (!parts.empty())
                    parts.pop_back();
            } else if (!part.empty() && part != ".") {
                parts.push_back(part);
            }
            at = end + 1;
        }
        std::string out;
        for (const std::string& part : parts)
            out.append("/").append(part);
        return out.empty() ? "/" : out;
    }

    ScriptDocument& doc_;
    std::vector<WorldRecord>& worlds_;
    const FileAccess* files_;
    std::string folder_;                // the client's current folder, where relative names are found
    std::vector<std::string> reading_;  // the files being read, outermost first
    std::vector<std::string> macros_;   // macros whose bodies may bring worlds
    bool linesRepeat_ = false;          // a file was loaded more than once
};

} // namespace

bool startWorldUncertain(const ScriptDocument& doc)
{
    return std::any_of(doc.loadNotes.begin(), doc.loadNotes.end(),
                       [](const LoadNote& note) { return note.kind == LoadNote::Kind::Unfollowable; });
}

std::string_view fileText(const ScriptDocument& doc, std::uint32_t file)
{
    return file == 0 ? std::string_view(doc.text) : std::string_view(doc.loaded[file - 1].text);
}

bool fileWritable(const ScriptDocument& doc, std::uint32_t file)
{
    return file == 0 || doc.loaded[file - 1].writable;
}

std::uint32_t fileCount(const ScriptDocument& doc)
{
    return static_cast<std::uint32_t>(doc.loaded.size() + 1);
}

FileAccess filesOnDisk()
{
    FileAccess files;
    files.home = expandTilde("~");
    files.startFolder = files.home;
    files.read = [](const std::string& path, std::string& text, FileStamp& stamp, bool* missing) {
        return readStamped(path, text, stamp, missing);
    };
    files.writable = [](const std::string& path) {
        // Save replaces a file by renaming a new one over it: the folder must
        // take new files as well as the file be writable.
        FileResult error;
        const std::string real = resolveLinks(path, error);
        const std::size_t slash = real.rfind('/');
        const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : real.substr(0, slash);
        // Another user's file (a system-wide one, a friend's) is theirs to
        // change, even for a user who could: a Save would make it his own.
        struct stat st;
        return ::stat(real.c_str(), &st) == 0 && st.st_uid == ::geteuid() && ::access(real.c_str(), W_OK) == 0
               && ::access(folder.c_str(), W_OK | X_OK) == 0;
    };
    files.identity = [](const std::string& path) {
        char* real = ::realpath(path.c_str(), nullptr);
        if (!real)
            return path;
        std::string out(real);
        std::free(real);
        return out;
    };
    files.scriptPath = expandTilde("~/.wevelrc");
    return files;
}

void readScriptDocument(std::string text, ScriptDocument& doc, std::vector<WorldRecord>& worlds,
                        const FileAccess* files)
{
    doc = ScriptDocument{};
    doc.text = std::move(text);
    worlds.clear();
    reserveWorlds(worlds, doc.text);
    // A place per world, as the worlds have: regrowing copied them all and
    // faulted in fresh pages each time.
    doc.worldPlaces.reserve(worlds.capacity());
    adviseHugePages(doc.worldPlaces.data(), doc.worldPlaces.capacity() * sizeof(WorldPlace));
    DocumentReader reader(doc, worlds, files);
    reader.readFile(0, 0);
    mergeRedefinedWorlds(doc, worlds, reader.linesRepeat());
}

ScriptRead readScriptText(std::string text, const FileAccess* files)
{
    ScriptRead read;
    readScriptDocument(std::move(text), read.doc, read.worlds, files);
    return read;
}

std::optional<WorldRecord> worldAt(const ScriptDocument& doc, LineSpan line)
{
    std::optional<WorldRecord> world;
    bool done = false;
    forEachScriptLine(fileText(doc, line.file).substr(line.begin, line.end - line.begin), [&](const ScriptLine& l) {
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

// The lines of world `index` other than its first and last, in the order
// the client runs them.
std::pair<std::vector<std::pair<std::uint32_t, LineSpan>>::const_iterator,
          std::vector<std::pair<std::uint32_t, LineSpan>>::const_iterator>
otherLinesOf(const ScriptDocument& doc, std::uint32_t index)
{
    return std::equal_range(doc.otherDefinitions.begin(), doc.otherDefinitions.end(),
                            std::make_pair(index, LineSpan{}),
                            [](const auto& a, const auto& b) { return a.first < b.first; });
}

// The world of lines `lines`, each redefining the one before.
std::optional<WorldRecord> worldOfLines(const ScriptDocument& doc, const std::vector<LineSpan>& lines)
{
    std::optional<WorldRecord> world;
    for (const LineSpan& line : lines) {
        std::optional<WorldRecord> next = worldAt(doc, line);
        if (!next)
            continue;
        world = world ? redefinedWorld(*world, *next) : std::move(*next);
    }
    return world;
}

// Every line of world `index`, in the order the client runs them, the
// deciding one last. (A first line run again by a file loaded twice decides
// the world: it goes last.)
std::vector<LineSpan> linesOf(const ScriptDocument& doc, std::uint32_t index)
{
    const WorldPlace& place = doc.worldPlaces[index];
    std::vector<LineSpan> lines;
    if (!(place.last == place.first))
        lines.push_back(place.first);
    const auto [from, to] = otherLinesOf(doc, index);
    for (auto it = from; it != to; ++it)
        lines.push_back(it->second);
    lines.push_back(place.last);
    return lines;
}

} // namespace

WorldRecord worldAsRead(const ScriptDocument& doc, std::uint32_t index)
{
    const WorldPlace& place = doc.worldPlaces[index];
    if (place.first == place.last && otherLinesOf(doc, index).first == otherLinesOf(doc, index).second)
        return worldAt(doc, place.last).value_or(WorldRecord{});
    return worldOfLines(doc, linesOf(doc, index)).value_or(WorldRecord{});
}

bool rowReadOnly(const ScriptDocument& doc, const std::vector<WorldRecord>& worlds, std::size_t row)
{
    const std::uint32_t source = worlds[row].source();
    return source < doc.worldPlaces.size() && !doc.loaded.empty() && !worldWritable(doc, source);
}

bool rowMayMove(const ScriptDocument& doc, const std::vector<WorldRecord>& worlds, std::size_t from, std::size_t to)
{
    if (from >= worlds.size() || to >= worlds.size())
        return false;
    for (std::size_t row = std::min(from, to); row <= std::max(from, to); ++row)
        if (rowReadOnly(doc, worlds, row))
            return false;
    return true;
}

std::string_view rowFile(const ScriptDocument& doc, const std::vector<WorldRecord>& worlds, std::size_t row)
{
    const std::uint32_t source = worlds[row].source();
    if (source < doc.worldPlaces.size()) {
        const std::uint32_t file = doc.worldPlaces[source].last.file;
        if (file > 0)
            return doc.loaded[file - 1].shown;
    }
    return "~/.wevelrc";
}

std::string_view newWorldFile(const ScriptDocument& doc, const std::vector<WorldRecord>& worlds, std::size_t row)
{
    const auto fileOf = [&](std::size_t i) -> std::optional<std::uint32_t> {
        const std::uint32_t source = worlds[i].source();
        if (source >= doc.worldPlaces.size())
            return std::nullopt;
        return doc.worldPlaces[source].first.file;
    };
    std::optional<std::uint32_t> file;
    for (std::size_t i = std::min(row, worlds.size()); i-- > 0 && !file;)
        file = fileOf(i);
    for (std::size_t i = row; i < worlds.size() && !file; ++i)
        file = fileOf(i);
    if (!file || *file == 0 || !fileWritable(doc, *file))
        return "~/.wevelrc";
    return doc.loaded[*file - 1].shown;
}

std::size_t newWorldRow(const ScriptDocument& doc, const std::vector<WorldRecord>& worlds, std::size_t after)
{
    std::size_t row = std::min(after + 1, worlds.size());
    if (after < worlds.size() && rowReadOnly(doc, worlds, after))
        while (row < worlds.size() && rowReadOnly(doc, worlds, row))
            ++row;
    return row;
}

bool worldWritable(const ScriptDocument& doc, std::uint32_t index)
{
    if (doc.loaded.empty())
        return true;
    for (const LineSpan& line : linesOf(doc, index))
        if (!fileWritable(doc, line.file))
            return false;
    return true;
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
    std::string line(settingDescription(key).newLine);
    line.append(value).push_back('\n');
    return line;
}

// Whether `line` holds a world in the client's saved form.
bool inSavedForm(const ScriptDocument& doc, LineSpan line)
{
    bool saved = false, done = false;
    forEachScriptLine(fileText(doc, line.file).substr(line.begin, line.end - line.begin), [&](const ScriptLine& l) {
        if (done || l.kind != ScriptLine::Kind::Command)
            return;
        done = true;
        saved = readCommand(l.text).saved.has_value();
    });
    return saved;
}

// Whether `line` reads back as `world`: the same values, and a type flag
// in both or neither (a world made in the window lacks the keys a line
// read has empty).
// Loosely, an empty type flag may read back as none (the saved form has no
// such thing).
bool readsBackAs(const std::string& line, const WorldRecord& world, bool loosely = false)
{
    const ScriptRead back = readScriptText(line);
    if (back.worlds.size() != 1)
        return false;
    if (back.worlds.front().has(WorldKey::Type) != world.has(WorldKey::Type)
        && !(loosely && world.value(WorldKey::Type).empty()))
        return false;
    for (std::size_t k = 0; k < kWorldKeyCount; ++k)
        if (back.worlds.front().value(static_cast<WorldKey>(k)) != world.value(static_cast<WorldKey>(k)))
            return false;
    return true;
}

// `world` written in the form of `like`, a line of the script or a file it
// loads: a line of the client's saved form stays one. Where that form
// cannot hold the world, the other one does: a command line cannot give a
// character without a host (a world that took its host from a later line
// naming it alone), and the saved form keeps no local address.
std::string worldLineLike(const ScriptDocument& doc, LineSpan like, const WorldRecord& world)
{
    const bool saved = inSavedForm(doc, like);
    std::string line;
    saved ? appendSavedWorldLine(line, world) : appendWorldLine(line, world);
    if (readsBackAs(line, world))
        return line;
    std::string other;
    saved ? appendWorldLine(other, world) : appendSavedWorldLine(other, world);
    if (readsBackAs(other, world))
        return other;
    // Neither holds it exactly: one that keeps every value, an empty type
    // flag aside.
    return readsBackAs(line, world, true) || !readsBackAs(other, world, true) ? line : other;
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
    return !(worldAsRead(doc, world.source()) == world);
}

// Whether the deciding line of world `index` alone gives the world the
// client has: not so when earlier lines give fields it leaves out.
bool lastLineStandsAlone(const ScriptDocument& doc, std::uint32_t index)
{
    const WorldPlace& place = doc.worldPlaces[index];
    if (place.first == place.last && otherLinesOf(doc, index).first == otherLinesOf(doc, index).second)
        return true;
    const std::optional<WorldRecord> last = worldAt(doc, place.last);
    return last && *last == worldAsRead(doc, index);
}

// Where a line that would go after `line` goes when the file of `line` may
// not be changed: after the line that loads that file, in the first file
// up the chain a Save may change.
LineSpan writableLineFor(const ScriptDocument& doc, LineSpan line)
{
    while (!fileWritable(doc, line.file))
        line = doc.loaded[line.file - 1].loadedBy;
    return line;
}

// The changes of one file, from changes proposed to any: those of other
// files are passed over.
class ChangeList {
public:
    ChangeList(const ScriptDocument& doc, std::uint32_t file) : doc_(doc), file_(file), text_(fileText(doc, file)) {}

    // A comment inside a joined command is the player's, not the command's:
    // it stays where it stood, before what replaces the command.
    void replace(LineSpan span, std::string bytes)
    {
        if (span.file != file_ || !writable_)
            return;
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
        if (span.file != file_ || !writable_)
            return;
        if (span.end == text_.size() && (span.end == span.begin || text_[span.end - 1] != '\n')
            && !(line.size() >= 2 && line[line.size() - 2] == '\n'))
            line.pop_back();
        replace(span, std::move(line));
    }

    void insertLine(std::uint32_t file, std::size_t at, std::string line, int order)
    {
        if (file != file_ || !writable_)
            return;
        // A file whose last line has no line feed gets one first.
        if (at == text_.size() && !text_.empty() && text_.back() != '\n' && !endFed_) {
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
        const std::string_view text = text_;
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
        const std::string_view part = fileText(doc_, span.file).substr(span.begin, span.end - span.begin);
        LineScanner lines(part);
        while (!lines.atEnd()) {
            const LineBounds b = lines.next();
            f(part.substr(b.start, b.end - b.start), b.start != 0 && isCommentLine(part.substr(b.start)));
        }
    }

    std::string commentLinesIn(LineSpan span) const
    {
        // Most spans are one line, with no line feed before their end.
        const std::string_view part = text_.substr(span.begin, span.end - span.begin);
        if (part.size() < 2 || part.find('\n') >= part.size() - 1)
            return {};
        std::string out;
        forEachPhysicalLine(span, [&](std::string_view line, bool comment) {
            if (comment)
                out.append(line);
        });
        return out;
    }

public:
    bool empty() const { return changes_.empty(); }

private:
    const ScriptDocument& doc_;
    const std::uint32_t file_;
    const std::string_view text_;
    // A file the user cannot change is never written: nothing is proposed to it.
    const bool writable_ = fileWritable(doc_, file_);
    std::vector<Change> changes_;
    bool endFed_ = false;
};

} // namespace

ValuesToWrite valuesToWrite(const ScriptDocument& doc, const ScriptSettings& now,
                            const std::vector<WorldRecord>& worlds)
{
    ValuesToWrite v;
    for (const SettingDescription& setting : kSettings)
        if (now[setting.key] != doc.settings[setting.key])
            v.settings.push_back(setting.key);
    const WorldSorting s = sortWorlds(doc, worlds);
    for (std::size_t i : s.order)
        if (changedFromScript(doc, worlds[i]))
            v.worlds.push_back(i);
    v.worlds.insert(v.worlds.end(), s.added.begin(), s.added.end());
    std::sort(v.worlds.begin(), v.worlds.end());
    return v;
}

namespace {

// Proposes every change a Save makes to any file; `changes` keeps those of its own.
void collectChanges(const ScriptDocument& doc, const ScriptSettings& now, const std::vector<WorldRecord>& worlds,
                    ChangeList& changes)
{
    // Settings: only those the user changed, each in the line that decides it.
    for (std::size_t k = 0; k < kSettingCount; ++k) {
        const SettingKey key = kSettings[k].key;
        const std::string& value = now[key];
        if (value == doc.settings[key])
            continue;
        if (kSettings[k].kind == SettingKind::Folder && value.empty()) {
            // No folder: the lines that set one go ("/lcd" alone would only
            // print the folder at every start).
            for (const LineSpan& line : doc.folderLines)
                changes.remove(line);
            continue;
        }
        const std::optional<SettingPlace>& place = doc.deciding[k];
        if (place && !fileWritable(doc, place->line.file)) {
            // Decided in a file the user cannot change: a line after the one
            // that loads it decides it from then on.
            const LineSpan after = writableLineFor(doc, place->line);
            changes.insertLine(after.file, after.end, settingLine(key, value), static_cast<int>(k));
        } else if (place && place->value) {
            const bool bare = place->value->begin == place->value->end; // "/cd" alone
            changes.replace(*place->value, (bare ? " " : "") + value);
        } else if (place) {
            changes.replaceLine(place->line, settingLine(key, value));
        } else {
            changes.insertLine(0, doc.firstCommand, settingLine(key, value), static_cast<int>(k));
        }
    }

    // Worlds.
    const auto& places = doc.worldPlaces;
    const WorldSorting s = sortWorlds(doc, worlds);
    const auto removeOtherDefinitions = [&](std::uint32_t world) {
        const auto [from, to] = otherLinesOf(doc, world);
        for (auto it = from; it != to; ++it)
            changes.remove(it->second);
    };
    const auto removeAllBut = [&](std::uint32_t world, LineSpan kept) {
        for (const LineSpan& line : linesOf(doc, world))
            if (!(line == kept))
                changes.remove(line);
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
        const bool several = !(places[own].last == places[own].first)
                             || otherLinesOf(doc, own).first != otherLinesOf(doc, own).second;
        if (slot == own) {
            if (!changed)
                continue;
            // The deciding line rewritten, where the lines before it still
            // give the world the client ends with. Otherwise (a world renamed,
            // which would leave the others defining the old name; a field
            // emptied or a flag dropped, which an earlier line would still
            // give) its new line takes the first one's place, and the others go.
            const std::string line = worldLineLike(doc, places[own].last, world);
            if (several) {
                std::vector<LineSpan> before = linesOf(doc, own);
                before.pop_back();
                std::optional<WorldRecord> result = worldOfLines(doc, before);
                const ScriptRead written = readScriptText(line);
                if (!written.worlds.empty() && result)
                    result = redefinedWorld(*result, written.worlds.front());
                const bool renamed = !equalsIgnoreCase(worldAsRead(doc, own).value(WorldKey::World),
                                                       world.value(WorldKey::World));
                if (renamed || !result || written.worlds.empty() || !(*result == world)) {
                    changes.replaceLine(places[own].first, worldLineLike(doc, places[own].first, world));
                    removeAllBut(own, places[own].first);
                    continue;
                }
            }
            changes.replaceLine(places[own].last, line);
            continue;
        }
        std::string line;
        if (changed || !lastLineStandsAlone(doc, own)) {
            line = worldLineLike(doc, places[own].last, world);
        } else {
            line = changes.withoutCommentLines(places[own].last);
            if (line.empty() || line.back() != '\n')
                line.push_back('\n');
        }
        changes.replaceLine(places[slot].first, std::move(line));
        // Its first line is the place of another world now.
        removeAllBut(own, places[own].first);
    }
    // New worlds in list order, so that the client's list has the window's
    // order (and its first world): one the list shows between worlds of the
    // script goes right after the line that takes the place of the world
    // before it, in that world's file and form; one shown before them all
    // right before the first such line; one shown after them all after the
    // last world line of the last world's file. Never after the line where
    // the client stops reading a file, and never into a file the user cannot
    // change (then after the line that loads it).
    int order = static_cast<int>(kSettingCount);
    std::size_t next = 0; // the first kept world after the new one, in s.order
    for (std::size_t i : s.added) {
        while (next < s.order.size() && s.order[next] < i)
            ++next;
        LineSpan at;   // the new line goes at at.end, in at.file
        LineSpan like; // the line whose form it takes
        if (slots.empty()) {
            const std::size_t end = doc.worldsEnd != std::string::npos ? doc.worldsEnd : doc.readEnd;
            at = LineSpan{end, end, 0};
        } else if (next == 0) {
            like = places[slots[0]].first;
            at = LineSpan{like.begin, like.begin, like.file};
        } else {
            like = places[slots[next - 1]].first;
            at = like;
            if (next == s.order.size()) {
                // After the last world line of that file: the lines that
                // redefine worlds there stay before it.
                const std::size_t end = like.file == 0 ? doc.worldsEnd : doc.loaded[like.file - 1].worldsEnd;
                if (end != std::string::npos && end > at.end)
                    at = LineSpan{end, end, like.file};
            }
        }
        if (!fileWritable(doc, at.file)) {
            at = writableLineFor(doc, at);
            like = at;
            if (next == 0)
                at.end = at.begin; // before the line that loads them all
        }
        const std::string line = slots.empty() || !fileWritable(doc, like.file) ? worldLineLike(doc, {}, worlds[i])
                                                                                : worldLineLike(doc, like, worlds[i]);
        changes.insertLine(at.file, at.end, line, order++);
    }
}

} // namespace

bool writeEditedFile(const ScriptDocument& doc, std::uint32_t file, const ScriptSettings& now,
                     const std::vector<WorldRecord>& worlds, const ByteSink& sink)
{
    ChangeList changes(doc, file);
    collectChanges(doc, now, worlds, changes);
    return changes.writeTo(sink);
}

bool writeEditedScript(const ScriptDocument& doc, const ScriptSettings& now,
                       const std::vector<WorldRecord>& worlds, const ByteSink& sink)
{
    return writeEditedFile(doc, 0, now, worlds, sink);
}

std::string editedFile(const ScriptDocument& doc, std::uint32_t file, const ScriptSettings& now,
                       const std::vector<WorldRecord>& worlds)
{
    std::string out;
    writeEditedFile(doc, file, now, worlds, [&out](std::string_view piece) {
        out.append(piece);
        return true;
    });
    return out;
}

std::vector<std::uint32_t> changedFiles(const ScriptDocument& doc, const ScriptSettings& now,
                                        const std::vector<WorldRecord>& worlds)
{
    std::vector<std::uint32_t> files;
    for (std::uint32_t f = 0; f < fileCount(doc); ++f) {
        ChangeList changes(doc, f);
        collectChanges(doc, now, worlds, changes);
        if (!changes.empty())
            files.push_back(f);
    }
    return files;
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
