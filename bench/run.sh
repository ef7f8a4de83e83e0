#!/usr/bin/env bash
# Builds the benchmarks in build-bench (Release), generates the input
# scripts in a temporary folder, runs every measurement side by side with
# what it is compared to, and prints a table of medians and ratios.
#
#   bash bench/run.sh [ROUNDS]      (default 7 rounds of each measurement)
#
# Each round runs the two sides of a comparison back to back, so a busy
# machine slows both; the table gives the median of each side over the
# rounds and the ratio of the medians. The figures are wall times of whole
# processes unless the row says "in-process".
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
rounds=${1:-7}
build="$root/build-bench"

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j2 --target walltime read_bench save_bench startup_bench filter_bench >/dev/null
bin="$build/bench"
wt="$bin/walltime"

tmp=$(mktemp -d "${TMPDIR:-/var/tmp}/wevelbench.XXXXXX")
trap 'rm -rf "$tmp"' EXIT

# A startup script of N world lines in the writer's form, after the settings
# lines; the values vary from line to line.
generate() {
    awk -v n="$1" 'BEGIN {
        split("tiny lp diku lpp aber", types, " ")
        print "; ~/.wevelrc generated for the benchmarks"
        print "/visual on"; print "/set isize=3"; print "/more off"
        print "/redef on"; print "/set matching=glob"; print "/lcd ~/scripts"
        for (i = 1; i <= n; i++)
            printf "/addworld -T\047%s\047 world%d c%d p%d h%d.example.org %d\n",
                types[i % 5 + 1], i, (i * 7) % 10007, (i * 13) % 9973, i % 5000,
                1024 + (i * 31) % 9000
    }'
}
# A hand-written kind of script of N lines that is mostly macros: in every
# 20 lines a comment, a key binding, a world line, a macro joined over three
# lines, other variables and plain one-line macros. wevelconf keeps every
# line but the world lines and the settings as it stands.
generateMacros() {
    awk -v n="$1" 'BEGIN {
        print "; ~/.wevelrc, mostly macros, generated for the benchmarks"
        print "/visual on"; print "/set isize=8"; print "/more off"
        print "/redef on"; print "/set matching=regexp"; print "/lcd ~/scripts"
        for (i = 1; i <= n - 7; i++) {
            r = i % 20
            if (r == 0)
                printf "; group %d: hooks and triggers\n", i
            else if (r == 1)
                printf "/bind ^X%c = /send -w%d look\n", 65 + i % 26, i % 5000
            else if (r == 2)
                printf "/addworld -x -Ttiny world%d c%d p%d h%d.example.org %d\n",
                    i, (i * 7) % 10007, (i * 13) % 9973, i % 5000, 1024 + (i * 31) % 9000
            else if (r == 3)
                printf "/def -i -p%d -mregexp -t\"^(\\w+) tells you, (.*)$\" tell%d = \\\n", i % 100, i
            else if (r == 4)
                printf "    /echo -aB %%{P1}: %%{P2} %%; \\\n"
            else if (r == 5)
                printf "    /set last_teller=%%{P1}\n"
            else if (r == 6)
                printf "/set counter%d=%d\n", i, i % 977
            else
                printf "/def -i -F -h\"SEND {*}\" send_hook%d = /if (counter%d > %d) /echo sent %%* %%; /endif\n",
                    i, i % 977, i % 50
        }
    }'
}
mkdir -p "$tmp/home-none" "$tmp/home-100k" "$tmp/home-1m" "$tmp/home-macros" "$tmp/save"
generate 1000000 >"$tmp/home-1m/.wevelrc"
generate 100000 >"$tmp/home-100k/.wevelrc"
generateMacros 1000000 >"$tmp/home-macros/.wevelrc"
big="$tmp/home-1m/.wevelrc"
bigBytes=$(stat -c %s "$big")
macros="$tmp/home-macros/.wevelrc"
macrosBytes=$(stat -c %s "$macros")
cat "$big" "$tmp/home-100k/.wevelrc" "$macros" >/dev/null # warm the page cache

# Samples are kept one file per measured quantity, one value a line.
sample() { echo "$2" >>"$tmp/s.$1"; }
med() { sort -g "$tmp/s.$1" | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
field() { awk -v k="$1" '{ for (i = 1; i < NF; i++) if ($i == k) print $(i + 1) }'; }

for ((r = 1; r <= rounds; r++)); do
    echo "round $r of $rounds" >&2

    # 1. Reading, warm cache.
    read -r w c m < <("$wt" wc -l "$big")
    sample wc.wall "$w"; sample wc.cpu "$c"
    out=$("$wt" --keep-output "$bin/read_bench" "$big" 2>/dev/null)
    read -r w c m < <(tail -n1 <<<"$out")
    sample load.wall "$w"; sample load.cpu "$c"; sample load.rss "$m"
    sample load.inproc "$(head -n1 <<<"$out" | awk '{ for (i = 1; i < NF; i++) { if ($i == "read_ms") a = $(i + 1); if ($i == "hash_ms") h = $(i + 1); if ($i == "parse_ms") b = $(i + 1) } print a + h + b }')"
    read -r w c m < <("$wt" "$bin/read_bench" "$tmp/home-none/.wevelrc" 2>/dev/null)
    sample empty.rss "$m"

    # 1b. Reading the script of macros, against wc -l of the same file.
    read -r w c m < <("$wt" wc -l "$macros")
    sample mwc.wall "$w"
    out=$("$wt" --keep-output "$bin/read_bench" "$macros" 2>/dev/null)
    read -r w c m < <(tail -n1 <<<"$out")
    sample mload.wall "$w"; sample mload.rss "$m"

    # 2. Saving 1,000,000 worlds, against a copy of the same size with fsync.
    rm -f "$tmp/copy"
    read -r w c m < <("$wt" dd if="$big" of="$tmp/copy" bs=1M conv=fsync status=none)
    sample dd.wall "$w"
    out=$("$bin/save_bench" "$big" "$tmp/save/.wevelrc" atomic)
    sample atomic.total "$(field total_ms <<<"$out")"; sample atomic.fill "$(field fill_ms <<<"$out")"
    out=$("$bin/save_bench" "$big" "$tmp/save/.wevelrc" backup)
    sample backup.total "$(field total_ms <<<"$out")"

    # 2b. Saving the script of macros, against a copy of it with fsync.
    rm -f "$tmp/copy"
    read -r w c m < <("$wt" dd if="$macros" of="$tmp/copy" bs=1M conv=fsync status=none)
    sample mdd.wall "$w"
    out=$("$bin/save_bench" "$macros" "$tmp/save/.wevelrc" atomic)
    sample matomic.total "$(field total_ms <<<"$out")"

    # 3. Start-up to the first painted window.
    read -r w c m < <("$wt" "$bin/startup_bench" bare 2>/dev/null)
    sample bare.wall "$w"
    read -r w c m < <("$wt" "$bin/startup_bench" label 2>/dev/null)
    sample label.wall "$w"
    read -r w c m < <(HOME="$tmp/home-none" "$wt" "$bin/startup_bench" app 2>/dev/null)
    sample none.wall "$w"; sample none.rss "$m"
    read -r w c m < <(HOME="$tmp/home-100k" "$wt" "$bin/startup_bench" app 2>/dev/null)
    sample k100.wall "$w"
    read -r w c m < <(HOME="$tmp/home-1m" "$wt" "$bin/startup_bench" app 2>/dev/null)
    sample m1.wall "$w"; sample m1.rss "$m"
done

# Scrolling to the last world and selecting it, in-process, 100k against 1M.
scroll100k=$(HOME="$tmp/home-100k" "$bin/startup_bench" scroll "$rounds" 2>/dev/null)
scroll1m=$(HOME="$tmp/home-1m" "$bin/startup_bench" scroll "$rounds" 2>/dev/null)

# Filtering 100k worlds by one typed letter, in-process, against a plain scan
# of the same values for that letter; each round runs both, back to back.
# "k" is in one world of five (the type "diku"), "e" in every world (the host).
filterSome=$(HOME="$tmp/home-100k" "$bin/filter_bench" k "$rounds" 2>/dev/null)
filterAll=$(HOME="$tmp/home-100k" "$bin/filter_bench" e "$rounds" 2>/dev/null)

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
verdict() { awk -v x="$1" -v t="$2" 'BEGIN { print (x <= t) ? "met" : "MISSED" }'; }
row() { printf "%-58s %12s %12s %8s %8s %7s\n" "$@"; }

loadWall=$(med load.wall); wcWall=$(med wc.wall)
loadIn=$(med load.inproc)
loadRatio=$(ratio "$loadWall" "$wcWall"); loadInRatio=$(ratio "$loadIn" "$wcWall")
loadCpuRatio=$(ratio "$(med load.cpu)" "$(med wc.cpu)")
ddWall=$(med dd.wall)
atomicRatio=$(ratio "$(med atomic.total)" "$ddWall"); backupRatio=$(ratio "$(med backup.total)" "$ddWall")
k100Ratio=$(ratio "$(med k100.wall)" "$(med none.wall)"); noneRatio=$(ratio "$(med none.wall)" "$(med bare.wall)")
m1Ratio=$(ratio "$(med m1.wall)" "$(med none.wall)")
mloadRatio=$(ratio "$(med mload.wall)" "$(med mwc.wall)")
matomicRatio=$(ratio "$(med matomic.total)" "$(med mdd.wall)")
mmemRatio=$(ratio "$(( ($(med mload.rss) - $(med empty.rss)) * 1024 ))" "$macrosBytes")
memDelta=$(( $(med load.rss) - $(med empty.rss) ))
memRatio=$(ratio "$((memDelta * 1024))" "$bigBytes")
appMemDelta=$(( $(med m1.rss) - $(med none.rss) ))
appMemRatio=$(ratio "$((appMemDelta * 1024))" "$bigBytes")
s100=$(field scroll_select_ms <<<"$scroll100k"); s1m=$(field scroll_select_ms <<<"$scroll1m")

echo
echo "Machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //'), kernel $(uname -r)"
echo "Input: 1,000,000 worlds = $bigBytes bytes; 100,000 worlds = $(stat -c %s "$tmp/home-100k/.wevelrc") bytes;"
echo "       1,000,000 lines mostly macros = $macrosBytes bytes, $(grep -c '^/addworld' "$macros") worlds; $rounds rounds, medians"
echo
row "Measurement" "measured" "compared to" "ratio" "target" "result"
row "1. load 1M (read_bench, process) vs wc -l, ms" "$loadWall" "$wcWall" "$loadRatio" "8" "$(verdict "$loadRatio" 8)"
row "   load 1M in-process (readWholeFile+loadScript) vs wc -l" "$loadIn" "$wcWall" "$loadInRatio" "8" "$(verdict "$loadInRatio" 8)"
row "   load 1M vs wc -l, CPU time (user+sys), ms" "$(med load.cpu)" "$(med wc.cpu)" "$loadCpuRatio" "-" "-"
row "1b. load 1M lines of macros (read_bench) vs wc -l, ms" "$(med mload.wall)" "$(med mwc.wall)" "$mloadRatio" "8" "$(verdict "$mloadRatio" 8)"
row "2. save 1M: fill + writeFileAtomically vs dd fsync, ms" "$(med atomic.total)" "$ddWall" "$atomicRatio" "2" "$(verdict "$atomicRatio" 2)"
row "   save 1M: fill + saveWithBackup vs dd fsync, ms" "$(med backup.total)" "$ddWall" "$backupRatio" "-" "-"
row "   the fill alone, into a sink that keeps nothing, vs dd, ms" "$(med atomic.fill)" "$(med dd.wall)" "-" "-" "-"
row "2b. save 1M lines of macros: fill + atomic write vs dd, ms" "$(med matomic.total)" "$(med mdd.wall)" "$matomicRatio" "2" "$(verdict "$matomicRatio" 2)"
row "3. start-up 100k worlds vs no script, ms" "$(med k100.wall)" "$(med none.wall)" "$k100Ratio" "1.5" "$(verdict "$k100Ratio" 1.5)"
row "   start-up no script vs bare QMainWindow, ms" "$(med none.wall)" "$(med bare.wall)" "$noneRatio" "1.3" "$(verdict "$noneRatio" 1.3)"
row "   start-up no script vs QMainWindow with one label, ms" "$(med none.wall)" "$(med label.wall)" "$(ratio "$(med none.wall)" "$(med label.wall)")" "-" "-"
row "   start-up 1M worlds vs no script, ms" "$(med m1.wall)" "$(med none.wall)" "$m1Ratio" "-" "-"
row "   scroll to last + select, in-process: 1M vs 100k, ms" "$s1m" "$s100" "$(ratio "$s1m" "$s100")" "~1" "-"
row "   cells asked for by that scroll: 1M vs 100k" "$(field scroll_cells_max <<<"$scroll1m")" "$(field scroll_cells_max <<<"$scroll100k")" "-" "-" "-"
row "   cells asked for up to the first paint: 1M vs 100k" "$(field startup_cells <<<"$scroll1m")" "$(field startup_cells <<<"$scroll100k")" "-" "-" "-"
row "4. load 1M peak RSS minus empty vs script size, KiB" "$memDelta" "$((bigBytes / 1024))" "$memRatio" "4" "$(verdict "$memRatio" 4)"
row "   app start-up 1M peak RSS minus no script vs size, KiB" "$appMemDelta" "$((bigBytes / 1024))" "$appMemRatio" "4" "$(verdict "$appMemRatio" 4)"
row "   load macros peak RSS minus empty vs script size, KiB" "$(( $(med mload.rss) - $(med empty.rss) ))" "$((macrosBytes / 1024))" "$mmemRatio" "4" "$(verdict "$mmemRatio" 4)"
fSome=$(field filter_ms <<<"$filterSome"); fSomeFloor=$(field floor_ms <<<"$filterSome")
fAll=$(field filter_ms <<<"$filterAll"); fAllFloor=$(field floor_ms <<<"$filterAll")
row "5. filter 100k by a typed \"k\" (1 in 5) vs plain scan, in-process, ms" "$fSome" "$fSomeFloor" "$(ratio "$fSome" "$fSomeFloor")" "3" "$(verdict "$(ratio "$fSome" "$fSomeFloor")" 3)"
row "   filter 100k by a typed \"e\" (every world) vs plain scan, ms" "$fAll" "$fAllFloor" "$(ratio "$fAll" "$fAllFloor")" "3" "$(verdict "$(ratio "$fAll" "$fAllFloor")" 3)"
row "   rows shown after the filter: k vs e" "$(field filter_rows <<<"$filterSome")" "$(field filter_rows <<<"$filterAll")" "-" "-" "-"
row "   cells painted after the filter (all it asks for): k vs e" "$(field cells_painted_max <<<"$filterSome")" "$(field cells_painted_max <<<"$filterAll")" "-" "-" "-"
echo
echo "Vertical header of the world table: $(field row_resize_mode <<<"$scroll1m" | sed 's/^0$/Interactive/;s/^2$/Fixed/') resize mode, $(field row_section_size <<<"$scroll1m") px rows; last row selected: $(field last_selected <<<"$scroll1m")"
