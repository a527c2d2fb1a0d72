#!/usr/bin/env bash
# check_docs.sh SOURCE_DIR BUILD_DIR CMAKE
set -euo pipefail
src=$1 build=$2 cmake=$3
status=0
fail() { echo "FAIL: $*" >&2; status=1; }

for page in "$src/doc/velmor.1" "$src/doc/velmor-cal.1"; do
  name=$(basename "$page")
  out=$(groff -man -ww -z "$page" 2>&1) || fail "groff failed on $name"
  [ -z "$out" ] || fail "groff -man -ww -z $name warns: $out"
  out=$(MANWIDTH=80 man --warnings=w -l "$page" 2>&1 >/dev/null) || fail "man -l $name failed"
  [ -z "$out" ] || fail "man -l $name warns: $out"
done
page=$src/doc/velmor.1
for section in NAME SYNOPSIS DESCRIPTION OPTIONS ENVIRONMENT FILES "EXIT STATUS" EXAMPLES; do
  grep -qx "\.SH \"\?$section\"\?" "$page" || fail "velmor.1 has no $section section"
done
# At 80 columns no option of the SYNOPSIS is broken over two lines.
while IFS= read -r line; do
  open=$(tr -cd '[' <<<"$line") close=$(tr -cd ']' <<<"$line")
  [ ${#open} -eq ${#close} ] || fail "velmor.1's SYNOPSIS breaks an option at 80 columns: $line"
done < <(LC_ALL=C MANWIDTH=80 man -l "$page" 2>/dev/null | sed -n '/^SYNOPSIS/,/^[A-Z]/p' | sed '1d;$d')

# The long words the option handling takes are in both manuals.
for word in $(cd "$src" && grep -rhoE '"--[a-z]+"' app --include='*.cpp' | tr -d '"' | sort -u); do
  grep -qw -- "$word" "$src/doc/VELMOR.DOC" || fail "VELMOR.DOC does not name the option $word"
  grep -qF -- "${word//-/\\-}" "$page" || fail "velmor.1 does not name the option $word"
done

# velmor-cal's page and the manual name every long option of its agenda,
# export, import, month and notify commands, and every exit status it can
# end with.
cal_page=$src/doc/velmor-cal.1
for section in NAME SYNOPSIS DESCRIPTION COMMANDS ENVIRONMENT FILES "EXIT STATUS" EXAMPLES; do
  grep -qx "\.SH \"\?$section\"\?" "$cal_page" || fail "velmor-cal.1 has no $section section"
done
for word in $(cd "$src" && grep -hoE -- '--[a-z][a-z-]+' cal/agenda_command.cpp cal/export_command.cpp \
    cal/import_command.cpp cal/month_command.cpp cal/notify_command.cpp | sort -u); do
  grep -qw -- "$word" "$src/doc/VELMOR.DOC" || fail "VELMOR.DOC does not name velmor-cal's $word"
  grep -qF -- "${word//-/\\-}" "$cal_page" || fail "velmor-cal.1 does not name the option $word"
done
for code in 0 1 2 3; do
  grep -qx "\.B $code" "$cal_page" || fail "velmor-cal.1 does not explain the exit status $code"
done

# What a terminal outside a UTF-8 locale shows for the frames ('+' '-' '='
# '|' and the reminder's '#' border), the shaded background (':') and the
# diamonds ('*'), as the renderer's ASCII table gives them.
ascii=$(tr '\n' ' ' <"$src/doc/VELMOR.DOC" | grep -oE 'in any other locale with [^.]*\.' || true)
for c in '"+"' '"-"' '"="' '"|"' '"#"' '":"' '"*"'; do
  [[ $ascii == *"$c"* ]] || fail "VELMOR.DOC's list of ASCII frame characters lacks $c"
done

# Plain text a terminal shows as it is: ASCII, no tabs, at most 78 columns.
for doc in VELMOR.DOC QUICK.DOC; do
  file=$src/doc/$doc
  if LC_ALL=C grep -n '[^ -~]' "$file" >&2; then fail "$doc holds a tab or a non-ASCII character"; fi
  wide=$(awk 'length > 78 { print FILENAME ":" FNR ": " length " columns" }' "$file")
  [ -z "$wide" ] || fail "$doc is wider than 78 columns: $wide"
  cmp -s "$file" "$build/$doc" || fail "the build folder's $doc is not doc/$doc"
done
lines=$(wc -l <"$src/doc/QUICK.DOC")
[ "$lines" -le 60 ] || fail "QUICK.DOC is $lines lines, more than one page"

# Every variable the programs read and every message they can show is in
# the manual, so a renamed or new one cannot go unexplained.
manual=$src/doc/VELMOR.DOC
code_dirs=(app calendar install platform remind screen screens store interop
  cal/agenda_command.cpp cal/export_command.cpp cal/import_command.cpp cal/event_file.cpp)
for name in $(cd "$src" && grep -rhoE 'getenv\("[A-Za-z_]+"\)' "${code_dirs[@]}" --include='*.cpp' |
    sed -E 's/getenv\("(.*)"\)/\1/' | sort -u); do
  grep -qw -- "$name" "$manual" || fail "VELMOR.DOC does not name the variable $name"
done
words="Can't|can't|Invalid|Missing|Insufficient|Unknown|Requires|Must use|no terminal|not writable"
words+="|system date|HOME is not|more than once|Copy failed|contact programmer|Printer Error"
words+="|No Match|Required|enlarge|Up-to-Date|UP-TO-DATE|Record Deleted"
# A literal up to its first line end, format or key hint, with \\ read as \.
while IFS= read -r text; do
  [ -n "$text" ] || continue
  grep -qF -- "$text" "$manual" || fail "VELMOR.DOC does not explain the message: $text"
done < <(cd "$src" && grep -rhoE '"([^"\\]|\\.)*"' "${code_dirs[@]}" --include='*.cpp' --include='*.h' |
  grep -E "$words" | sort -u |
  sed -E 's/^"//; s/"$//; s/\\n.*//; s/\\r.*//; s/[%[].*//; s/\\\\/\\/g; s/^ +//; s/ +$//')

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
"$cmake" --install "$build" --prefix "$prefix" >/dev/null || fail "cmake --install failed"
installed=$(cd "$prefix" && find . ! -type d | sort)
expected='./bin/velmor
./bin/velmor-cal
./etc/xdg/autostart/velmor-notify.desktop
./libexec/velmor/velmor-cal-files
./libexec/velmor/velmor-cal-sync
./share/doc/velmor/QUICK.DOC
./share/doc/velmor/VELMOR.DOC
./share/man/man1/velmor-cal.1
./share/man/man1/velmor.1
./share/systemd/user/velmor-notify.service
./share/systemd/user/velmor-notify.timer
./share/systemd/user/velmor-sync.service
./share/systemd/user/velmor-sync.timer'
[ "$installed" = "$expected" ] || fail "cmake --install gave:
$installed
instead of:
$expected"
# Where the README and the manual tell what cmake --install puts, each file
# it puts is named.
readme_install=$(sed -n '/cmake --install build --prefix/,/^- With the installer/p' "$src/README.md")
manual_install=$(sed -n '/cmake --install build --prefix/,/velmor -o || :/p' "$src/doc/VELMOR.DOC")
for file in $installed; do
  name=$(basename "$file")
  grep -qF -- "$name" <<<"$readme_install" || fail "README's cmake --install does not name $name"
  grep -qF -- "$name" <<<"$manual_install" || fail "VELMOR.DOC's cmake --install does not name $name"
done
[ -x "$prefix/bin/velmor" ] || fail "the installed velmor is not executable"
grep -qx "ExecStart=$prefix/bin/velmor-cal sync" "$prefix/share/systemd/user/velmor-sync.service" ||
  fail "velmor-sync.service does not run the installed velmor-cal"
grep -qx "OnCalendar=\*:0/15" "$prefix/share/systemd/user/velmor-sync.timer" ||
  fail "velmor-sync.timer does not run every 15 minutes"
grep -qx "ExecStart=$prefix/bin/velmor-cal notify" "$prefix/share/systemd/user/velmor-notify.service" ||
  fail "velmor-notify.service does not run the installed velmor-cal"
for line in 'OnCalendar=\*-\*-\* 09:00' 'Persistent=true'; do
  grep -qx "$line" "$prefix/share/systemd/user/velmor-notify.timer" || fail "velmor-notify.timer lacks $line"
done
grep -qx "Exec=velmor-cal notify" "$prefix/etc/xdg/autostart/velmor-notify.desktop" ||
  fail "the autostart entry does not run velmor-cal notify"
for doc in VELMOR.DOC QUICK.DOC; do
  cmp -s "$src/doc/$doc" "$prefix/share/doc/velmor/$doc" || fail "installed $doc differs from doc/$doc"
done
# The one-page summary tells where both installs put the manual.
grep -qF "share/doc/velmor/VELMOR.DOC" "$src/doc/QUICK.DOC" ||
  fail "QUICK.DOC does not name the manual where cmake --install puts it"
grep -qF ".local/share/velmor/bin/VELMOR.DOC" "$src/doc/QUICK.DOC" ||
  fail "QUICK.DOC does not name the manual where velmor-install puts it"
exit $status
