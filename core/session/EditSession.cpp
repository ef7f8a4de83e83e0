/*
 * Keeps one script's editing session: the document read, working copies of its settings and world
 * list, and an undo history of SessionStep values. Each change method checks its arguments, builds
 * a step and hands it to push, which drops any redo tail, appends the step, applies it forward and
 * advances done_. Undo and redo replay the same step through apply, backward or forward. clean_
 * holds the step count at the last saved point and is dropped once that point is cut off. Every
 * change to the world list passes through the observer, when one is set, as a closure it runs
 * itself.
 */
#include "EditSession.h"

#include "ScriptReader.h"

#include <algorithm>

namespace wevel {

void EditSession::open(std::string text, const FileAccess* files)
{
    readScriptDocument(std::move(text), doc_, arrayWorlds, files);
    settings_ = doc_.settings;
    // A fresh read starts a new history at zero steps, and clean_ is 0 too, so what was just read
    // counts as saved.
    steps_.clear();
    done_ = 0;
    clean_ = 0;
    if (observer_)
        observer_->historyChanged();
}

std::optional<EditSession::OpenProblem> EditSession::openScript(std::string path)
{
    path_ = std::move(path);
    std::string contents;
    std::optional<OpenProblem> problem;
    // On a failed read the contents are cleared, so the session opens as an empty script; the
    // problem keeps the error and what stands at the path.
    if (const FileResult error = readStamped(path_, contents, stamp_, &missing_)) {
        problem = OpenProblem{*error, kindOfFileAt(path_)};
        contents.clear();
    }
    const FileAccess files = filesOnDisk();
    open(std::move(contents), &files);
    return problem;
}

std::optional<EditSession::OpenProblem> EditSession::reload()
{
    // openScript already resets the history through open (and its historyChanged); sessionReset
    // follows so a face rebuilds everything.
    std::optional<OpenProblem> problem = openScript(path_);
    if (observer_)
        observer_->sessionReset();
    return problem;
}

FileResult EditSession::removeLeftovers() const
{
    // Only writable loaded files are handed over, with the process start time.
    std::vector<std::string> loaded;
    for (const LoadedFile& file : doc_.loaded)
        if (file.writable)
            loaded.push_back(file.path);
    return removeLeftoverTemporaries(path_, processStartTime(), loaded);
}

bool EditSession::changedOnDisk() const
{
    // True as soon as the script or any loaded file no longer matches the stamp taken when it was
    // read.
    if (!stillHolds(path_, stamp_))
        return true;
    return std::any_of(doc_.loaded.begin(), doc_.loaded.end(),
                       [](const LoadedFile& file) { return !stillHolds(file.path, file.stamp); });
}

bool EditSession::isReadOnly(std::size_t row) const
{
    return rowReadOnly(doc_, arrayWorlds, row);
}

std::string_view EditSession::fileOf(std::size_t row) const
{
    return rowFile(doc_, arrayWorlds, row);
}

std::string_view EditSession::fileOfNewWorld(std::size_t row) const
{
    return newWorldFile(doc_, arrayWorlds, row);
}

std::size_t EditSession::rowForNewWorldAfter(std::size_t row) const
{
    return newWorldRow(doc_, arrayWorlds, row);
}

bool EditSession::canMove(std::size_t from, std::size_t to) const
{
    return rowMayMove(doc_, arrayWorlds, from, to);
}

WorldRecord EditSession::duplicateOf(std::size_t row) const
{
    // at() throws std::out_of_range for a row past the end.
    WorldRecord copy = arrayWorlds.at(row);
    copy.set(WorldKey::World, unusedWorldName(copy.value(WorldKey::World)));
    // A world of its own: Save gives it a line of its own.
    copy.setSource(WorldRecord::kNoSource);
    return copy;
}

std::vector<WorldRecord> EditSession::worldsFromLines(std::string text, bool keepTwins) const
{
    std::vector<WorldRecord> pasted = readScriptText(std::move(text)).worlds;
    std::vector<WorldRecord> before; // the pasted worlds named so far
    for (WorldRecord& world : pasted) {
        world.setSource(WorldRecord::kNoSource);
        const auto named = [&](const WorldRecord& w) {
            return equalsIgnoreCase(w.value(WorldKey::World), world.value(WorldKey::World));
        };
        // With keepTwins only earlier pasted worlds count as clashes. Example: pasting "A" then
        // "a" into a list with neither keeps "A" and renames the second to "a-2", since
        // unusedWorldName also checks `before`. A default world name is never renamed.
        const bool clash = (!keepTwins && std::any_of(arrayWorlds.begin(), arrayWorlds.end(), named))
                           || std::any_of(before.begin(), before.end(), named);
        if (clash && !isDefaultWorldName(world.value(WorldKey::World)))
            world.set(WorldKey::World, unusedWorldName(world.value(WorldKey::World), before));
        before.push_back(world);
    }
    return pasted;
}

std::string EditSession::unusedWorldName(std::string_view name, const std::vector<WorldRecord>& alsoTaken) const
{
    // An empty name is numbered as "world", so the first free name is "world-2".
    std::string base(name.empty() ? std::string_view("world") : name);
    long next = 2;
    // A suffix counts only as a dash followed by one to eight digits, which keeps stol within
    // range. "Name-7" continues at 8; "Name-" and "x-123456789" keep their whole text as base,
    // giving "Name--2" and "x-123456789-2".
    if (const std::size_t dash = base.rfind('-'); dash != std::string::npos && dash + 1 < base.size()
                                                  && dash + 10 > base.size()
                                                  && base.find_first_not_of("0123456789", dash + 1) == std::string::npos) {
        next = std::stol(base.substr(dash + 1)) + 1;
        base.resize(dash);
    }
    // Counts up until a candidate matches no world of the list and none of alsoTaken, comparing
    // without letter case.
    for (;; ++next) {
        const std::string candidate = base + '-' + std::to_string(next);
        const auto named = [&](const WorldRecord& w) { return equalsIgnoreCase(w.value(WorldKey::World), candidate); };
        if (std::none_of(arrayWorlds.begin(), arrayWorlds.end(), named)
            && std::none_of(alsoTaken.begin(), alsoTaken.end(), named))
            return candidate;
    }
}

std::optional<std::size_t> EditSession::twinOf(std::string_view name, std::optional<std::size_t> self) const
{
    // An empty name never has a twin.
    if (name.empty())
        return std::nullopt;
    // When self is empty, i != self is true for every row, so all rows are searched; the first
    // match in row order is returned.
    for (std::size_t i = 0; i < arrayWorlds.size(); ++i)
        if (i != self && equalsIgnoreCase(arrayWorlds[i].value(WorldKey::World), name))
            return i;
    return std::nullopt;
}

WorldRecord EditSession::redefinitionOf(std::size_t row, const WorldRecord& world) const
{
    WorldRecord merged = redefinedWorld(arrayWorlds.at(row), world);
    // Changed from its lines, as an edit is: Save writes it anew.
    merged.set(WorldKey::World, std::string(merged.value(WorldKey::World)));
    // Still the world read: Save rewrites its own lines.
    merged.setSource(arrayWorlds[row].source());
    return merged;
}

void EditSession::redefineWorld(std::size_t twin, const WorldRecord& world, std::optional<std::size_t> renamed)
{
    // No step is made for a twin out of range or read-only, for a renamed row equal to the twin,
    // or for a renamed row out of range or read-only.
    if (twin >= arrayWorlds.size() || isReadOnly(twin) || twin == renamed
        || (renamed && (*renamed >= arrayWorlds.size() || isReadOnly(*renamed))))
        return;
    SessionStep step;
    step.kind = SessionStep::Kind::RedefineWorld;
    step.redefined.push_back({twin, arrayWorlds[twin], redefinitionOf(twin, world)});
    // step.world is the merged world, for the face to name the step.
    step.world = step.redefined.front().after;
    if (renamed) {
        step.dropsRenamed = true;
        // The renamed row and its world are kept so that undo can insert it back where it stood.
        step.to = *renamed;
        step.previous = arrayWorlds[*renamed];
    }
    push(std::move(step));
}

void EditSession::pasteRedefining(std::size_t row, std::vector<WorldRecord> worlds)
{
    SessionStep step;
    step.kind = SessionStep::Kind::RedefineWorld;
    step.origin = Origin::Paste;
    // A row past the end is clamped, so the added worlds go at the end.
    step.row = std::min(row, arrayWorlds.size());
    for (WorldRecord& world : worlds) {
        // Twins are looked for only among the list's worlds, not among the worlds pasted before.
        const std::optional<std::size_t> twin = twinOf(world.value(WorldKey::World));
        if (!twin) {
            step.added.push_back(std::move(world));
            continue;
        }
        if (isReadOnly(*twin)) {
            // The new name avoids both the list and the worlds already added by this paste.
            world.set(WorldKey::World, unusedWorldName(world.value(WorldKey::World), step.added));
            step.added.push_back(std::move(world));
            continue;
        }
        // Two pasted worlds of one name were told apart by the reading.
        step.redefined.push_back({*twin, arrayWorlds[*twin], redefinitionOf(*twin, world)});
    }
    // With nothing redefined the paste becomes a plain AddWorld step.
    if (step.redefined.empty()) {
        addWorlds(row, std::move(step.added), Origin::Paste);
        return;
    }
    step.world = step.redefined.front().after;
    push(std::move(step));
}

void EditSession::setSetting(SettingKey key, std::string value)
{
    // Equal to the current value: no step and no notice.
    const std::string now = settings_[key];
    if (value == now)
        return;
    // A change drops the steps undone before it.
    if (clean_ && *clean_ > done_)
        clean_.reset();
    // Dropped by hand here because the merge below does not go through push.
    steps_.resize(done_);
    // The same setting changed again right after: one step, unless the
    // first is the saved state, which must stay reachable.
    if (done_ > 0 && !(clean_ && *clean_ == done_)) {
        SessionStep& last = steps_.back();
        if (last.kind == SessionStep::Kind::Setting && last.setting == key) {
            last.after = value;
            // The merged step changes the setting directly, without apply.
            changeSetting(key, value);
            if (last.after == last.before) {
                // Back where it was: no step at all.
                steps_.pop_back();
                --done_;
            }
            if (observer_)
                observer_->historyChanged();
            return;
        }
    }
    SessionStep step;
    step.kind = SessionStep::Kind::Setting;
    step.setting = key;
    step.before = now;
    step.after = std::move(value);
    push(std::move(step));
}

void EditSession::addWorld(std::size_t row, WorldRecord world, Origin origin)
{
    std::vector<WorldRecord> one;
    one.push_back(std::move(world));
    addWorlds(row, std::move(one), origin);
}

void EditSession::addWorlds(std::size_t row, std::vector<WorldRecord> worlds, Origin origin)
{
    // An empty list makes no step.
    if (worlds.empty())
        return;
    SessionStep step;
    step.kind = SessionStep::Kind::AddWorld;
    step.origin = origin;
    step.row = std::min(row, arrayWorlds.size());
    // The first world names the step, as in "paste 3 worlds".
    step.world = worlds.front();
    step.added = std::move(worlds);
    push(std::move(step));
}

void EditSession::editWorld(std::size_t row, WorldRecord world)
{
    // No step for a row out of range, a read-only row, or a world equal to the one there.
    if (row >= arrayWorlds.size() || isReadOnly(row) || world == arrayWorlds[row])
        return;
    SessionStep step;
    step.kind = SessionStep::Kind::EditWorld;
    step.row = row;
    step.previous = arrayWorlds[row];
    // The world stays the one read: Save rewrites its own lines.
    world.setSource(step.previous.source());
    step.world = std::move(world);
    push(std::move(step));
}

void EditSession::deleteWorld(std::size_t row)
{
    if (row >= arrayWorlds.size() || isReadOnly(row))
        return;
    SessionStep step;
    step.kind = SessionStep::Kind::DeleteWorld;
    step.row = row;
    step.world = arrayWorlds[row];
    push(std::move(step));
}

void EditSession::moveWorld(std::size_t from, std::size_t to, Origin origin)
{
    // No step for a move onto itself, a row out of range, or a move canMove refuses.
    if (from == to || from >= arrayWorlds.size() || to >= arrayWorlds.size() || !canMove(from, to))
        return;
    SessionStep step;
    step.kind = SessionStep::Kind::MoveWorld;
    step.origin = origin;
    step.world = arrayWorlds[from];
    step.row = from;
    step.to = to;
    push(std::move(step));
}

void EditSession::undo()
{
    if (!canUndo())
        return;
    // done_ is lowered first so it indexes the step being undone; redo applies step done_ and then
    // raises it.
    --done_;
    apply(steps_[done_], false);
    if (observer_)
        observer_->historyChanged();
}

void EditSession::redo()
{
    if (!canRedo())
        return;
    apply(steps_[done_], true);
    ++done_;
    if (observer_)
        observer_->historyChanged();
}

void EditSession::markClean()
{
    clean_ = done_;
    if (observer_)
        observer_->historyChanged();
}

std::vector<SessionStep> EditSession::unsavedSteps() const
{
    // A saved state undone past and replaced is out of reach: then the
    // steps from what was read.
    const std::size_t from = clean_ && *clean_ <= done_ ? *clean_ : 0;
    return {steps_.begin() + static_cast<std::ptrdiff_t>(from), steps_.begin() + static_cast<std::ptrdiff_t>(done_)};
}

ValuesToWrite EditSession::valuesToWrite() const
{
    return wevel::valuesToWrite(doc_, settings_, arrayWorlds);
}

std::vector<std::uint32_t> EditSession::changedFiles() const
{
    return wevel::changedFiles(doc_, settings_, arrayWorlds);
}

void EditSession::push(SessionStep step)
{
    // Steps undone are dropped; a saved state among them is out of reach.
    if (clean_ && *clean_ > done_)
        clean_.reset();
    steps_.resize(done_);
    steps_.push_back(std::move(step));
    apply(steps_.back(), true);
    ++done_;
    if (observer_)
        observer_->historyChanged();
}

void EditSession::changeSetting(SettingKey key, const std::string& value)
{
    // Counted here as well as in apply, so a setting step raises changeCount by two; only its
    // growth matters.
    ++changes_;
    settings_[key] = value;
    if (observer_)
        observer_->settingChanged(key);
}

void EditSession::apply(const SessionStep& step, bool forward)
{
    ++changes_;
    // Each mutation is wrapped in a closure, so an observer can surround it with its own notices;
    // without one it runs at once.
    const auto insert = [this](std::size_t row, const WorldRecord& world) {
        const auto change = [&] { arrayWorlds.insert(arrayWorlds.begin() + static_cast<std::ptrdiff_t>(row), world); };
        observer_ ? observer_->worldInserted(row, change) : change();
    };
    const auto remove = [this](std::size_t row) {
        const auto change = [&] { arrayWorlds.erase(arrayWorlds.begin() + static_cast<std::ptrdiff_t>(row)); };
        observer_ ? observer_->worldRemoved(row, change) : change();
    };
    const auto replace = [this](std::size_t row, const WorldRecord& world) {
        const auto change = [&] { arrayWorlds[row] = world; };
        observer_ ? observer_->worldReplaced(row, change) : change();
    };
    const auto move = [this](std::size_t from, std::size_t to) {
        const auto change = [&] {
            const auto at = [this](std::size_t row) { return arrayWorlds.begin() + static_cast<std::ptrdiff_t>(row); };
            // Example: moving row 1 to row 3 rotates rows 1..3 so row 1's world ends at 3 and rows
            // 2 and 3 move up one; moving 3 to 1 rotates rows 1..3 the other way.
            if (from < to)
                std::rotate(at(from), at(from + 1), at(to + 1));
            else
                std::rotate(at(to), at(from), at(from + 1));
        };
        observer_ ? observer_->worldMoved(from, to, change) : change();
    };
    switch (step.kind) {
    case SessionStep::Kind::Setting: changeSetting(step.setting, forward ? step.after : step.before); break;
    case SessionStep::Kind::AddWorld:
        if (forward)
            for (std::size_t i = 0; i < step.added.size(); ++i)
                insert(step.row + i, step.added[i]);
        else
            for (std::size_t i = step.added.size(); i-- > 0;)
                remove(step.row + i);
        break;
    case SessionStep::Kind::DeleteWorld: forward ? remove(step.row) : insert(step.row, step.world); break;
    case SessionStep::Kind::EditWorld: replace(step.row, forward ? step.world : step.previous); break;
    // Undoing a move is the move from `to` back to `row`.
    case SessionStep::Kind::MoveWorld: forward ? move(step.row, step.to) : move(step.to, step.row); break;
    case SessionStep::Kind::RedefineWorld:
        // The rows of the replaced worlds are those before any row goes or
        // comes: they are replaced first, and given back last.
        if (forward) {
            for (const SessionStep::Redefinition& r : step.redefined)
                replace(r.row, r.after);
            if (step.dropsRenamed)
                remove(step.to);
            for (std::size_t i = 0; i < step.added.size(); ++i)
                insert(step.row + i, step.added[i]);
        } else {
            for (std::size_t i = step.added.size(); i-- > 0;)
                remove(step.row + i);
            if (step.dropsRenamed)
                insert(step.to, step.previous);
            for (std::size_t i = step.redefined.size(); i-- > 0;)
                replace(step.redefined[i].row, step.redefined[i].before);
        }
        break;
    }
}

} // namespace wevel
