// Review before Save on a long script, without the window: a script of N
// lines (hand-written settings and comments among its worlds) read, then
//   one     - one world's port changed in the middle
//   ends    - besides, a world near the top deleted and one added at the end,
//             so the lines compared are nearly the whole script
//   reorder - every world of the second half moved one place up (many
//             scattered changes)
// and reviewSave timed (the edited bytes made and compared), median of 7.
//
//   review_bench [LINES]   (5000 by default)

#include "BenchUtil.h"
#include "SaveReview.h"
#include "ScriptDocument.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

int main(int argc, char** argv)
{
    const int lines = argc > 1 ? std::atoi(argv[1]) : 5000;
    std::string script = "; my script\n/visual on\n/set isize=4\n";
    for (int i = 0; i < lines - 3; ++i)
        script += i % 10 == 9 ? "; a comment between worlds\n"
                              : "/addworld -Ttiny W" + std::to_string(i) + " ch" + std::to_string(i) + " pw h"
                                    + std::to_string(i) + ".example.org " + std::to_string(1000 + i % 60000) + "\n";
    const wevel::ScriptRead read = wevel::readScriptText(script);
    for (const char* mode : {"one", "ends", "reorder"}) {
        std::vector<wevel::WorldRecord> worlds = read.worlds;
        const std::string m = mode;
        worlds[worlds.size() / 2].set(wevel::WorldKey::Port, "4242");
        if (m == "ends") {
            worlds.erase(worlds.begin() + 3);
            worlds.push_back(wevel::makeEditorWorld("", "New", "", "", "new.example.org", "4000"));
        }
        if (m == "reorder")
            for (std::size_t i = worlds.size() / 2; i + 1 < worlds.size(); i += 2)
                std::swap(worlds[i], worlds[i + 1]);
        std::vector<double> times;
        std::size_t removed = 0, added = 0;
        for (int run = 0; run < 7; ++run) {
            const double start = bench::nowMs();
            const std::vector<wevel::FileReview> reviews = wevel::reviewSave(read.doc, read.doc.settings, worlds);
            times.push_back(bench::nowMs() - start);
            removed = reviews.empty() ? 0 : reviews[0].removed;
            added = reviews.empty() ? 0 : reviews[0].added;
        }
        std::printf("%d lines, %-7s: %zu removed, %zu added, review_ms %.2f, peak_rss_kib %ld\n", lines, mode, removed,
                    added, bench::median(times), bench::peakRssKiB());
    }
    return 0;
}
