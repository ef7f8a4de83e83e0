#!/usr/bin/env bash
# Checks of the translations, one per CTest test:
#   check.sh complete   every text of the sources is in each .ts file, translated
#   check.sh outside    no literal of words/ or a face made into a QString outside tr() is a
#                       text for the user (tests/translations/not-user-texts.txt
#                       lists the ones that are not)
#   check.sh carry      update-translations' carrying over: a text moved to
#                       another class keeps its translation, a new one does not
#                       get one
# CTest sets LUPDATE, SOURCE_DIR and SCRATCH.
set -euo pipefail
cd "$SOURCE_DIR"
rm -rf "$SCRATCH"
mkdir -p "$SCRATCH"
options=(-locations none -no-ui-lines -silent)
# Every folder of the sources (a face not built yet is left out).
sources=()
for folder in core words window terminal cli app resources; do
    [ -d "$folder" ] && sources+=("$folder")
done

fail() {
    echo "FAILED: $*" >&2
    exit 1
}

check_complete() {
    # lupdate on copies, so the files in the tree stay as they are.
    cp translations/wevelconf_*.ts "$SCRATCH/"
    "$LUPDATE" "${options[@]}" "${sources[@]}" -ts "$SCRATCH"/wevelconf_*.ts
    python3 scripts/translations.py unfinished "$SCRATCH"/wevelconf_*.ts ||
        fail "texts above are new or not translated: bash scripts/update-translations.sh, then translate them"
    for ts in translations/wevelconf_*.ts; do
        cmp -s "$ts" "$SCRATCH/$(basename "$ts")" || {
            diff -u "$ts" "$SCRATCH/$(basename "$ts")" | head -40
            fail "$ts is not up to date with the sources: bash scripts/update-translations.sh"
        }
    done
    echo "complete: $(grep -c '<message' translations/wevelconf_de.ts) texts in each of" translations/wevelconf_*.ts
}

check_outside() {
    local faces=()
    for folder in words window terminal cli app; do
        [ -d "$folder" ] && faces+=("$folder")
    done
    # lupdate collects the literals of the QString makers as if they were
    # tr() calls: whatever it finds that the translations do not hold is a
    # text outside tr(), unless it is listed as not for the user.
    "$LUPDATE" "${options[@]}" -tr-function-alias \
        tr+=QStringLiteral,tr+=QLatin1String,tr+=QLatin1StringView,tr+=fromLatin1,tr+=fromUtf8,tr+=fromLocal8Bit \
        "${faces[@]}" -ts "$SCRATCH/outside.ts" 2>/dev/null
    python3 scripts/translations.py outside "$SCRATCH/outside.ts" translations/wevelconf_de.ts \
        tests/translations/not-user-texts.txt ||
        fail "texts above are not made with tr(); wrap them, or list them in tests/translations/not-user-texts.txt"
    echo "outside: every literal found is in tr() or listed"
}

check_carry() {
    # Two texts of the window moved to a class of their own, and a new one.
    mkdir -p "$SCRATCH/src"
    cat >"$SCRATCH/src/Moved.cpp" <<'CPP'
class WorldEditor : public QDialog {
    Q_OBJECT
    void f() { tr("Edit World"); tr("%n other names (hard links)", nullptr, 3); tr("A text never seen before"); }
};
CPP
    cp translations/wevelconf_de.ts "$SCRATCH/de.ts"
    "$LUPDATE" "${options[@]}" "$SCRATCH/src" -ts "$SCRATCH/de.ts"
    python3 scripts/translations.py carry "$SCRATCH/de.ts" 2>/dev/null
    "$LUPDATE" "${options[@]}" -no-obsolete "$SCRATCH/src" -ts "$SCRATCH/de.ts"
    local listed
    listed=$(python3 scripts/translations.py unfinished "$SCRATCH/de.ts") &&
        fail "the new text was given a translation"
    [ "$(grep -c 'not translated' <<<"$listed")" = 1 ] && grep -q "A text never seen before" <<<"$listed" ||
        fail "left unfinished: $listed"
    python3 - "$SCRATCH/de.ts" <<'PY' || fail "the moved texts lost their translation"
import sys, xml.etree.ElementTree as ET
found = {}
for c in ET.parse(sys.argv[1]).getroot().iter("context"):
    for m in c.iter("message"):
        t = m.find("translation")
        found[(c.findtext("name"), m.findtext("source"))] = (t.text, [f.text for f in t.iter("numerusform")])
assert found[("WorldEditor", "Edit World")][0] == "Welt bearbeiten", found
assert found[("WorldEditor", "%n other names (hard links)")][1][1] == "%n weitere Namen (harte Links)", found
assert len(found) == 3, found
PY
    echo "carry: moved texts keep their translation, the new one is left to translate"
}

"check_$1"
