#!/usr/bin/env bash
# Throughput and memory of vevidav-split against GNU split and uutils split, with cp as the copy
# limit.
#
#   bench/run.sh [--runs N]   1 GiB stock list on /dev/shm: vevidav-split, GNU split and uutils
#                             split at -n 3000 and -n 500, and cp, each with the output on tmpfs
#                             and on the disk, N alternating rounds (default 5); min, median, RSS
#   bench/run.sh --busy       the same, and in the same rounds vevidav-split, GNU split and cp on
#                             tmpfs again with one core kept busy (a `yes` started before each of
#                             those runs and ended after it): a second table
#   bench/run.sh --wine       the 32-bit and the 64-bit vevidav-split.exe under Wine on the same
#                             input, output on tmpfs (./dev.sh bench --wine builds and sets up)
#   bench/run.sh --wine-files the 32-bit vevidav-split.exe against tools/reference-writer.exe,
#                             the least a Win32 program does to write the same pieces, under Wine
#                             at -n 3000 and -n 500, into an empty folder and into one that
#                             already holds the pieces (there the reference's --replace, each
#                             piece written aside and moved over the old one; ./dev.sh bench
#                             --wine-files sets up);
#                             --lines N times only -n N (-n 500 takes minutes a run under Wine)
#   bench/run.sh --big        peak RSS of one vevidav-split -n 3000 run on a 5 GiB stock list
#   bench/run.sh --memory     peak RSS of vevidav-split on the inputs that tempt it to hold a line:
#                             --header on a 300 MB file without CR LF (from a file and a pipe),
#                             -C 1G and -C 1M with a 300 MB line
#   bench/run.sh --clean      remove the cached input
#
# Expects the optimised build (./dev.sh bench makes it first). The input is made by
# tools/make-stocklist (seed 1) and kept in /dev/shm/vevidav-bench (or $VEVIDAV_BENCH_DIR) for the
# next run.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
SPLITTER=$ROOT/build/native-release/cli/vevidav-split
GENERATOR=$ROOT/build/native-release/tools/make-stocklist
UUTILS_SPLIT=/usr/lib/cargo/bin/coreutils/split
WIN32_SPLITTER=$ROOT/build/win32/cli/vevidav-split.exe
WIN64_SPLITTER=$ROOT/build/win64/cli/vevidav-split.exe
WIN32_REFERENCE=$ROOT/build/win32/tools/reference-writer.exe
WORK=${VEVIDAV_BENCH_DIR:-/dev/shm/vevidav-bench}
DISK_WORK=$ROOT/build/bench-disk
GIB=$((1024 * 1024 * 1024))
LINES=3000

runs=5
mode=speed
busy=
file_lines="$LINES 500"
lines_given=
while [ $# -gt 0 ]; do
  case $1 in
    --runs) runs=$2; shift 2 ;;
    --runs=*) runs=${1#--runs=}; shift ;;
    --big) mode=big; shift ;;
    --memory) mode=memory; shift ;;
    --wine) mode=wine; shift ;;
    --wine-files) mode=wine-files; shift ;;
    --busy) busy=1; shift ;;
    --lines) file_lines=$2; lines_given=1; shift 2 ;;
    --lines=*) file_lines=${1#--lines=}; lines_given=1; shift ;;
    --clean) mode=clean; shift ;;
    *) sed -n '2,25p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2 ;;
  esac
done
case $runs in '' | *[!0-9]* | 0) echo "bench: --runs needs a whole number above 0" >&2; exit 2 ;; esac
for n in $file_lines; do
  case $n in *[!0-9]* | 0*) echo "bench: --lines needs a whole number above 0" >&2; exit 2 ;; esac
done
[ -n "$file_lines" ] || { echo "bench: --lines needs a whole number above 0" >&2; exit 2; }
[ -z "$lines_given" ] || [ "$mode" = wine-files ] || { echo "bench: --lines goes with --wine-files" >&2; exit 2; }

say() { printf '%s\n' "$*" >&2; }

if [ "$mode" = clean ]; then
  rm -rf "$WORK" "$DISK_WORK"
  exit 0
fi

for tool in "$SPLITTER" "$GENERATOR"; do
  [ -x "$tool" ] || { say "bench: $tool is missing: run ./dev.sh bench (it builds native-release)"; exit 1; }
done

# free_kib DIR: the space left on its file system.
free_kib() { df -Pk "$1" | awk 'NR == 2 { print $4 }'; }
mem_available_kib() { awk '/^MemAvailable:/ { print $2 }' /proc/meminfo; }

# make_input FILE BYTES: the stock list of about BYTES bytes (whole lines), made once. It is
# written under another name and renamed at the end, so a file of that name is always complete.
make_input() {
  local file=$1 bytes=$2
  if [ -f "$file" ]; then
    local size
    size=$(stat -c %s "$file")
    if [ "$size" -le "$bytes" ] && [ "$size" -gt $((bytes - 4096)) ]; then return 0; fi
  fi
  say "generating $file ($bytes bytes) ..."
  mkdir -p "$(dirname "$file")"
  "$GENERATOR" --bytes "$bytes" --seed 1 >"$file.part"
  mv "$file.part" "$file"
}

# median and min of the numbers on stdin, one a line.
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
minimum() { sort -n | head -n1; }
seconds() { awk -v ns="$1" 'BEGIN { printf "%.3f", ns / 1e9 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
at_most() { awk -v r="$1" -v t="$2" 'BEGIN { exit !(r <= t) }'; }

machine() {
  local cpu
  cpu=$(awk -F': ' '/^model name/ { print $2; exit }' /proc/cpuinfo)
  printf '%s, %s cores, %s GiB RAM, Linux %s' "${cpu:-unknown CPU}" "$(nproc)" \
    "$(awk '/^MemTotal:/ { printf "%.0f", $2 / 1048576 }' /proc/meminfo)" "$(uname -r)"
}

load() { cut -d' ' -f1-3 /proc/loadavg; }

# What vevidav-split writes for a text of `lines` CR LF lines and `size` bytes at `n` lines a
# piece: "pieces bytes". Every full piece drops its last CR LF; a shorter last piece keeps it.
vevidav_pieces() {
  local lines=$1 size=$2 n=$3 pieces
  pieces=$(((lines + n - 1) / n))
  if [ $((lines % n)) = 0 ]; then echo "$pieces $((size - 2 * pieces))"; else echo "$pieces $((size - 2 * (pieces - 1)))"; fi
}

# check_output DIR PIECES BYTES [LARGEST] WHAT: the files in DIR are as many and as large in all as
# expected (and none larger than LARGEST), or the benchmark stops: a fast wrong answer is no result.
check_output() {
  local dir=$1 want_pieces=$2 want_bytes=$3 largest=$4 what=$5 got_pieces got_bytes got_largest
  read -r got_pieces got_bytes got_largest < <(find "$dir" -maxdepth 1 -type f -printf '%s\n' |
    awk '{ n++; s += $1; if ($1 > m) m = $1 } END { printf "%d %.0f %.0f\n", n, s, m }')
  if [ "$got_pieces" != "$want_pieces" ] || [ "$got_bytes" != "$want_bytes" ]; then
    say "bench: $what wrote $got_pieces files, $got_bytes bytes; expected $want_pieces files, $want_bytes bytes"
    exit 1
  fi
  if [ "$largest" != - ] && [ "$got_largest" -gt "$largest" ]; then
    say "bench: $what wrote a piece of $got_largest bytes, more than $largest"
    exit 1
  fi
}

# supports OPTION...: vevidav-split's help names the option and a tiny split with it succeeds, so
# the runs of options still to come join the table by themselves once they work.
supports() {
  local name=${1%%=*} probe=$WORK/probe
  "$SPLITTER" --help | grep -q -- "$name" || return 1
  rm -rf "$probe"
  mkdir -p "$probe/out"
  printf 'h\r\na\r\nb\r\nc\r\n' >"$probe/in.txt"
  local ok=0
  "$SPLITTER" "$@" -d "$probe/out" "$probe/in.txt" >/dev/null 2>&1 || ok=1
  rm -rf "$probe"
  return $ok
}

# The largest line with its CR LF counted, and the pieces that `-C limit` alone makes of FILE:
# whole lines packed while they fit, a line too long for a piece alone in its own.
pieces_by_size() {
  LC_ALL=C awk -v limit="$2" '{ l = length($0) + 1; if (used > 0 && used + l > limit) { p++; used = 0 } used += l }
    END { if (used > 0) p++; print p }' "$1"
}

if [ "$mode" = big ]; then
  big=$((5 * GIB))
  input=$WORK/stock-5GiB.txt
  # Input and pieces in memory when there is plenty of it, else the pieces go to the disk.
  if [ "$(free_kib /dev/shm)" -gt $((11 * 1024 * 1024)) ] && [ "$(mem_available_kib)" -gt $((14 * 1024 * 1024)) ]; then
    out=$WORK/big-out
  else
    out=$ROOT/build/bench-big-out
  fi
  if [ "$(free_kib /dev/shm)" -lt $((6 * 1024 * 1024)) ]; then
    say "bench: /dev/shm has less than 6 GiB free for the 5 GiB input"
    exit 1
  fi
  trap 'rm -rf "$out" "$input" "$input.part"' EXIT
  make_input "$input" "$big"
  rm -rf "$out"
  mkdir -p "$out"
  say "vevidav-split -n $LINES on $(stat -c %s "$input") bytes, pieces in $out ..."
  start=$(date +%s%N)
  /usr/bin/time -f %M -o "$WORK/big-rss" "$SPLITTER" -n $LINES -d "$out" "$input" >/dev/null
  end=$(date +%s%N)
  lines=$(wc -l <"$input")
  size=$(stat -c %s "$input")
  # shellcheck disable=SC2046 # two numbers
  check_output "$out" $(vevidav_pieces "$lines" "$size" $LINES) - vevidav-split
  rss=$(cat "$WORK/big-rss")
  printf '\n%s\n\n' "$(date -u '+%Y-%m-%d'), $(machine), load $(load)"
  printf '| input | time (s) | peak RSS |\n|---|---:|---:|\n'
  printf '| %s bytes, %s lines | %s | %.1f MiB |\n' "$size" "$lines" \
    "$(seconds $((end - start)))" "$(awk -v k="$rss" 'BEGIN { print k / 1024 }')"
  verdict=met
  [ "$rss" -le $((16 * 1024)) ] || verdict=MISSED
  printf '\npeak RSS target (at most 16 MiB): %s\n' "$verdict"
  exit 0
fi

if [ "$mode" = memory ]; then
  out=$WORK/memory-out
  lf=$WORK/lf-only-300M.txt
  long=$WORK/long-line-300M.txt
  trap 'rm -rf "$out" "$WORK/memory-rss"' EXIT
  if [ ! -f "$lf" ]; then
    say "generating $lf and $long ..."
    "$GENERATOR" --bytes $((300 * 1024 * 1024)) --seed 1 | tr -d '\r' >"$lf.part"
    mv "$lf.part" "$lf"
    { printf 'first\r\n'; head -c $((300 * 1024 * 1024)) /dev/zero | tr '\0' x; printf '\r\nlast\r\n'; } >"$long.part"
    mv "$long.part" "$long"
  fi
  printf '\n%s\n\n' "$(date -u '+%Y-%m-%d %H:%M UTC'), $(machine), load $(load)"
  printf '| input | command | exit | peak RSS |\n|---|---|---:|---:|\n'
  verdict=met
  # memory_run INPUT-NAME SHOWN COMMAND...: one run's exit status and peak RSS.
  memory_run() {
    local name=$1 shown=$2 status=0 rss
    shift 2
    rm -rf "$out"
    mkdir -p "$out"
    /usr/bin/time -f %M -o "$WORK/memory-rss" "$@" >/dev/null 2>&1 || status=$?
    rss=$(tail -n1 "$WORK/memory-rss")
    [ "$rss" -le $((16 * 1024)) ] || verdict=MISSED
    printf '| %s | `%s` | %s | %.1f MiB |\n' "$name" "$shown" "$status" "$(awk -v k="$rss" 'BEGIN { print k / 1024 }')"
  }
  memory_run "300 MB, LF only" "vevidav-split --header -n 3000 -d OUT FILE" \
    "$SPLITTER" --header -n 3000 -d "$out" "$lf"
  memory_run "300 MB, LF only, through a pipe" "vevidav-split --header -n 3000 -d OUT - < FILE" \
    sh -c '"$1" --header -n 3000 -d "$2" - <"$3"' sh "$SPLITTER" "$out" "$lf"
  memory_run "a 300 MB line between two short ones" "vevidav-split -C 1G -d OUT FILE" \
    "$SPLITTER" -C 1G -d "$out" "$long"
  memory_run "the same" "vevidav-split -C 1G -d OUT - < FILE (a pipe)" \
    sh -c 'cat "$3" | "$1" -C 1G -d "$2" -' sh "$SPLITTER" "$out" "$long"
  memory_run "the same" "vevidav-split -C 1M -d OUT FILE" "$SPLITTER" -C 1M -d "$out" "$long"
  memory_run "the same" "vevidav-split -n 3000 -d OUT FILE" "$SPLITTER" -n 3000 -d "$out" "$long"
  printf '\npeak RSS target (at most 16 MiB in every run): %s\n' "$verdict"
  exit 0
fi

input=$WORK/stock-1GiB.txt
if [ "$(free_kib /dev/shm)" -lt $((3 * 1024 * 1024)) ] && [ ! -f "$input" ]; then
  say "bench: /dev/shm needs about 3 GiB free (input and one set of pieces)"
  exit 1
fi
trap 'end_busy; rm -rf "$WORK/out" "$WORK/filled-"* "$DISK_WORK" "$WORK/times-"* "$WORK/rss-"* "$WORK/probe"' EXIT
make_input "$input" "$GIB"
size=$(stat -c %s "$input")
lines=$(wc -l <"$input")
rm -f "$WORK/times-"* "$WORK/rss-"*

# The runs, one entry each: what the table calls it, the command as shown, its output folder, the
# files it must leave ("pieces bytes largest") and the run its median is compared with.
labels=() places=() shown=() outs=() wanted=() bases=() commands=() busies=()
# add LABEL PLACE SHOWN OUT WANTED BASE COMMAND...: one run. In COMMAND, FILE and OUT stand for the
# input and the output folder, WFILE and WOUT for the same as Wine sees them (drive Z:). Runs
# added while `busy_runs` is set run with one core kept busy.
busy_runs=
add() {
  labels+=("$1") places+=("$2") shown+=("$3") outs+=("$4") wanted+=("$5") bases+=("$6")
  busies+=("$busy_runs")
  shift 6
  commands+=("$*")
}

# The program that keeps a core busy during a busy run, while it lives.
busy_pid=
end_busy() {
  [ -n "$busy_pid" ] || return 0
  kill "$busy_pid" 2>/dev/null || true
  wait "$busy_pid" 2>/dev/null || true
  busy_pid=
}

# Output folders that runs write into again as they are, already holding the pieces.
declare -A filled=()
# The time of each run on stderr as it ends, for runs long enough to want it.
tell_each_run=

# One run: a fresh, empty output folder (not timed; a filled one is left as it is), then the
# command under /usr/bin/time for its peak RSS, timed from outside in nanoseconds (date +%s%N; a
# sub-second run sees no clock step).
run_one() {
  local i=$1 out=${outs[$1]} word command=()
  if [ -z "${filled[$out]:-}" ]; then
    rm -rf "$out"
    mkdir -p "$out"
  fi
  # Let the kernel finish the last run's writes and free its pages first, so no run pays for
  # another's.
  sync
  for word in ${commands[$i]}; do
    case $word in
      FILE) command+=("$input") ;;
      OUT) command+=("$out") ;;
      OUT/*) command+=("$out/${word#OUT/}") ;;
      WFILE) command+=("$(windows_path "$input")") ;;
      WOUT) command+=("$(windows_path "$out")") ;;
      # A command with spaces in it, which the words of a run cannot hold.
      # shellcheck disable=SC2016 # $FILE is the command's, not ours
      FILTER_CAT) command+=('--filter=cat > "$FILE"') ;;
      *) command+=("$word") ;;
    esac
  done
  local start end
  if [ -n "${busies[$i]}" ]; then
    yes >/dev/null &
    busy_pid=$!
    sleep 0.2  # running before the clock starts
  fi
  start=$(date +%s%N)
  /usr/bin/time -f %M -o "$WORK/rss-last" "${command[@]}" >/dev/null
  end=$(date +%s%N)
  end_busy
  echo $((end - start)) >>"$WORK/times-$i"
  [ -z "$tell_each_run" ] || say "    $(seconds $((end - start))) s  ${labels[$i]}, ${places[$i]}"
  cat "$WORK/rss-last" >>"$WORK/rss-$i"
  # shellcheck disable=SC2086 # three numbers
  check_output "$out" ${wanted[$i]} "${labels[$i]}"
}

# Every run once per round; each round starts one run later, so none always runs first or after
# the same one.
run_rounds() {
  local r k
  say "$runs alternating rounds of ${#labels[@]} runs on $size bytes ($lines lines), load $(load) ..."
  for ((r = 0; r < runs; r++)); do
    for ((k = 0; k < ${#labels[@]}; k++)); do run_one $(((r + k) % ${#labels[@]})); done
    say "  round $((r + 1)) of $runs done"
  done
}

# table BASE-NAME [busy]: the markdown table of the quiet runs, or of the busy ones.
table() {
  printf '| tool | output | command | min (s) | median (s) | median / %s | MiB/s (median) | peak RSS |\n' "$1"
  printf '|---|---|---|---:|---:|---:|---:|---:|\n'
  local i med min rss base
  for i in "${!labels[@]}"; do
    [ "${busies[$i]}" = "${2:-}" ] || continue
    med=$(median <"$WORK/times-$i")
    min=$(minimum <"$WORK/times-$i")
    rss=$(sort -n "$WORK/rss-$i" | tail -n1)
    base=-
    [ "${bases[$i]}" = - ] || base=$(ratio "$med" "$(median <"$WORK/times-${bases[$i]}")")
    # shellcheck disable=SC2016 # the backquotes are markdown
    printf '| %s | %s | `%s` | %s | %s | %s | %s | %.1f MiB |\n' "${labels[$i]}" "${places[$i]}" \
      "${shown[$i]}" "$(seconds "$min")" "$(seconds "$med")" "$base" \
      "$(awk -v s="$size" -v ns="$med" 'BEGIN { printf "%.0f", s / 1048576 / (ns / 1e9) }')" \
      "$(awk -v k="$rss" 'BEGIN { print k / 1024 }')"
  done
}

# verdict WHAT VALUE TARGET: one target line, "met" or "MISSED".
verdict() {
  local word=met
  at_most "$2" "$3" || word=MISSED
  printf '%s: %s (target at most %s): %s\n' "$1" "$2" "$3" "$word"
}

# A path as a Windows program under Wine names it: the root is drive Z:.
windows_path() { local p=$1; printf 'Z:%s' "${p//\//\\}"; }

if [ "$mode" = wine ]; then
  [ -n "${WINEPREFIX:-}" ] || { say "bench: --wine needs dev.sh's Wine set-up: run ./dev.sh bench --wine"; exit 1; }
  for exe in "$WIN32_SPLITTER" "$WIN64_SPLITTER"; do
    [ -f "$exe" ] || { say "bench: $exe is missing: run ./dev.sh bench --wine (it builds win32 and win64)"; exit 1; }
  done
  out=$WORK/out
  want="$(vevidav_pieces "$lines" "$size" $LINES) -"
  # Each exe through its own loader: the 64-bit one started by plain `wine` would go through
  # start.exe first, a cost the 32-bit one does not pay.
  add "vevidav-split.exe, 32-bit" "tmpfs" "wine vevidav-split.exe -n $LINES -d OUT FILE (win32 build)" "$out" "$want" 1 \
    env WINELOADER=/usr/lib/wine/wine /usr/lib/wine/wine "$WIN32_SPLITTER" -n $LINES -d WOUT WFILE
  add "vevidav-split.exe, 64-bit" "tmpfs" "wine64 vevidav-split.exe -n $LINES -d OUT FILE (win64 build)" "$out" "$want" 1 \
    env WINELOADER=/usr/lib/wine/wine64 /usr/lib/wine/wine64 "$WIN64_SPLITTER" -n $LINES -d WOUT WFILE
  add "vevidav-split, native" "tmpfs" "vevidav-split -n $LINES -d OUT FILE" "$out" "$want" 1 \
    "$SPLITTER" -n $LINES -d OUT FILE
  load_before=$(load)
  run_rounds
  printf '\n%s\n' "$(date -u '+%Y-%m-%d %H:%M UTC'), $(machine), $(wine --version)"
  printf 'load before %s, after %s; input %s bytes, %s CR LF lines; %s runs each, alternating; FILE and OUT on /dev/shm\n\n' \
    "$load_before" "$(load)" "$size" "$lines" "$runs"
  table "64-bit"
  printf '\n(Peak RSS under Wine is the Wine process, Wine'"'"'s own memory included.)\n'
  verdict "32-bit median / 64-bit median" "$(ratio "$(median <"$WORK/times-0")" "$(median <"$WORK/times-1")")" 1.30
  exit 0
fi

if [ "$mode" = wine-files ]; then
  [ -n "${WINEPREFIX:-}" ] || { say "bench: --wine-files needs dev.sh's Wine set-up: run ./dev.sh bench --wine-files"; exit 1; }
  for exe in "$WIN32_SPLITTER" "$WIN32_REFERENCE"; do
    [ -f "$exe" ] || { say "bench: $exe is missing: run ./dev.sh bench --wine-files (it builds them)"; exit 1; }
  done
  # Besides the input: the empty folder's pieces and a filled folder for each line count.
  if [ "$(free_kib /dev/shm)" -lt $((3 * 1024 * 1024 + 512 * 1024)) ]; then
    say "bench: /dev/shm needs about 3.5 GiB free besides the input (three sets of pieces)"
    exit 1
  fi
  tell_each_run=1
  wine32=(env WINELOADER=/usr/lib/wine/wine /usr/lib/wine/wine)
  for n in $file_lines; do
    want="$(vevidav_pieces "$lines" "$size" "$n") -"
    # Both write the same names and bytes, so their runs into the filled folder share one: each
    # run there replaces the pieces the one before left. The native build fills it first (Wine
    # stores the code page 936 names as the same UTF-8 names).
    again=$WORK/filled-$n
    rm -rf "$again"
    mkdir -p "$again"
    "$SPLITTER" -n "$n" -d "$again" "$input" >/dev/null
    # shellcheck disable=SC2086 # three numbers
    check_output "$again" $want "vevidav-split filling $again"
    filled[$again]=1
    for place in empty filled; do
      out=$WORK/out
      [ $place = empty ] || out=$again
      reference=$((${#labels[@]} + 1))
      add "vevidav-split.exe, 32-bit" "$place" "wine vevidav-split.exe -n $n -d OUT FILE" "$out" "$want" $reference \
        "${wine32[@]}" "$WIN32_SPLITTER" -n "$n" -d WOUT WFILE
      # Into a filled folder the reference writes each piece under a temporary name and moves it
      # over the old one, as a re-split that never leaves a half-written piece must.
      if [ $place = empty ]; then
        add "reference-writer.exe, 32-bit" "$place" "wine reference-writer.exe $n FILE OUT" "$out" "$want" $reference \
          "${wine32[@]}" "$WIN32_REFERENCE" "$n" WFILE WOUT
      else
        add "reference-writer.exe --replace, 32-bit" "$place" "wine reference-writer.exe --replace $n FILE OUT" "$out" "$want" $reference \
          "${wine32[@]}" "$WIN32_REFERENCE" --replace "$n" WFILE WOUT
      fi
    done
  done
  load_before=$(load)
  run_rounds
  printf '\n%s\n' "$(date -u '+%Y-%m-%d %H:%M UTC'), $(machine), $(wine --version)"
  printf 'load before %s, after %s; input %s bytes, %s CR LF lines; %s runs each, alternating; FILE and OUT on /dev/shm\n' \
    "$load_before" "$(load)" "$size" "$lines" "$runs"
  printf 'output: empty = a fresh folder each run, filled = a folder already holding the same pieces\n\n'
  table "reference"
  printf '\n'
  for i in "${!labels[@]}"; do
    [ "${bases[$i]}" != "$i" ] || continue
    r=$(ratio "$(median <"$WORK/times-$i")" "$(median <"$WORK/times-${bases[$i]}")")
    if [ "${places[$i]}" = empty ]; then
      verdict "${shown[$i]}, empty folder: median / reference's" "$r" 1.15
    else
      verdict "${shown[$i]}, filled folder: median / reference --replace's" "$r" 1.25
    fi
  done
  exit 0
fi

[ -x "$UUTILS_SPLIT" ] || { say "bench: $UUTILS_SPLIT is missing: install rust-coreutils (./dev.sh bench does)"; exit 1; }
mkdir -p "$DISK_WORK"
if [ "$(free_kib "$DISK_WORK")" -lt $((3 * 1024 * 1024)) ]; then
  say "bench: $DISK_WORK needs about 3 GiB free for the pieces on the disk"
  exit 1
fi

# Targets for vevidav-split's median on tmpfs: over GNU split's and over cp's, quiet and with a
# core busy.
declare -A gnu_target=([quiet]=0.70 [busy]=0.80) cp_target=([quiet]=1.00 [busy]=1.40)
vevidav_runs=() cp_of=()
# speed_runs PLACE TOOLS: vevidav-split and the splits named in TOOLS at each line count, then cp.
speed_runs() {
  local place=$1 tools=$2 out n vevidav gnu split_3000 split_want
  if [ "$place" = tmpfs ]; then out=$WORK/out; else out=$DISK_WORK/out; fi
  for n in $LINES 500; do
    vevidav=${#labels[@]}
    gnu=$((vevidav + 1))
    vevidav_runs+=("$vevidav")
    split_want="$(((lines + n - 1) / n)) $size -"
    add vevidav-split "$place" "vevidav-split -n $n -d OUT FILE" "$out" "$(vevidav_pieces "$lines" "$size" "$n") -" $gnu \
      "$SPLITTER" -n "$n" -d OUT FILE
    add "GNU split" "$place" "split -l $n FILE OUT/x" "$out" "$split_want" $gnu split -l "$n" FILE OUT/x
    if [[ $tools == *uutils* ]]; then
      add "uutils split" "$place" "uutils split -l $n FILE OUT/x" "$out" "$split_want" $gnu "$UUTILS_SPLIT" -l "$n" FILE OUT/x
    fi
    [ "$n" = $LINES ] && split_3000=$gnu
  done
  for vevidav in "${vevidav_runs[@]}"; do
    [ -n "${cp_of[$vevidav]:-}" ] || cp_of[vevidav]=${#labels[@]}
  done
  add cp "$place" "cp FILE OUT/copy" "$out" "1 $size -" "$split_3000" cp FILE OUT/copy
}
speed_runs tmpfs "gnu uutils"
speed_runs disk "gnu uutils"
if [ -n "$busy" ]; then
  busy_runs=1
  speed_runs tmpfs gnu
  busy_runs=
fi

# The options still to come, each beside the plain run (row 0): one line each, and only once
# vevidav-split does them. Each is held to 1.10 × the plain run unless option_target says more.
plain=0
first_option=${#labels[@]}
declare -A option_target=()
if supports --header; then
  header=$(head -n1 "$input" | wc -c)
  body_lines=$((lines - 1))
  pieces=$(((body_lines + LINES - 1) / LINES))
  full=$((body_lines / LINES))
  add "vevidav-split --header" tmpfs "vevidav-split --header -n $LINES -d OUT FILE" "$WORK/out" \
    "$pieces $((size - header - 2 * full + pieces * header)) -" $plain \
    "$SPLITTER" --header -n $LINES -d OUT FILE
fi
if supports --encoding=utf-8; then
  # The stock list is code page 936 text, so both rules find the same line ends.
  add "vevidav-split --encoding=utf-8" tmpfs "vevidav-split --encoding=utf-8 -n $LINES -d OUT FILE" \
    "$WORK/out" "$(vevidav_pieces "$lines" "$size" $LINES) -" $plain \
    "$SPLITTER" --encoding=utf-8 -n $LINES -d OUT FILE
fi
if supports -C 1M; then
  say "counting the pieces of -C 1M ..."
  pieces=$(pieces_by_size "$input" $((1024 * 1024)))
  # No -n: every piece but the last drops its last CR LF; the last one keeps it.
  add "vevidav-split -C 1M" tmpfs "vevidav-split -C 1M -d OUT FILE" "$WORK/out" \
    "$pieces $((size - 2 * (pieces - 1))) $((1024 * 1024))" $plain "$SPLITTER" -C 1M -d OUT FILE
fi
if supports --filter=cat; then
  # Each piece through a pipe to a shell and cat of its own, which write it where the plain run
  # does: the same files, two processes and a copy more a piece.
  option_target[${#labels[@]}]=1.30
  add "vevidav-split --filter" tmpfs "vevidav-split --filter='cat > \$FILE' -n $LINES -d OUT FILE" \
    "$WORK/out" "$(vevidav_pieces "$lines" "$size" $LINES) -" $plain \
    "$SPLITTER" FILTER_CAT -n $LINES -d OUT FILE
fi

load_before=$(load)
run_rounds

printf '\n%s\n' "$(date -u '+%Y-%m-%d %H:%M UTC'), $(machine)"
printf 'load before %s, after %s; input %s bytes, %s CR LF lines, on /dev/shm; %s runs each, alternating\n' \
  "$load_before" "$(load)" "$size" "$lines" "$runs"
printf 'output: tmpfs = /dev/shm, disk = %s (%s)\n\n' "$DISK_WORK" "$(df -PT "$DISK_WORK" | awk 'NR == 2 { print $2 }')"
table "GNU split"
if [ -n "$busy" ]; then
  printf '\nWith one core kept busy (`yes >/dev/null`, started before each of these runs and ended after it), in the same rounds:\n\n'
  table "GNU split" 1
fi
printf '\n'
for i in "${vevidav_runs[@]}"; do
  calm=quiet
  [ -z "${busies[$i]}" ] || calm=busy
  r=$(ratio "$(median <"$WORK/times-$i")" "$(median <"$WORK/times-${bases[$i]}")")
  if [ "${places[$i]}" != tmpfs ]; then
    # The split flushes the file system before its commit; GNU split leaves its pieces in the
    # page cache: a figure, not a target.
    printf '%s, %s, %s: median / GNU split'"'"'s: %s\n' "${shown[$i]}" "${places[$i]}" "$calm" "$r"
    continue
  fi
  verdict "${shown[$i]}, ${places[$i]}, $calm: median / GNU split's" "$r" "${gnu_target[$calm]}"
  verdict "${shown[$i]}, ${places[$i]}, $calm: median / cp's" \
    "$(ratio "$(median <"$WORK/times-$i")" "$(median <"$WORK/times-${cp_of[$i]}")")" "${cp_target[$calm]}"
done
for ((i = first_option; i < ${#labels[@]}; i++)); do
  verdict "${labels[$i]} / plain run" "$(ratio "$(median <"$WORK/times-$i")" "$(median <"$WORK/times-$plain")")" \
    "${option_target[$i]:-1.10}"
done
rss=0
for i in "${!labels[@]}"; do
  case ${labels[$i]} in
    vevidav-split*) r=$(sort -n "$WORK/rss-$i" | tail -n1); [ "$r" -le "$rss" ] || rss=$r ;;
  esac
done
verdict "vevidav-split peak RSS (MiB), all runs" "$(awk -v k="$rss" 'BEGIN { printf "%.1f", k / 1024 }')" 16
