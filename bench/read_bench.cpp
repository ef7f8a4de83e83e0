// The load of a startup script without the window, as the controller does
// it when it opens: the file's stamp, readWholeFile, the hash of the bytes
// read (to notice a change by someone else at Save), then readScriptText
// into the settings, a std::vector<WorldRecord> and the script held for
// Save, with where each setting and world stands in it.
//
//   read_bench FILE [ROUNDS]
//
// Prints one line per round on standard error ("read ms, hash ms, parse ms")
// and a summary on standard output: world count, bytes of the script held, medians, peak
// resident memory.
// A FILE that does not exist loads as an empty script, which gives the
// memory baseline of the program itself.

#include "AtomicFile.h"
#include "BenchUtil.h"
#include "FileStamp.h"
#include "ScriptDocument.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: read_bench FILE [ROUNDS]\n");
        return 2;
    }
    const std::string path = argv[1];
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 1;

    std::vector<double> readMs, hashMs, parseMs;
    std::size_t worlds = 0;
    std::size_t kept = 0; // the script read, held for Save
    std::size_t bytes = 0;
    for (int r = 0; r < rounds; ++r) {
        const double t0 = bench::nowMs();
        wevel::FileStamp stamp = wevel::stampOf(path);
        std::string contents;
        bool missing = false;
        if (const wevel::FileResult e = wevel::readWholeFile(path, contents, &missing)) {
            std::fprintf(stderr, "read_bench: %s\n", e->message.c_str());
            return 1;
        }
        const double t1 = bench::nowMs();
        stamp.hash = wevel::hashBytes(contents);
        const double t2 = bench::nowMs();
        const wevel::ScriptRead loaded = wevel::readScriptText(std::move(contents));
        const double t3 = bench::nowMs();
        readMs.push_back(t1 - t0);
        hashMs.push_back(t2 - t1);
        parseMs.push_back(t3 - t2);
        worlds = loaded.worlds.size();
        kept = loaded.doc.text.size();
        bytes = static_cast<std::size_t>(stamp.size);
        std::fprintf(stderr, "round %d: read %.2f ms, hash %.2f ms, parse %.2f ms (hash %016llx)\n", r + 1,
                     t1 - t0, t2 - t1, t3 - t2, static_cast<unsigned long long>(stamp.hash));
    }
    std::printf("bytes %zu worlds %zu script_bytes %zu read_ms %.2f hash_ms %.2f parse_ms %.2f peak_rss_kib %ld\n",
                bytes, worlds, kept, bench::median(readMs), bench::median(hashMs), bench::median(parseMs),
                bench::peakRssKiB());
    return 0;
}
