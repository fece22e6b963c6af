#!/usr/bin/env bash
# Checks the release downloads as a user gets them, without Wine: the Windows zip, the Debian
# package unpacked into a scratch root and used (the program, its man page, its bash completion),
# and the static Linux tarball against the package's dynamic program. Every check runs; each says
# ok or FAILED with what it saw, and the status is 1 when any failed.
#
#   tests/release/check-release.sh DIR    DIR holds what `./dev.sh dist` makes
set -uo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
[ $# = 1 ] && [ -d "$1" ] || {
  echo "usage: $0 DIR" >&2
  exit 2
}
DIR=$(cd "$1" && pwd)
VERSION=$(sed -n 's/^project(Vevidav VERSION \([0-9.]*\).*/\1/p' "$ROOT/CMakeLists.txt")
# The copyright line as LICENSE has it: "2026 the Vevidav authors".
COPYRIGHT=$(sed -n 's/^Copyright (c) \([0-9]* .*\)$/\1/p' "$ROOT/LICENSE" | head -n1)
ZIP=$DIR/Vevidav-$VERSION-win32.zip
DEB=$DIR/vevidav_${VERSION}_amd64.deb
TGZ=$DIR/vevidav-split-$VERSION-linux-x86_64.tar.gz
STOCKLIST=$ROOT/build/native-release/tools/make-stocklist

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export LC_ALL=C.UTF-8

passed=0
failed=0
# check NAME COMMAND...: runs the command, which prints what is wrong and fails.
check() {
  local name=$1 output status=0
  shift
  output=$("$@" 2>&1) || status=$?
  if [ $status = 0 ]; then
    passed=$((passed + 1))
    printf 'ok      %s\n' "$name"
  else
    failed=$((failed + 1))
    printf 'FAILED  %s\n' "$name"
    printf '%s\n' "$output" | sed 's/^/        /'
  fi
}

# Bytes as a C-escaped single line, for messages about texts that should be equal.
show() { od -An -c | tr -s ' \n' ' ' | cut -c1-400; }

# Whether every line end in FILE is CR LF: as many CRs as LFs, each at the end of a line.
crlf_only() {
  local lf cr crlf
  lf=$(tr -cd '\n' <"$1" | wc -c)
  cr=$(tr -cd '\r' <"$1" | wc -c)
  crlf=$(LC_ALL=C grep -c $'\r$' "$1")
  [ "$lf" = "$cr" ] && [ "$cr" = "$crlf" ]
}

# ---- The Windows zip --------------------------------------------------------------------------

GUIDE_NAME=$(printf '使用说明.txt' | iconv -f UTF-8 -t CP936)
# Every supported Windows (7 and later) has these; anything else would have to ship beside the exe.
SYSTEM_DLLS='^(kernel32|user32|gdi32|comctl32|comdlg32|ole32|oleaut32|shell32|advapi32|msvcrt|version|shlwapi|ws2_32|ntdll)\.dll$'

zip_holds_the_four_files() {
  local expected actual
  expected=$(printf '%s\n' Vevidav.exe vevidav-split.exe "$GUIDE_NAME" LICENSE.txt | LC_ALL=C sort)
  actual=$(LC_ALL=C unzip -Z1 "$ZIP" | LC_ALL=C sort) || return 1
  [ "$actual" = "$expected" ] || {
    echo "the zip holds: $(printf '%s' "$actual" | show)"
    return 1
  }
}

unpack_zip() {
  mkdir -p "$WORK/zip"
  local name
  for name in Vevidav.exe vevidav-split.exe LICENSE.txt; do
    LC_ALL=C unzip -p "$ZIP" "$name" >"$WORK/zip/$name" || return 1
  done
  LC_ALL=C unzip -p "$ZIP" "$GUIDE_NAME" >"$WORK/zip/guide.txt"
}

exe_is_a_stripped_32_bit_program() {
  local exe=$WORK/zip/$1 headers
  headers=$(i686-w64-mingw32-objdump -h "$exe") || return 1
  grep -q 'file format pei-i386' <<<"$headers" || {
    echo "$1 is not a 32-bit Windows program"
    return 1
  }
  ! grep -q '\.debug_' <<<"$headers" || {
    echo "$1 still has debug sections"
    return 1
  }
}

exe_needs_only_system_dlls() {
  local exe=$WORK/zip/$1 dll bad=0 dlls
  dlls=$(i686-w64-mingw32-objdump -p "$exe" | sed -n 's/.*DLL Name: //p')
  [ -n "$dlls" ] || {
    echo "no imports found in $1"
    return 1
  }
  for dll in $dlls; do
    if ! tr 'A-Z' 'a-z' <<<"$dll" | grep -Eq "$SYSTEM_DLLS"; then
      echo "$1 needs $dll, which is not a system DLL"
      bad=1
    fi
  done
  return $bad
}

# The version resource as windres reads it back, the Chinese as characters.
version_block() {
  i686-w64-mingw32-windres -i "$WORK/zip/$1" -O rc 2>/dev/null |
    perl -CS -pe 's/\\x([0-9a-fA-F]{4})/chr(hex($1))/ge'
}

# Both version blocks, English and Chinese (language 0804, code page 936), with the version of
# project() and the copyright of LICENSE.
exe_has_both_version_blocks() {
  local exe=$1 rc numbers bad=0
  rc=$(version_block "$exe" | sed 's/^ *//')
  numbers=$(tr '.' ',' <<<"$VERSION" | sed 's/,/, /g')
  local expected=(
    "FILEVERSION $numbers"
    'BLOCK "040904B0"'
    'BLOCK "080403A8"'
    'VALUE "Translation", 0x409, 1200, 0x804, 936'
    "VALUE \"OriginalFilename\", \"$exe\""
    "VALUE \"LegalCopyright\", \"Copyright (c) $COPYRIGHT. MIT License.\""
    "VALUE \"LegalCopyright\", L\"版权所有 (c) $COPYRIGHT。按 MIT 许可证发布。\""
  )
  local line
  for line in "${expected[@]}"; do
    grep -qxF -- "$line" <<<"$rc" || {
      echo "$exe's version resource lacks: $line"
      bad=1
    }
  done
  [ "$(grep -cxF "VALUE \"FileVersion\", \"$VERSION\"" <<<"$rc")" = 2 ] || {
    echo "$exe: FileVersion $VERSION is not in both blocks"
    bad=1
  }
  [ $bad = 0 ] || printf '%s\n' "$rc" | sed -n '/StringFileInfo/,$p'
  return $bad
}

guide_is_code_page_936_with_crlf() {
  local guide=$WORK/zip/guide.txt decoded
  decoded=$(iconv -f CP936 -t UTF-8 "$guide") || {
    echo "the guide is not code page 936 text"
    return 1
  }
  [ "$(tr -d '\r' <<<"$decoded")" = "$(cat "$ROOT/docs/使用说明.txt")" ] || {
    echo "the guide in the zip is not docs/使用说明.txt"
    return 1
  }
  crlf_only "$guide" || {
    echo "the guide has a line end other than CR LF"
    return 1
  }
  [ "$(tail -c 2 "$guide" | od -An -tx1 | tr -d ' ')" = 0d0a ] || {
    echo "the guide's last line has no CR LF"
    return 1
  }
}

licence_is_there_with_crlf() {
  local licence=$WORK/zip/LICENSE.txt
  [ "$(tr -d '\r' <"$licence")" = "$(cat "$ROOT/LICENSE")" ] || {
    echo "LICENSE.txt is not LICENSE"
    return 1
  }
  crlf_only "$licence" || {
    echo "LICENSE.txt has a line end other than CR LF"
    return 1
  }
}

# ---- The Debian package -----------------------------------------------------------------------

# The files both Linux downloads install, under their prefix.
INSTALLED_FILES='bin/vevidav-split
share/bash-completion/completions/vevidav-split
share/doc/vevidav/changelog.gz
share/doc/vevidav/copyright
share/man/man1/vevidav-split.1.gz
share/man/zh_CN/man1/vevidav-split.1.gz
share/zsh/vendor-completions/_vevidav-split'

deb_fields() {
  local bad=0 field expected actual
  while IFS='|' read -r field expected; do
    actual=$(dpkg-deb --field "$DEB" "$field")
    [[ $actual =~ $expected ]] || {
      echo "$field: '$actual' does not match '$expected'"
      bad=1
    }
  done <<EOF
Package|^vevidav$
Version|^${VERSION//./\\.}$
Architecture|^amd64$
Depends|(^|, )libc6 \(>= [0-9.]+\)
Maintainer|^[^<]+ <[^@>]+@[^>]+>$
Section|^text$
Description|^split a text with CR LF line ends into numbered pieces
EOF
  return $bad
}

lintian_finds_no_error() {
  # Root gets a warning of its own about running lintian as root: not about the package.
  lintian --fail-on error --info "$DEB" 2> >(grep -v 'running with root privileges' >&2)
}

ROOTFS=$WORK/deb-root
unpack_deb() { mkdir -p "$ROOTFS" && dpkg-deb -x "$DEB" "$ROOTFS"; }

deb_installs_the_files() {
  local actual
  actual=$(cd "$ROOTFS/usr" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
  [ "$actual" = "$INSTALLED_FILES" ] || {
    printf 'installed under /usr:\n%s\n' "$actual"
    return 1
  }
}

version_is_gnu_style() {
  local program=$1 out
  out=$("$program" --version) || return 1
  local expected="vevidav-split $VERSION
Copyright (C) $COPYRIGHT.
License MIT: the MIT License <https://opensource.org/licenses/MIT>.
This is free software: you are free to change and redistribute it.
There is NO WARRANTY, to the extent permitted by law."
  [ "$out" = "$expected" ] || {
    printf '%s --version says:\n%s\n' "$program" "$out"
    return 1
  }
}

installed_program_splits() {
  local out=$WORK/installed-split
  mkdir -p "$out"
  printf 'a\r\nb\r\nc\r\nd\r\ne' >"$WORK/five-lines.txt"
  "$ROOTFS/usr/bin/vevidav-split" -n 2 -d "$out" "$WORK/five-lines.txt" >/dev/null || return 1
  local k expected=('a\r\nb' 'c\r\nd' 'e\r\n') bad=0
  for k in 1 2 3; do
    [ "$(show <"$out/实时库存$k.txt")" = "$(printf "${expected[k - 1]}" | show)" ] || {
      echo "piece $k: $(show <"$out/实时库存$k.txt" 2>&1)"
      bad=1
    }
  done
  [ "$(ls "$out" | wc -l)" = 3 ] || {
    echo "files written: $(ls "$out")"
    bad=1
  }
  return $bad
}

# man renders an installed page in its language (LOCALE) with no warning but those matching
# ALLOWED; it has the NAME line and the copyright, and tells every long option --help names.
# groff cannot break or justify a line between Han characters: the Chinese page's long lines
# get warnings that say only that.
man_page_renders() {
  local page=$1 locale=$2 name_line=$3 allowed=$4 rendered warnings bad=0
  rendered=$(LC_ALL=$locale MANWIDTH=80 MANPAGER=cat man --warnings -l "$page" \
    2>"$WORK/man-warnings") || return 1
  warnings=$(grep -vE "$allowed" "$WORK/man-warnings")
  [ -z "$warnings" ] || {
    echo "man warns: $warnings"
    bad=1
  }
  grep -qF -- "$name_line" <<<"$rendered" || {
    echo "no NAME line '$name_line'"
    bad=1
  }
  # man justifies lines with extra spaces, and writes (C) for © outside a UTF-8 locale.
  tr -s ' ' <<<"$rendered" | grep -qE "Copyright (©|\(C\)) ${COPYRIGHT//./\\.}\." || {
    echo "no copyright"
    bad=1
  }
  grep -qF '实时库存1.txt' <<<"$rendered" || {
    echo "the piece names are not shown as characters"
    bad=1
  }
  local option
  for option in $("$ROOTFS/usr/bin/vevidav-split" --help | grep -o -- '--[a-z-]*' | sort -u); do
    grep -qF -- "$option" <<<"$rendered" || {
      echo "$option is not in the man page"
      bad=1
    }
  done
  [ $bad = 0 ] || printf '%s\n' "$rendered" | head -n 40
  return $bad
}

english_man_page_renders() {
  man_page_renders "$ROOTFS/usr/share/man/man1/vevidav-split.1.gz" C.UTF-8 \
    'vevidav-split - split a text with CR LF line ends into numbered pieces' '^$'
}

# The Chinese page says the Chinese --help: its words for the pieces and the exit statuses.
chinese_man_page_renders() {
  local page=$ROOTFS/usr/share/man/zh_CN/man1/vevidav-split.1.gz
  man_page_renders "$page" zh_CN.UTF-8 'vevidav-split - 把以 CR LF 换行的文本分割成编号的文件' \
    "warning \[[^]]*\]: (can't break|cannot adjust) line\$" || return 1
  local rendered
  rendered=$(LC_ALL=zh_CN.UTF-8 MANWIDTH=80 MANPAGER=cat man -l "$page" 2>/dev/null)
  grep -qF '退出状态' <<<"$rendered" && grep -qF '命令行有误' <<<"$rendered" || {
    echo "the Chinese page lacks the Chinese help's exit statuses"
    return 1
  }
}

# bash-completion finds the installed completion by its own search path (XDG_DATA_DIRS), and
# completing a word gives the options that begin with it (as a set: an option the help's examples
# use again is offered twice, and readline shows it once).
bash_completes_options() {
  local bad=0 word expected actual
  while IFS='|' read -r word expected; do
    actual=$(
      env -i PATH="$ROOTFS/usr/bin:/usr/bin:/bin" XDG_DATA_DIRS="$ROOTFS/usr/share" \
        BASH_COMPLETION_USER_DIR="$WORK/no-user-completions" HOME="$WORK" LC_ALL=C.UTF-8 \
        bash --norc --noprofile -c '
          source /usr/share/bash-completion/bash_completion || exit 1
          __load_completion vevidav-split || { echo "no completion found"; exit 1; }
          registered=$(complete -p vevidav-split) || exit 1
          function=$(sed -n "s/.*-F \([^ ]*\) .*/\1/p" <<<"$registered")
          COMP_WORDS=(vevidav-split "$1")
          COMP_CWORD=1
          COMP_LINE="vevidav-split $1"
          COMP_POINT=${#COMP_LINE}
          "$function" vevidav-split "$1" vevidav-split 2>/dev/null
          printf "%s\n" "${COMPREPLY[@]}" | sort -u | tr "\n" " "' _ "$word"
    )
    [ "$actual" = "$expected" ] || {
      echo "completing '$word' gave '$actual', not '$expected'"
      bad=1
    }
  done <<'EOF'
--hel|--help 
--he|--header --help 
--output|--output-dir= 
--ver|--verbose --version 
--s|--start= --stem= --strict --suffix-length= 
-|--chunks= --encoding= --eol= --extension= --filter= --header --help --keep-line-ends --lines= --max-bytes= --output-dir= --quiet --start= --stem= --strict --suffix-length= --verbose --version 
EOF
  return $bad
}

# ---- The static Linux tarball -----------------------------------------------------------------

TOP=vevidav-split-$VERSION-linux-x86_64
STATIC=$WORK/tgz/$TOP/bin/vevidav-split
unpack_tgz() { mkdir -p "$WORK/tgz" && tar -xzf "$TGZ" -C "$WORK/tgz"; }

tgz_installs_the_same_files() {
  local actual
  actual=$(cd "$WORK/tgz/$TOP" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
  [ "$actual" = "$INSTALLED_FILES" ] || {
    printf 'in %s:\n%s\n' "$TOP" "$actual"
    return 1
  }
}

static_binary_is_static() {
  local what
  what=$(file -b "$STATIC")
  [[ $what == *"statically linked"* ]] || {
    echo "file says: $what"
    return 1
  }
}

# One run of a program into its own folder; its status, stdout and stderr (the folder's path made
# OUT) go to NAME.result.
run_split() {
  local name=$1 program=$2 input=$3
  shift 3
  local out=$WORK/$name status=0
  mkdir -p "$out"
  if [ "$input" = - ]; then
    "$program" "$@" -d "$out" - <"$WORK/list.txt" >"$out.stdout" 2>"$out.stderr" || status=$?
  else
    "$program" "$@" -d "$out" "$WORK/list.txt" >"$out.stdout" 2>"$out.stderr" || status=$?
  fi
  {
    echo "status $status"
    sed "s|$out|OUT|g; s|$WORK|WORK|g" "$out.stdout" "$out.stderr"
  } >"$out.result"
}

# The same pieces, messages and status from the static and the dynamic program, for each way of
# cutting a generated stock list (double-byte characters, CR LF, a header line).
static_splits_as_the_dynamic_one() {
  "$STOCKLIST" --lines 20000 --seed 11 >"$WORK/list.txt" || {
    echo "cannot run $STOCKLIST (is native-release built?)"
    return 1
  }
  local bad=0 case=0 input options
  while IFS='|' read -r input options; do
    case=$((case + 1))
    # shellcheck disable=SC2086 # the options are words
    run_split "dynamic-$case" "$ROOTFS/usr/bin/vevidav-split" "$input" $options
    # shellcheck disable=SC2086
    run_split "static-$case" "$STATIC" "$input" $options
    if ! diff -r "$WORK/dynamic-$case" "$WORK/static-$case" >/dev/null ||
      ! diff "$WORK/dynamic-$case.result" "$WORK/static-$case.result"; then
      echo "case $case ($options, input $input) differs"
      bad=1
    fi
    [ "$(ls "$WORK/static-$case" | wc -l)" -gt 1 ] || {
      echo "case $case ($options) wrote fewer than two pieces: $(cat "$WORK/static-$case.result")"
      bad=1
    }
  done <<'EOF'
file|-n 3000
-|-n 1000
file|--header=2 -C 64K
file|--encoding=utf-8 -n 777 --stem=s_ --verbose
EOF
  return $bad
}

# ---- Run them ---------------------------------------------------------------------------------

for artefact in "$ZIP" "$DEB" "$TGZ"; do
  [ -f "$artefact" ] || {
    echo "FAILED  missing $artefact"
    exit 1
  }
done

echo "== $(basename "$ZIP")"
check "zip: holds Vevidav.exe, vevidav-split.exe, the guide and LICENSE.txt" zip_holds_the_four_files
check "zip: unpacks" unpack_zip
for exe in Vevidav.exe vevidav-split.exe; do
  check "zip: $exe is a stripped 32-bit program" exe_is_a_stripped_32_bit_program "$exe"
  check "zip: $exe imports only system DLLs" exe_needs_only_system_dlls "$exe"
  check "zip: $exe has the English and the Chinese version block" exe_has_both_version_blocks "$exe"
done
check "zip: the guide is code page 936 with CR LF" guide_is_code_page_936_with_crlf
check "zip: LICENSE.txt is the licence with CR LF" licence_is_there_with_crlf

echo "== $(basename "$DEB")"
check "deb: version, computed dependencies, maintainer, description" deb_fields
check "deb: lintian finds no error" lintian_finds_no_error
check "deb: unpacks into a scratch root (dpkg-deb -x)" unpack_deb
check "deb: installs the program, man page, completions, copyright, changelog" deb_installs_the_files
check "deb: --version says version, copyright, licence, no warranty" \
  version_is_gnu_style "$ROOTFS/usr/bin/vevidav-split"
check "deb: the installed program splits a small list" installed_program_splits
check "deb: man -l renders the man page, with every option" english_man_page_renders
check "deb: man -l renders the Chinese man page, with every option" chinese_man_page_renders
check "deb: bash completes options through the installed completion" bash_completes_options

echo "== $(basename "$TGZ")"
check "tgz: unpacks" unpack_tgz
check "tgz: holds the same files as the deb" tgz_installs_the_same_files
check "tgz: file says the program is statically linked" static_binary_is_static
check "tgz: --version" version_is_gnu_style "$STATIC"
check "tgz: the static program splits as the deb's dynamic one" static_splits_as_the_dynamic_one

echo "release checks: $passed passed, $failed failed"
[ $failed = 0 ]
