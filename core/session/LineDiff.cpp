/*
 * Compares two texts line by line and returns the differing parts as hunks. Both texts are split
 * into lines that keep their line feed, and the shared first and last lines are set aside. The
 * rest is compared with Myers' shortest edit, bounded in size; past that bound, or when one side
 * is empty, the old middle is all removed and the new middle all added. Each change is then shown
 * with `context` kept lines on each side, and runs of shown steps become hunks numbered from 1 in
 * the old and new text.
 */
#include "LineDiff.h"

#include <algorithm>

namespace wevel {

namespace {

// The lines of `text`, each with its line feed.
std::vector<std::string_view> splitLines(std::string_view text)
{
    // Empty text has no lines; a last line without a feed is kept as it is, so "a\nb" gives "a\n"
    // and "b". Lines compare with their feed, so "b" and "b\n" differ.
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        const std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
        lines.push_back(text.substr(start, next - start));
        start = next;
    }
    return lines;
}

std::string withoutLineFeed(std::string_view line)
{
    // Only a single '\n' is cut; a '\r' before it stays in the text.
    if (!line.empty() && line.back() == '\n')
        line.remove_suffix(1);
    return std::string(line);
}

enum class Step { Keep, Remove, Add };

// The shortest edit turning `a` into `b` (Myers' comparison), or nothing
// when it takes more than `limit` lines removed and added: the work and the
// memory grow with the square of that number.
bool shortestEdit(const std::vector<std::string_view>& a, const std::vector<std::string_view>& b, std::size_t limit,
                  std::vector<Step>& steps)
{
    const long n = static_cast<long>(a.size());
    const long m = static_cast<long>(b.size());
    // The bound on edits also cannot exceed n + m, so small inputs keep small arrays.
    const long most = std::min<long>(n + m, static_cast<long>(limit));
    // v[k + offset]: how far along `a` the furthest path on diagonal k got.
    const long offset = most + 1;
    std::vector<long> v(static_cast<std::size_t>(2 * offset + 1), 0);
    // For each number of edits d, the part of v (diagonals -d-1 .. d+1)
    // as it stood before step d, to walk the path back.
    std::vector<std::vector<long>> trace;
    long found = -1;
    for (long d = 0; d <= most && found < 0; ++d) {
        // Each snapshot keeps 2d+3 values, diagonals -d-1 to d+1, which is why the walk back
        // indexes it at k + d + 1.
        trace.emplace_back(v.begin() + (offset - d - 1), v.begin() + (offset + d + 2));
        for (long k = -d; k <= d; k += 2) {
            // Coming from diagonal k+1 keeps x and adds a line of b; coming from k-1 moves x on by
            // one and removes a line of a. The side that got further along a is taken.
            long x = (k == -d || (k != d && v[static_cast<std::size_t>(offset + k - 1)]
                                                < v[static_cast<std::size_t>(offset + k + 1)]))
                         ? v[static_cast<std::size_t>(offset + k + 1)]
                         : v[static_cast<std::size_t>(offset + k - 1)] + 1;
            long y = x - k;
            while (x < n && y < m && a[static_cast<std::size_t>(x)] == b[static_cast<std::size_t>(y)]) {
                ++x;
                ++y;
            }
            v[static_cast<std::size_t>(offset + k)] = x;
            if (x >= n && y >= m) {
                found = d;
                break;
            }
        }
    }
    if (found < 0)
        return false;
    long x = n;
    long y = m;
    std::vector<Step> reversed;
    for (long d = found; d > 0; --d) {
        const std::vector<long>& before = trace[static_cast<std::size_t>(d)];
        const auto at = [&](long k) { return before[static_cast<std::size_t>(k + d + 1)]; };
        const long k = x - y;
        // The choice made going forward is taken again from the same values; x unchanged means the
        // edit was an added line.
        const long previousK = (k == -d || (k != d && at(k - 1) < at(k + 1))) ? k + 1 : k - 1;
        const long previousX = at(previousK);
        const long previousY = previousX - previousK;
        while (x > previousX && y > previousY) {
            reversed.push_back(Step::Keep);
            --x;
            --y;
        }
        reversed.push_back(x == previousX ? Step::Add : Step::Remove);
        x = previousX;
        y = previousY;
    }
    // What is left before the first edit is a run of equal lines.
    while (x > 0 && y > 0) {
        reversed.push_back(Step::Keep);
        --x;
        --y;
    }
    steps.assign(reversed.rbegin(), reversed.rend());
    return true;
}

} // namespace

std::vector<DiffHunk> diffLines(std::string_view before, std::string_view after, std::size_t context)
{
    const std::vector<std::string_view> a = splitLines(before);
    const std::vector<std::string_view> b = splitLines(after);
    std::size_t head = 0;
    while (head < a.size() && head < b.size() && a[head] == b[head])
        ++head;
    std::size_t tail = 0;
    // The end is matched only within what the start left over, so the two shared parts never
    // overlap. Example: "x\ny\n" against "x\n" gives head 1, tail 0, and a middle of one removed
    // line.
    while (tail < a.size() - head && tail < b.size() - head && a[a.size() - 1 - tail] == b[b.size() - 1 - tail])
        ++tail;
    const std::vector<std::string_view> middleA(a.begin() + static_cast<long>(head), a.end() - static_cast<long>(tail));
    const std::vector<std::string_view> middleB(b.begin() + static_cast<long>(head), b.end() - static_cast<long>(tail));

    // The whole comparison as steps, the shared start and end included.
    std::vector<Step> steps(head, Step::Keep);
    std::vector<Step> middle;
    constexpr std::size_t kMostEdits = 2000;
    if (middleA.empty() || middleB.empty() || !shortestEdit(middleA, middleB, kMostEdits, middle)) {
        middle.assign(middleA.size(), Step::Remove);
        middle.insert(middle.end(), middleB.size(), Step::Add);
    }
    steps.insert(steps.end(), middle.begin(), middle.end());
    steps.insert(steps.end(), tail, Step::Keep);

    // Which steps are shown: every change, and `context` kept lines around it.
    std::vector<bool> shown(steps.size(), false);
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (steps[i] == Step::Keep)
            continue;
        // Example: with context 3, a change at step 10 shows steps 7 to 13; two changes up to six
        // kept lines apart share one hunk.
        const std::size_t from = i >= context ? i - context : 0;
        const std::size_t to = std::min(steps.size(), i + context + 1);
        std::fill(shown.begin() + static_cast<long>(from), shown.begin() + static_cast<long>(to), true);
    }
    std::vector<DiffHunk> hunks;
    std::size_t oldLine = 0;
    std::size_t newLine = 0;
    bool inHunk = false;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        DiffLine line;
        switch (steps[i]) {
        case Step::Keep:
            // Kept lines count in both texts even when hidden, so the numbers stay right after a
            // skipped part; only shown lines copy their text.
            line = {DiffLine::Kind::Kept, ++oldLine, ++newLine, {}};
            if (shown[i])
                line.text = withoutLineFeed(a[oldLine - 1]);
            break;
        case Step::Remove:
            // The braced list is evaluated left to right, so oldLine is raised before the text is
            // read; a removed line has no new number (0), an added one no old number.
            line = {DiffLine::Kind::Removed, ++oldLine, 0, withoutLineFeed(a[oldLine - 1])};
            break;
        case Step::Add:
            line = {DiffLine::Kind::Added, 0, ++newLine, withoutLineFeed(b[newLine - 1])};
            break;
        }
        // A hidden step ends the current hunk, so the next shown step opens a new one.
        if (!shown[i]) {
            inHunk = false;
            continue;
        }
        if (!inHunk)
            hunks.emplace_back();
        inHunk = true;
        hunks.back().lines.push_back(std::move(line));
    }
    return hunks;
}

} // namespace wevel
