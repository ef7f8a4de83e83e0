/*
 * Turns the Review's hunks into unified diff text. For each file it writes the --- and +++ lines,
 * with /dev/null as the old name of a file the Save creates, then per hunk a header whose starts
 * and counts come from the line numbers its lines carry, then each line with its mark. Unless
 * passwords are to be shown, each line passes through withoutPassword, which hides the password of
 * a line that defines a world.
 */
#include "CommandLine.h"

#include "ScriptReader.h"

using wevel::WorldKey;

namespace {

// A line of the diff with the password of a world line it holds hidden.
std::string withoutPassword(std::string line)
{
    // The line is read as a client command; only a world definition can hold a password, so every
    // other kind is returned unchanged.
    const wevel::CommandReading r = wevel::readCommand(line);
    if (r.kind != wevel::CommandReading::Kind::World)
        return line;
    constexpr std::string_view kHidden = "********";
    const char* begin = line.data();
    // The password view is used for an in-place replacement only when it points inside this line's
    // own buffer, which gives its offset directly. A six-byte password starting at byte 20 has
    // bytes 20 to 25 replaced by eight asterisks, so its length is not shown either.
    if (!r.password.empty() && r.password.data() >= begin && r.password.data() + r.password.size() <= begin + line.size())
        return line.replace(static_cast<std::size_t>(r.password.data() - begin), r.password.size(), kHidden);
    if (r.saved && !r.saved->value(WorldKey::Pass).empty()) {
        const std::string_view pass = r.saved->value(WorldKey::Pass);
        // Otherwise the password is looked for as a quoted string.
        if (const std::size_t at = line.find("\"" + std::string(pass) + "\""); at != std::string::npos)
            return line.replace(at + 1, pass.size(), kHidden);
        // Written with escapes: the whole line stands for it.
        return "/test addworld(" + std::string(kHidden) + ")";
    }
    return line;
}

} // namespace

std::string unifiedDiff(const std::vector<wevel::FileReview>& reviews, bool showPasswords)
{
    std::string out;
    for (const wevel::FileReview& r : reviews) {
        out += "--- " + (r.created ? std::string("/dev/null") : r.file) + "\n";
        out += "+++ " + r.file + "\n";
        for (const wevel::DiffHunk& h : r.hunks) {
            // Each side starts at the first line carrying a number on that side and counts those
            // lines. Kept (3,3), removed (4,-) and added (-,4) give "@@ -3,2 +3,2 @@".
            std::size_t oldStart = 0, newStart = 0, oldCount = 0, newCount = 0;
            for (const wevel::DiffLine& l : h.lines) {
                if (l.oldNumber) {
                    if (!oldStart)
                        oldStart = l.oldNumber;
                    ++oldCount;
                }
                if (l.newNumber) {
                    if (!newStart)
                        newStart = l.newNumber;
                    ++newCount;
                }
            }
            // An empty side names the line before it, as diff does.
            if (!oldCount && !h.lines.empty())
                oldStart = h.lines.front().newNumber ? h.lines.front().newNumber - 1 : 0;
            if (!newCount && !h.lines.empty())
                newStart = h.lines.front().oldNumber ? h.lines.front().oldNumber - 1 : 0;
            out += "@@ -" + std::to_string(oldStart) + "," + std::to_string(oldCount) + " +" + std::to_string(newStart)
                   + "," + std::to_string(newCount) + " @@\n";
            for (const wevel::DiffLine& l : h.lines) {
                out += l.kind == wevel::DiffLine::Kind::Kept    ? ' '
                       : l.kind == wevel::DiffLine::Kind::Added ? '+'
                                                                : '-';
                out += (showPasswords ? l.text : withoutPassword(l.text)) + "\n";
            }
        }
    }
    return out;
}

