// A Save without the window: the script read, edited in place (one setting
// and one world changed), then the atomic write.
//
//   save_bench SCRIPT DEST MODE
//
// SCRIPT is read first (not timed). MODE is
//   atomic  - writeFileAtomically(DEST) fed by writeEditedScript, as Save does
//   backup  - saveWithBackup(DEST) the same way, which also keeps DEST.bak
// Prints the time of that in milliseconds (total_ms), and for comparison the
// edit alone into a sink that keeps nothing (fill_ms).

#include "AtomicFile.h"
#include "BenchUtil.h"
#include "ScriptDocument.h"

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 4 || (std::strcmp(argv[3], "atomic") != 0 && std::strcmp(argv[3], "backup") != 0)) {
        std::fprintf(stderr, "usage: save_bench SCRIPT DEST atomic|backup\n");
        return 2;
    }
    const bool backup = std::strcmp(argv[3], "backup") == 0;

    std::string script;
    if (const wevel::FileResult e = wevel::readWholeFile(argv[1], script)) {
        std::fprintf(stderr, "save_bench: %s\n", e->message.c_str());
        return 1;
    }
    // A Save after one change of a setting and one world: the script read
    // is written back with those two lines changed.
    wevel::ScriptRead loaded = wevel::readScriptText(std::move(script));
    wevel::ScriptSettings settings = loaded.doc.settings;
    std::string& isize = settings[wevel::SettingKey::ISize];
    isize = std::string(isize == "4" ? 5 : 4, '9');
    if (!loaded.worlds.empty())
        loaded.worlds.front().set(wevel::WorldKey::Pass, "changed");

    std::size_t bytes = 0;
    const double t0 = bench::nowMs();
    wevel::writeEditedScript(loaded.doc, settings, loaded.worlds, [&](std::string_view piece) {
        bytes += piece.size();
        return true;
    });
    const double t1 = bench::nowMs();
    const wevel::ByteSource source = [&](const wevel::ByteSink& sink) {
        return wevel::writeEditedScript(loaded.doc, settings, loaded.worlds, sink);
    };
    const wevel::FileResult e =
        backup ? wevel::saveWithBackup(argv[2], source) : wevel::writeFileAtomically(argv[2], source);
    const double t2 = bench::nowMs();
    if (e) {
        std::fprintf(stderr, "save_bench: %s\n", e->message.c_str());
        return 1;
    }
    std::printf("bytes %zu worlds %zu fill_ms %.2f total_ms %.2f\n", bytes, loaded.worlds.size(),
                t1 - t0, t2 - t1);
    return 0;
}
