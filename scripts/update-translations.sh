#!/usr/bin/env bash
# Brings translations/wevelconf_*.ts up to date with the sources, after texts
# were added, changed or moved:
#   1. lupdate adds the new texts (unfinished) and marks the gone ones;
#   2. a new text that has a translation elsewhere in the file (the same
#      words moved to another class or layout) takes that translation;
#   3. the gone texts are dropped.
# What is left unfinished is listed: translate it in Qt Linguist
# (linguist translations/wevelconf_LANG.ts) or in a text editor.
# Usage: update-translations.sh [TS-FILE...]   (all of translations/ by default)
set -euo pipefail
cd "$(dirname "$0")/.."
lupdate=${LUPDATE:-$(command -v lupdate || echo /usr/lib/qt6/bin/lupdate)}
[ -x "$lupdate" ] || { echo "lupdate is missing; bash scripts/setup-debian.sh installs it" >&2; exit 1; }
if (($#)); then files=("$@"); else files=(translations/wevelconf_*.ts); fi
# The same sources and options as the build's lupdate (CMakeLists.txt).
# Every folder of the sources (a face not built yet is left out).
sources=()
for folder in core words window terminal cli app resources; do
    [ -d "$folder" ] && sources+=("$folder")
done
options=(-locations none -no-ui-lines -silent)
"$lupdate" "${options[@]}" "${sources[@]}" -ts "${files[@]}"
python3 scripts/translations.py carry "${files[@]}"
"$lupdate" "${options[@]}" -no-obsolete "${sources[@]}" -ts "${files[@]}"
python3 scripts/translations.py unfinished "${files[@]}" || {
    echo "update-translations: the texts above are still to be translated" >&2
    exit 1
}
