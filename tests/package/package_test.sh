#!/usr/bin/env bash
# The Debian package of a build: made by scripts/package --deb, its file list checked against
# files.txt and the data folders of the tree, lintian, desktop-file-validate, appstreamcli and
# systemd-analyze run on it (each when it is installed), its bash completion tried, and a
# first run from the unpacked package on a fresh home: a note added with kexnote, which
# starts the service, the week page made with qwebgen showing it with its icons, the
# settings read from the user's configuration folder, and an installation of drive folders
# made from the package's distribution. Nothing is left running.
#
#   package_test.sh SOURCE_TREE BUILD_DIR
#
# Exit status 0 passed, 1 failed, 77 skipped (no dpkg-deb here, or a build without scdoc).
set -euo pipefail
top="$1"
build="$2"

if ! command -v dpkg-deb > /dev/null || ! command -v dpkg-shlibdeps > /dev/null; then
  echo "package test: skipped (dpkg-deb and dpkg-shlibdeps are needed)"
  exit 77
fi
if [ ! -d "$build/man/man1" ]; then
  echo "package test: skipped (the build has no manual pages: scdoc was not found)"
  exit 77
fi

work="$(mktemp -d)"
unpacked="$work/root"
failures=0

fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}

# The services the run started: their programs lie in the unpacked tree or the drive folder.
stop_services() {
  local exe pid stopped=""
  for exe in /proc/[0-9]*/exe; do
    case "$(readlink "$exe" 2> /dev/null)" in
      "$work"/*vovevare | "$work"/*"vovevare (deleted)")
        pid="${exe#/proc/}"
        pid="${pid%/exe}"
        kill -TERM "$pid" 2> /dev/null && stopped="$stopped $pid" ;;
    esac
  done
  for pid in $stopped; do
    for _ in $(seq 50); do kill -0 "$pid" 2> /dev/null || break; sleep 0.1; done
  done
}
trap 'stop_services; rm -rf "$work"' EXIT

# ---- the package ----------------------------------------------------------------------------

deb="$(DEB_DIR="$work" BUILD_DIR="$build" "$top/scripts/package" --deb)"
[ -f "$deb" ] || { echo "FAILED: no package was made" >&2; exit 1; }
echo "package: $deb"
dpkg-deb -x "$deb" "$unpacked"

# Its files: the fixed list, and the help library, the user's guide and the page icons as
# the tree has them.
{
  cat "$top/tests/package/files.txt"
  for folder in help/QWEB.HLP:QWEB.HLP help/QWEBMAN.INF:QWEBMAN.INF GRAPHICS:HTML/GRAPHICS; do
    for file in "$top/data/${folder%%:*}"/*; do
      echo "usr/share/quinceweb/${folder#*:}/$(basename "$file")"
    done
  done
} | LC_ALL=C sort > "$work/expected"
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { p = $6; sub(/^\.\//, "", p); if ($7 == "->") print p " -> " $8; else print p }' |
  LC_ALL=C sort > "$work/listed"
if ! diff -u "$work/expected" "$work/listed"; then
  fail "the package's files are not the expected ones (- expected, + in the package)"
fi

# Its control data: the dependencies dpkg-shlibdeps found.
control="$(dpkg-deb -f "$deb")"
grep -q '^Depends: .*libc6' <<< "$control" || fail "no dependencies in the control file: $control"

if command -v lintian > /dev/null; then
  # Run as root, lintian says it would rather not be; that is no finding.
  lintian --fail-on error,warning "$deb" > "$work/lintian" 2>&1 || fail "lintian reports errors or warnings"
  grep -v "running with root privileges" "$work/lintian" || true
else
  echo "package test: lintian is not installed: not run"
fi

desktop="$unpacked/usr/share/applications/org.quinceweb.QuinceWeb.desktop"
if command -v desktop-file-validate > /dev/null; then
  desktop-file-validate "$desktop" || fail "desktop-file-validate"
fi
grep -qx 'Exec=qweb' "$desktop" || fail "the desktop entry does not start qweb"
grep -qx 'Icon=org.quinceweb.QuinceWeb' "$desktop" || fail "the desktop entry names another icon"

metainfo="$unpacked/usr/share/metainfo/org.quinceweb.QuinceWeb.metainfo.xml"
if command -v appstreamcli > /dev/null; then
  appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate"
fi
grep -q '<release version="[0-9.]*" date="[0-9-]*"' "$metainfo" || fail "the AppStream data has no release"
grep -q '<screenshot type="default">' "$metainfo" || fail "the AppStream data has no screenshot"

# The user unit, with its program where the unpacked package has it (verify checks that the
# program is there and can run).
unit="$unpacked/usr/lib/systemd/user/quinceweb.service"
grep -qx 'ExecStart=/usr/bin/vovevare' "$unit" || fail "the unit does not start /usr/bin/vovevare"
grep -qx 'WantedBy=default.target' "$unit" || fail "the unit is not started at login when enabled"
if command -v systemd-analyze > /dev/null; then
  sed "s|^ExecStart=/usr/bin/|ExecStart=$unpacked/usr/bin/|" "$unit" > "$work/quinceweb.service"
  systemd-analyze verify --man=no "$work/quinceweb.service" || fail "systemd-analyze verify"
fi

# The bash completion, as a shell with bash-completion loaded would use it.
helpers=/usr/share/bash-completion/bash_completion
if [ -f "$helpers" ]; then
  completed="$(bash -c '
    source "$1"
    source "$2/kexnote"
    source "$2/qwebgen"
    complete_line() {
      COMP_WORDS=("${@:2}"); COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
      COMP_LINE="${*:2}"; COMP_POINT=${#COMP_LINE}
      "$1" 2> /dev/null; echo "${COMPREPLY[*]}"
    }
    complete_line _kexnote kexnote ad
    complete_line _kexnote kexnote add appointment --st
    complete_line _kexnote kexnote list --type ph
    complete_line _qwebgen qwebgen --view mo
    complete_line _qwebgen qwebgen --hide type,st
  ' completion "$helpers" "$unpacked/usr/share/bash-completion/completions")"
  expected_completions="$(printf '%s\n' "add" "--start --status" "phonebook" "month" "type,status")"
  [ "$completed" = "$expected_completions" ] || fail "bash completion gave: $completed"
fi

# ---- the first run ----------------------------------------------------------------------------

home="$work/home"
runtime="$work/run"
mkdir -p "$home" "$runtime" "$work/here"
chmod 0700 "$runtime"
first_run() {
  (cd "$work/here" && env -i PATH="$unpacked/usr/bin:/usr/bin:/bin" HOME="$home" \
    XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" QUINCE_RUNTIME="$runtime" \
    QUINCE_DESKTOP="$home/Desktop" QUINCE_AUTOSTART="$home/autostart" \
    QUINCE_TZ=PST8PDT QUINCE_NOW=2026-12-16T10:00:00 QUINCE_HEADLESS=1 "$@")
}
touch "$work/before"

added="$(first_run kexnote add appointment --start "tomorrow 9am" --what "Dentist at nine" 2> "$work/err")" ||
  fail "kexnote add: $(cat "$work/err")"
grep -q "started it on the database $home/data/quince/NOTE.KEX" "$work/err" ||
  fail "kexnote did not start the service: $(cat "$work/err")"
[ -f "$home/data/quince/NOTE.KEX" ] || fail "no calendar in \$XDG_DATA_HOME/quince"
[ -S "$runtime/QUEUES/VOVEVARE" ] || fail "the service does not run"
[ -n "$added" ] || fail "kexnote add printed no id"

saved="$(first_run qwebgen --view week -o week.htm 2> "$work/err")" || fail "qwebgen: $(cat "$work/err")"
[ "$saved" = "$work/here/week.htm" ] || fail "qwebgen saved the page as $saved"
[ -s "$work/err" ] && fail "qwebgen said: $(cat "$work/err")"
grep -q "Dentist at nine" "$work/here/week.htm" || fail "the week page does not show the note"
icon="$(sed -n 's/.*<IMG SRC="\([^"]*\)".*/\1/p' "$work/here/week.htm" | head -n 1)"
[ -n "$icon" ] && [ -f "$work/here/$icon" ] || fail "the page's icon $icon is not there"
[ -f "$home/data/quince/HTML/QWEB.HTM" ] || fail "no start page in the HTML folder"
[ -f "$home/data/quince/HTML/GRAPHICS/Appt.GIF" ] || fail "no icons in the HTML folder"

# The settings are the user's own: another HTML folder chosen in Qweb.ini is where a page goes.
mkdir -p "$home/pages"
first_run qprf set "$home/config/quince/Qweb.ini" UserOptions DefaultDir "$home/pages" ||
  fail "qprf set"
day="$(first_run qwebgen --view day 2> "$work/err")" || fail "qwebgen --view day: $(cat "$work/err")"
[ "$day" = "$home/pages/Day.htm" ] || fail "the day page went to $day"

# Nothing was written into the programs' folders, nothing else into the current one.
changed="$(find "$unpacked" -newer "$work/before")"
[ -z "$changed" ] || fail "the first run wrote into the package's folders: $changed"
[ "$(ls "$work/here")" = "week.htm" ] || fail "the current folder holds $(ls "$work/here")"

# Drive paths remain: the installer makes a drive folder from the package's distribution.
first_run qweb-install '/T:C:\QUINCE' > "$work/out" 2>&1 || fail "qweb-install: $(cat "$work/out")"
installed="$home/data/quince/drives/c/QUINCE"
for file in qweb qwebgen vovevare NOTE.KEX HTML/QWEB.HTM QWEB.HLP QWEBMAN.INF QWEBRES/QWEB.GIF; do
  [ -e "$installed/$file" ] || fail "the installation has no $file"
done
[ -L "$installed/qweb" ] && fail "the installation's qweb is a link, not a copy"
grep -q "CID enabled installation completed" "$home/data/quince/Quince.Log" ||
  fail "the installer's log does not say it completed"

if [ "$failures" -gt 0 ]; then
  echo "package test: $failures failed" >&2
  exit 1
fi
echo "package test: passed"
