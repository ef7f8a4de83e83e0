/*
 * Writes a session's unsaved edit steps to a text file beside the script and reads them back, so
 * that a later session can replay them. keepUnsavedChanges takes the steps from the session
 * through unsavedChangesOf, turns them into text with unsavedChangesText and writes that text
 * atomically. findUnsavedChanges reads the file and parses it back with parseUnsavedChanges. The
 * text is a header line, a "kept" line, one line per step with that step's world lines after it,
 * and a closing "end" line. changesMisfit replays the steps on a copy of the session, checking
 * each with stepMisfit before applyStep runs it; applyUnsavedChanges runs them on the session
 * itself, and reviewUnsavedChanges runs them on a copy and asks reviewSave what a Save would
 * change.
 */
#include "UnsavedChanges.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <unistd.h>

namespace wevel {

namespace {

// The parser refuses any text whose first line differs from this one.
constexpr std::string_view kFirstLine = "wevelconf unsaved changes 1";

// The settings by a name of their own, so that the file does not depend on
// the order of the keys.
constexpr std::array<std::string_view, kSettingCount> kSettingNames = {"visual", "isize",    "more",
                                                                       "redef",  "matching", "folder"};
// Ties the name table to the keys: Folder must be the last key, so that setting indices run from 0
// up to kSettingCount - 1.
static_assert(static_cast<std::size_t>(SettingKey::Folder) + 1 == kSettingCount);

// Indexed by the numeric value of SessionStep::Origin both when writing and when casting a parsed
// index back, so this order must follow the enum's order.
constexpr std::array<std::string_view, 6> kOriginNames = {"editor", "duplicate", "paste", "up", "down", "drag"};

// A value as one word of a line: every byte that is not a visible ASCII
// character as %XX, the empty value as "-".
std::string encoded(std::string_view value)
{
    // Writing "-" for the empty value means no field is ever an empty word, so the parser's split
    // on single spaces keeps every field in its place.
    if (value.empty())
        return "-";
    std::string out;
    for (const char c : value) {
        const auto b = static_cast<unsigned char>(c);
        // A space, control or non-ASCII byte, or '%', would break the word or the decoding. A lone
        // "-" is escaped too, so that it is not read back as the empty value. For example, "a b%"
        // becomes "a%20b%25", and "-" becomes "%2D".
        if (b <= 0x20 || b >= 0x7f || c == '%' || (value.size() == 1 && c == '-')) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", b);
            out += hex;
        } else {
            out += c;
        }
    }
    return out;
}

std::optional<std::string> decoded(std::string_view word)
{
    // Only a word that is exactly "-" stands for the empty value; "--" decodes to itself.
    if (word == "-")
        return std::string();
    std::string out;
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (word[i] != '%') {
            out += word[i];
            continue;
        }
        unsigned value = 0;
        // Two hex digits must follow the '%'; a trailing "%4" or "%" makes the whole word invalid.
        if (i + 2 >= word.size())
            return std::nullopt;
        // Base 16 accepts both upper and lower case digits. Requiring end to reach i + 3 rejects
        // input such as "%4g", where only one digit is read.
        const auto [end, error] = std::from_chars(word.data() + i + 1, word.data() + i + 3, value, 16);
        if (error != std::errc() || end != word.data() + i + 3)
            return std::nullopt;
        out += static_cast<char>(value);
        // Skips the two digits just consumed; the loop's own increment then steps past them.
        i += 2;
    }
    return out;
}

// Splits on every single space, so two spaces in a row give an empty word. A trailing space adds
// no word, because the loop stops once the rest of the line is empty.
std::vector<std::string_view> words(std::string_view line)
{
    std::vector<std::string_view> out;
    while (!line.empty()) {
        const std::size_t space = line.find(' ');
        out.push_back(line.substr(0, space));
        if (space == std::string_view::npos)
            break;
        line.remove_prefix(space + 1);
    }
    return out;
}

template <typename T>
std::optional<T> number(std::string_view word)
{
    T value{};
    // The whole word must be the number: "12x", an empty word and a value out of T's range all
    // give nothing.
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (error != std::errc() || end != word.data() + word.size())
        return std::nullopt;
    return value;
}

std::string worldLine(const WorldRecord& world)
{
    unsigned mask = 0;
    std::string values;
    // A value is written for every key, set or not, so that each world line has exactly 2 +
    // kWorldKeyCount words. The mask records which keys are set; with keys 0 and 2 set, the mask
    // is 1 + 4 = 5.
    for (std::size_t k = 0; k < kWorldKeyCount; ++k) {
        const auto key = static_cast<WorldKey>(k);
        if (world.has(key))
            mask |= 1u << k;
        values += ' ' + encoded(world.value(key));
    }
    return "world " + std::to_string(mask) + values + '\n';
}

std::optional<WorldRecord> parseWorld(std::string_view line)
{
    const std::vector<std::string_view> w = words(line);
    if (w.size() != 2 + kWorldKeyCount || w[0] != "world")
        return std::nullopt;
    const auto mask = number<unsigned>(w[1]);
    // Masks above 255 are refused.
    if (!mask || *mask > 0xff)
        return std::nullopt;
    // Each value set: the world counts as one the user changed, so a Save
    // writes it as the session has it.
    WorldRecord world;
    for (std::size_t k = 0; k < kWorldKeyCount; ++k) {
        const auto value = decoded(w[2 + k]);
        if (!value)
            return std::nullopt;
        // Values of unset keys are still decoded, so a malformed word fails the line, but they are
        // then dropped.
        if ((*mask >> k) & 1u)
            world.set(static_cast<WorldKey>(k), *value);
    }
    return world;
}

template <std::size_t N>
std::optional<std::size_t> nameIndex(const std::array<std::string_view, N>& names, std::string_view word)
{
    for (std::size_t i = 0; i < N; ++i)
        if (names[i] == word)
            return i;
    return std::nullopt;
}

// Whether `step` finds the session as it found the session when made.
std::optional<ChangesMisfit> stepMisfit(const EditSession& session, const SessionStep& step)
{
    const std::vector<WorldRecord>& worlds = session.worlds();
    const auto gone = [&](const WorldRecord& world) {
        return ChangesMisfit{ChangesMisfit::Kind::WorldGone, std::string(world.value(WorldKey::World)), {}};
    };
    // A row holds its world only when it is within the list, the world there equals the recorded
    // one, and the row is not read-only.
    const auto holds = [&](std::size_t row, const WorldRecord& world) {
        return row < worlds.size() && worlds[row] == world && !session.isReadOnly(row);
    };
    switch (step.kind) {
    case SessionStep::Kind::Setting: {
        const std::string& now = session.settings()[step.setting];
        // A setting fits when it still has the value from before the step, or already has the
        // value after it.
        if (now != step.before && now != step.after)
            return ChangesMisfit{ChangesMisfit::Kind::SettingChanged, {}, step.setting};
        return std::nullopt;
    }
    case SessionStep::Kind::AddWorld:
        // Adding only needs the row to be at most the list size, which allows adding at the end.
        // The first added world is named if there is one.
        if (step.row > worlds.size())
            return gone(step.added.empty() ? step.world : step.added.front());
        return std::nullopt;
    case SessionStep::Kind::DeleteWorld:
        if (!holds(step.row, step.world))
            return gone(step.world);
        return std::nullopt;
    case SessionStep::Kind::EditWorld:
        if (!holds(step.row, step.previous))
            return gone(step.previous);
        return std::nullopt;
    case SessionStep::Kind::MoveWorld:
        // A move also needs its target within the list and a move the session itself allows.
        if (!holds(step.row, step.world) || step.to >= worlds.size() || !session.canMove(step.row, step.to))
            return gone(step.world);
        return std::nullopt;
    }
    return std::nullopt;
}

void applyStep(EditSession& session, const SessionStep& step)
{
    switch (step.kind) {
    case SessionStep::Kind::Setting: session.setSetting(step.setting, step.after); break;
    case SessionStep::Kind::AddWorld: {
        std::vector<WorldRecord> added = step.added;
        // The added copies have their source set to WorldRecord::kNoSource before the session
        // receives them.
        for (WorldRecord& world : added)
            world.setSource(WorldRecord::kNoSource);
        session.addWorlds(step.row, std::move(added), step.origin);
        break;
    }
    case SessionStep::Kind::DeleteWorld: session.deleteWorld(step.row); break;
    case SessionStep::Kind::EditWorld: session.editWorld(step.row, step.world); break;
    case SessionStep::Kind::MoveWorld: session.moveWorld(step.row, step.to, step.origin); break;
    }
}

} // namespace

std::string unsavedChangesPath(const std::string& scriptPath)
{
    return scriptPath + ".unsaved";
}

std::string unsavedChangesText(const UnsavedChanges& changes)
{
    std::string text(kFirstLine);
    // The time is written as decimal seconds and read back as int64.
    text += "\nkept " + std::to_string(changes.keptAt) + '\n';
    for (const SessionStep& step : changes.steps) {
        const std::string origin(kOriginNames[static_cast<std::size_t>(step.origin)]);
        switch (step.kind) {
        case SessionStep::Kind::Setting:
            text += "setting " + std::string(kSettingNames[settingIndex(step.setting)]) + ' ' + encoded(step.before)
                    + ' ' + encoded(step.after) + '\n';
            break;
        case SessionStep::Kind::AddWorld:
            // The count lets the parser know how many world lines follow the header.
            text += "add " + std::to_string(step.row) + ' ' + origin + ' ' + std::to_string(step.added.size()) + '\n';
            for (const WorldRecord& world : step.added)
                text += worldLine(world);
            break;
        case SessionStep::Kind::DeleteWorld:
            text += "delete " + std::to_string(step.row) + '\n' + worldLine(step.world);
            break;
        case SessionStep::Kind::EditWorld:
            // An edit keeps two world lines, the world before and the world after; stepMisfit
            // checks the first of them.
            text += "edit " + std::to_string(step.row) + '\n' + worldLine(step.previous) + worldLine(step.world);
            break;
        case SessionStep::Kind::MoveWorld:
            text += "move " + std::to_string(step.row) + ' ' + std::to_string(step.to) + ' ' + origin + '\n'
                    + worldLine(step.world);
            break;
        }
    }
    // The last line says the file is whole.
    text += "end\n";
    return text;
}

std::optional<UnsavedChanges> parseUnsavedChanges(std::string_view text)
{
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        // A text that does not end in a newline counts as cut short and is refused; empty text
        // then fails the size check below.
        if (end == std::string_view::npos)
            return std::nullopt; // cut short
        lines.push_back(text.substr(0, end));
        text.remove_prefix(end + 1);
    }
    // At least the header, the "kept" line and "end" are needed; a file with no steps is still
    // valid.
    if (lines.size() < 3 || lines.front() != kFirstLine || lines.back() != "end")
        return std::nullopt;
    UnsavedChanges changes;
    std::size_t at = 1;
    {
        const std::vector<std::string_view> w = words(lines[at++]);
        const auto kept = w.size() == 2 && w[0] == "kept" ? number<std::int64_t>(w[1]) : std::nullopt;
        if (!kept)
            return std::nullopt;
        changes.keptAt = *kept;
    }
    const auto nextWorld = [&]() -> std::optional<WorldRecord> {
        // Never consumes the last line, so a world line can never be taken from the closing "end".
        if (at + 1 >= lines.size())
            return std::nullopt;
        return parseWorld(lines[at++]);
    };
    // Runs until only "end" is left, so every line in between must parse as part of a step.
    while (at + 1 < lines.size()) {
        const std::vector<std::string_view> w = words(lines[at++]);
        if (w.empty())
            return std::nullopt;
        SessionStep step;
        if (w[0] == "setting" && w.size() == 4) {
            const auto key = nameIndex(kSettingNames, w[1]);
            auto before = decoded(w[2]);
            auto after = decoded(w[3]);
            if (!key || !before || !after)
                return std::nullopt;
            step.kind = SessionStep::Kind::Setting;
            step.setting = static_cast<SettingKey>(*key);
            step.before = std::move(*before);
            step.after = std::move(*after);
        } else if (w[0] == "add" && w.size() == 4) {
            const auto row = number<std::size_t>(w[1]);
            const auto origin = nameIndex(kOriginNames, w[2]);
            const auto count = number<std::size_t>(w[3]);
            // A count of zero is refused, as is a count larger than the number of lines, which no
            // file could hold. For example, "add 3 paste 2" must be followed by two world lines.
            if (!row || !origin || !count || *count == 0 || *count > lines.size())
                return std::nullopt;
            step.kind = SessionStep::Kind::AddWorld;
            step.row = *row;
            step.origin = static_cast<SessionStep::Origin>(*origin);
            for (std::size_t i = 0; i < *count; ++i) {
                auto world = nextWorld();
                if (!world)
                    return std::nullopt;
                step.added.push_back(std::move(*world));
            }
            step.world = step.added.front();
        } else if ((w[0] == "delete" || w[0] == "edit") && w.size() == 2) {
            const auto row = number<std::size_t>(w[1]);
            if (!row)
                return std::nullopt;
            step.row = *row;
            if (w[0] == "delete") {
                step.kind = SessionStep::Kind::DeleteWorld;
                auto world = nextWorld();
                if (!world)
                    return std::nullopt;
                step.world = std::move(*world);
            } else {
                step.kind = SessionStep::Kind::EditWorld;
                auto previous = nextWorld();
                if (!previous)
                    return std::nullopt;
                auto world = nextWorld();
                if (!world)
                    return std::nullopt;
                step.previous = std::move(*previous);
                step.world = std::move(*world);
            }
        } else if (w[0] == "move" && w.size() == 4) {
            const auto row = number<std::size_t>(w[1]);
            const auto to = number<std::size_t>(w[2]);
            const auto origin = nameIndex(kOriginNames, w[3]);
            auto world = nextWorld();
            // The world line is read before the header fields are checked; a failure in either
            // refuses the whole text.
            if (!row || !to || !origin || !world)
                return std::nullopt;
            step.kind = SessionStep::Kind::MoveWorld;
            step.row = *row;
            step.to = *to;
            step.origin = static_cast<SessionStep::Origin>(*origin);
            step.world = std::move(*world);
        } else {
            return std::nullopt;
        }
        changes.steps.push_back(std::move(step));
    }
    return changes;
}

UnsavedChanges unsavedChangesOf(const EditSession& session, std::int64_t now)
{
    UnsavedChanges changes;
    changes.keptAt = now;
    changes.steps = session.unsavedSteps();
    return changes;
}

FileResult keepUnsavedChanges(const EditSession& session, bool keepFormer)
{
    // A clean session returns success without writing, and leaves any file already there
    // untouched.
    if (session.isClean())
        return std::nullopt;
    const std::string path = unsavedChangesPath(session.scriptPath());
    // A missing file is no reason to stop. Any other rename failure stops the keep before anything
    // is written; rename replaces an existing ".old" file.
    if (keepFormer && ::rename(path.c_str(), (path + ".old").c_str()) != 0 && errno != ENOENT)
        return FileError{"cannot rename " + path + " to " + path + ".old: " + std::strerror(errno), errno};
    const std::string text = unsavedChangesText(unsavedChangesOf(session, static_cast<std::int64_t>(std::time(nullptr))));
    // Mode 0600 keeps the file to its owner whatever the script's mode.
    return writeFileAtomically(path, text, mode_t{0600});
}

FileResult dropUnsavedChanges(const std::string& scriptPath)
{
    const std::string path = unsavedChangesPath(scriptPath);
    // Success and an already missing file both count as done.
    if (::unlink(path.c_str()) == 0 || errno == ENOENT)
        return std::nullopt;
    return FileError{"cannot remove " + path + ": " + std::strerror(errno), errno};
}

KeptChanges findUnsavedChanges(const std::string& scriptPath)
{
    KeptChanges found;
    const std::string path = unsavedChangesPath(scriptPath);
    std::string text;
    bool missing = false;
    if (const FileResult error = readWholeFile(path, text, &missing)) {
        found.state = KeptChanges::State::Unreadable;
        found.error = *error;
        return found;
    }
    // No file leaves the state at None.
    if (missing)
        return found;
    auto changes = parseUnsavedChanges(text);
    if (!changes) {
        found.state = KeptChanges::State::Unreadable;
        // Error code 0 marks text that was read but does not parse.
        found.error = FileError{path + " is not a whole file of unsaved changes", 0};
        return found;
    }
    found.state = KeptChanges::State::Found;
    found.changes = std::move(*changes);
    return found;
}

std::optional<ChangesMisfit> changesMisfit(const EditSession& session, const UnsavedChanges& changes)
{
    // Each step is tried on a copy, after the steps before it.
    EditSession trial = session;
    // The copy is given no observer, so that its trial steps are passed to none.
    trial.setObserver(nullptr);
    for (const SessionStep& step : changes.steps) {
        if (auto misfit = stepMisfit(trial, step))
            return misfit;
        // Applying each step after checking it means the next step is checked against the session
        // as the earlier steps left it.
        applyStep(trial, step);
    }
    return std::nullopt;
}

void applyUnsavedChanges(EditSession& session, const UnsavedChanges& changes)
{
    // Steps are applied without checking; changesMisfit is what tells whether they fit.
    for (const SessionStep& step : changes.steps)
        applyStep(session, step);
}

std::vector<FileReview> reviewUnsavedChanges(const EditSession& session, const UnsavedChanges& changes)
{
    EditSession trial = session;
    trial.setObserver(nullptr);
    applyUnsavedChanges(trial, changes);
    std::optional<std::string> templateText;
    // When the script does not exist yet, the review is given the template text the session would
    // make it from.
    if (trial.scriptMissing())
        templateText = trial.templateText();
    return reviewSave(trial.document(), trial.settings(), trial.worlds(), templateText);
}

} // namespace wevel
