#!/usr/bin/env bash
# Checks of wevelconf as installed and packaged, one per CTest test:
#   checks.sh install|readme_install|desktop_entry|icon|metainfo|man_page|deb|lintian|command_line|completion
#   checks.sh screenshot TOOL SAMPLE-SCRIPT
# CTest sets WEVELCONF, BUILD_DIR, SOURCE_DIR, SCRATCH, VERSION and APP_ID.
set -euo pipefail

dest="$SCRATCH/install"
deb_dir="$SCRATCH/deb"

fail() {
    echo "FAILED: $*" >&2
    exit 1
}

need() {
    command -v "$1" >/dev/null || fail "$1 is missing; bash scripts/setup-debian.sh installs it"
}

# Every file the install puts in place, relative to the prefix, and nothing else.
expected_files() {
    sort <<EOF
bin/wevelconf
share/applications/$APP_ID.desktop
share/bash-completion/completions/wevelconf
share/doc/wevelconf/changelog.gz
share/doc/wevelconf/cli-json.md
share/doc/wevelconf/copyright
share/icons/hicolor/scalable/apps/$APP_ID.svg
share/man/man1/wevelconf.1.gz
share/metainfo/$APP_ID.metainfo.xml
EOF
}

check_install() {
    rm -rf "$dest"
    DESTDIR="$dest" cmake --install "$BUILD_DIR" --prefix /usr >/dev/null
    echo "installed into $dest:"
    (cd "$dest" && find . | sort)
    diff -u <(expected_files) <(cd "$dest/usr" && find . -type f -o -type l | sed 's|^\./||' | sort) ||
        fail "the install does not hold exactly the expected files"
    [ -x "$dest/usr/bin/wevelconf" ] || fail "bin/wevelconf is not executable"
    # man finds the page where it was put.
    [ "$(MANPATH="$dest/usr/share/man" man -w wevelconf)" = "$dest/usr/share/man/man1/wevelconf.1.gz" ] ||
        fail "man -w does not find the installed page"
}

# The README's way: scripts/run.sh's build (the program alone, in a build
# folder of its own here), then cmake --install into a prefix.
check_readme_install() {
    local build="${README_BUILD:-$SCRATCH/readme-build}" prefix="$SCRATCH/readme-prefix"
    rm -rf "$build" "$prefix"
    bash "$SOURCE_DIR/scripts/build-program.sh" "$build" >/dev/null
    # scripts/run.sh starts the program from there.
    [ -x "$build/wevelconf" ] || fail "scripts/run.sh starts BUILD-DIR/wevelconf, which the build did not make"
    cmake --install "$build" --prefix "$prefix" >/dev/null
    echo "installed into $prefix:"
    (cd "$prefix" && find . -type f -o -type l | sed 's|^\./||' | sort)
    diff -u <(expected_files) <(cd "$prefix" && find . -type f -o -type l | sed 's|^\./||' | sort) ||
        fail "the README's install does not hold exactly the expected files"
}

check_desktop_entry() {
    need desktop-file-validate
    local entry="$dest/usr/share/applications/$APP_ID.desktop"
    desktop-file-validate "$entry" || fail "desktop-file-validate"
    # The validator stays silent on hints only when there are none.
    [ -z "$(desktop-file-validate "$entry")" ] || fail "desktop-file-validate printed hints"
    for line in "Exec=wevelconf %u" "Icon=$APP_ID" "Terminal=false" "Type=Application" \
        "MimeType=x-scheme-handler/telnet;x-scheme-handler/telnets;"; do
        grep -qx "$line" "$entry" || fail "$entry lacks $line"
    done
    for key in Name GenericName Comment Categories Keywords; do
        grep -q "^$key=." "$entry" || fail "$entry lacks $key"
    done
}

check_icon() {
    need file
    local icon="$dest/usr/share/icons/hicolor/scalable/apps/$APP_ID.svg"
    file -b "$icon" | grep -q "SVG" || fail "$icon is not an SVG image: $(file -b "$icon")"
    grep -q 'viewBox="0 0 128 128"' "$icon" || fail "$icon is not drawn square"
}

check_metainfo() {
    need appstreamcli
    local meta="$dest/usr/share/metainfo/$APP_ID.metainfo.xml"
    appstreamcli validate --no-net --pedantic "$meta" || fail "appstreamcli validate"
    grep -q "<id>$APP_ID</id>" "$meta" || fail "$meta has another id"
    grep -q "<launchable type=\"desktop-id\">$APP_ID.desktop</launchable>" "$meta" ||
        fail "$meta does not launch the installed desktop entry"
    grep -q "<release version=\"$VERSION\"" "$meta" || fail "$meta has no release $VERSION"
    grep -q "<content_rating" "$meta" || fail "$meta has no content rating"
}

check_man_page() {
    need man
    local page="$dest/usr/share/man/man1/wevelconf.1.gz"
    local warnings
    warnings=$(man --warnings -l "$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "man --warnings: $warnings"
    local text
    text=$(MANWIDTH=80 man -l "$page" 2>/dev/null)
    for section in NAME SYNOPSIS DESCRIPTION OPTIONS KEYS OUTPUT "RUNNING FROM INSIDE THE CLIENT" \
        "EXIT STATUS" ENVIRONMENT FILES BUGS; do
        grep -qx "$section" <<<"$text" || fail "the man page has no $section section"
    done
    for phrase in "wevelconf $VERSION" "/quote -dexec !wevelconf" "~/.wevelrc.bak" "WAYLAND_DISPLAY"; do
        grep -qF -- "$phrase" <<<"$text" || fail "the man page does not mention $phrase"
    done
}

check_deb() {
    need cpack
    need dpkg-deb
    rm -rf "$deb_dir"
    cpack -G DEB --config "$BUILD_DIR/CPackConfig.cmake" -B "$deb_dir" >/dev/null
    local package="$deb_dir/wevelconf_${VERSION}_$(dpkg --print-architecture).deb"
    [ -f "$package" ] || fail "cpack made no $package"
    dpkg-deb --info "$package"
    field() { dpkg-deb --field "$package" "$1"; }
    [ "$(field Package)" = wevelconf ] || fail "Package: $(field Package)"
    [ "$(field Version)" = "$VERSION" ] || fail "Version: $(field Version)"
    [ "$(field Section)" = net ] || fail "Section: $(field Section)"
    [ "$(field Recommends)" = qt6-wayland ] || fail "Recommends: $(field Recommends)"
    # Computed from the binary: the Qt libraries and the C library, with versions.
    local depends
    depends=", $(field Depends)"
    for lib in libc6 libqt6core6 libqt6gui6 libqt6network6 libqt6widgets6 libstdc++6 libncursesw6; do
        [[ $depends == *", $lib (>= "* ]] || fail "Depends lacks $lib: $depends"
    done
    [ "$(field Description | wc -l)" -ge 5 ] || fail "the description has no long part"
    echo "contents:"
    dpkg-deb --contents "$package"
    diff -u <(expected_files | sed 's|^|./usr/|') \
        <(dpkg-deb --contents "$package" | awk '$1 !~ /^d/ {print $6}' | sort) ||
        fail "the package does not hold exactly the installed files"
}

check_lintian() {
    need lintian
    local package="$deb_dir/wevelconf_${VERSION}_$(dpkg --print-architecture).deb"
    # Informational tags are listed but do not fail.
    local status=0
    lintian --fail-on error,warning --display-info "$package" >"$SCRATCH/lintian.txt" 2>&1 || status=$?
    grep -v "running with root privileges" "$SCRATCH/lintian.txt" || true
    [ "$status" = 0 ] || fail "lintian found errors or warnings"
}

# One case of the command line: expected exit status, patterns for the whole
# standard output and standard error ("" for empty), then the arguments.
expect() {
    local name=$1 status=$2 out_pattern=$3 err_pattern=$4
    shift 4
    local out err got=0
    out=$(HOME="$SCRATCH/home" timeout 60 "$WEVELCONF" "$@" 2>"$SCRATCH/stderr") || got=$?
    err=$(cat "$SCRATCH/stderr")
    [ "$got" = "$status" ] || fail "$name: exit status $got, not $status; stderr: $err"
    if [ -z "$out_pattern" ]; then [ -z "$out" ] || fail "$name: printed on standard output: $out"
    else printf %s "$out" | grep -qzE -- "$out_pattern" || fail "$name: standard output: $out"; fi
    if [ -z "$err_pattern" ]; then [ -z "$err" ] || fail "$name: printed on standard error: $err"
    else printf %s "$err" | grep -qzE -- "$err_pattern" || fail "$name: standard error: $err"; fi
    echo "ok: $name"
}

check_command_line() {
    mkdir -p "$SCRATCH/home"
    local usage='^Usage: wevelconf \[QT-OPTION\.\.\.\].*--help.*--version.*/quote -dexec !wevelconf.*Exit status'
    local again="Try 'wevelconf --help' for more information\.\$"
    (
        # --help and --version need no display and open no window.
        unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
        expect "--help" 0 "$usage" "" --help
        expect "-h" 0 "$usage" "" -h
        expect "--version" 0 "^wevelconf $VERSION\$" "" --version
        expect "--help among Qt's options" 0 "$usage" "" -platform offscreen --help
        expect "without a display, that is said first" 1 "" "no display" --bogus
        expect "a world link without a display" 1 "" "wevelconf world add telnets://mud.example.org:4000" \
            telnets://mud.example.org:4000
    )
    # Qt takes its own options and leaves the rest, which is refused before
    # any window opens.
    expect "unknown option" 2 "" "^wevelconf: unknown option '--bogus'
$again" -platform offscreen --bogus
    expect "Qt's options pass" 2 "" "unknown option '-x'" \
        -platform offscreen -style Fusion -reverse -qwindowtitle Title -x
    expect "Qt's double-dash form" 2 "" "unknown option '--bogus'" --platform offscreen --bogus
    expect "a file name" 2 "" "unexpected argument 'notes.txt'" -platform offscreen notes.txt
    expect "an empty argument" 2 "" "unexpected argument ''" -platform offscreen ""
    # A command word runs the command line, display or none.
    expect "a refused value" 3 "" "^wevelconf: the client does not take “0” for the input window size" set isize 0
    expect "a command not understood" 2 "" "^wevelconf: usage: wevelconf set SETTING VALUE
$again" set isize
    expect "a reading of no script" 0 "^   NAME +TYPE +HOST +PORT +CHARACTER +FILE +OPTIONS +DEFINED IN$" "" list
    [ ! -e "$SCRATCH/home/.wevelrc" ] || fail "a refused command line wrote the script"
    # Under the client's "/quote -dexec !wevelconf" standard output and
    # standard error are one pipe, and the client sends every line that is
    # no command to the game: each message is then a command that shows it.
    local piped line
    for args in "--bogus" "-platform offscreen --bogus" "-platform offscreen notes.txt" "set isize 0" "set" \
        "world add A h.example.org 1 --password pw"; do
        # shellcheck disable=SC2086
        piped=$(unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM; HOME="$SCRATCH/home" timeout 60 "$WEVELCONF" $args 2>&1 | cat) || true
        [ -n "$piped" ] || fail "one pipe, $args: nothing said"
        while IFS= read -r line; do
            case "$line" in
            "/echo -e -- wevelconf: "*) ;;
            *) fail "one pipe, $args: a line the client would send to the game: $line" ;;
            esac
        done <<<"$piped"
        echo "ok: one pipe, $args: every line a client command"
    done
}

# The installed completion, as bash-completion loads it: command words,
# settings, and the worlds of the script, listed by the program itself.
check_completion() {
    local file="$dest/usr/share/bash-completion/completions/wevelconf"
    [ -f "$file" ] || fail "no completion at $file"
    local home="$SCRATCH/completion-home" bin="$SCRATCH/completion-bin"
    mkdir -p "$home" "$bin"
    ln -sf "$WEVELCONF" "$bin/wevelconf"
    printf '/addworld Alpha a.example.org 1\n/addworld Beta b.example.org 2\n' >"$home/.wevelrc"
    local got
    got=$(HOME="$home" PATH="$bin:$PATH" bash -c '
        source "$1"
        complete_words() { COMP_WORDS=("$@"); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); COMPREPLY=(); _wevelconf
                           echo "${COMPREPLY[*]}"; }
        complete_words wevelconf se
        complete_words wevelconf get i
        complete_words wevelconf show ""
        complete_words wevelconf set isize 5 -- world move Beta --after ""
    ' _ "$file")
    [ "$got" = "$(printf 'settings set\nisize\nAlpha Beta\nAlpha Beta')" ] || fail "completions: $got"
    echo "ok: completion"
}

check_screenshot() {
    need file
    local png="$SCRATCH/screenshot.png"
    rm -f "$png"
    "$1" "$2" "$png"
    file -b "$png" | grep -qE "^PNG image data, [0-9]+ x [0-9]+" || fail "no PNG: $(file -b "$png")"
    echo "$(file -b "$png"), $(stat -c %s "$png") bytes"
}

mkdir -p "$SCRATCH"
"check_$1" "${@:2}"
