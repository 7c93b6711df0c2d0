#!/usr/bin/env bash
# tools/bench.sh BUILD_DIR - runs every benchmark of bench/ built in BUILD_DIR
# and prints one table: each figure beside its baseline measured in the same
# run, the ratio, the goal and whether it is met. The table, with the machine
# it ran on, also replaces the generated part of docs/BENCHMARKS.md (set
# BENCH_DOCS=0 to leave the file alone).
#
# Generated data goes to a temporary folder (TMPDIR for the benchmarks),
# removed at the end. Each benchmark program is bounded by `timeout`.
# BENCH_ONLY=REGEX runs only the matching programs; BENCH_KEEP=1 keeps the
# results folder; BENCH_FROM=DIR tabulates a kept folder without running.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build-bench}
case $build in /*) ;; *) build=$root/$build ;; esac
bin=$build/bench
[ -d "$bin" ] || { echo "bench.sh: no benchmarks in $bin (configure with -DVORLANE_BENCH=ON)" >&2; exit 1; }

# A short path: the main screen benchmark hands its folder to the program
# in HP48.INI, where a path is at most 79 characters.
work=$(mktemp -d /tmp/vlb-XXXXXX)
trap '[ -n "${BENCH_KEEP:-}" ] || rm -rf "$work"' EXIT

# Known programs first, in a fixed order (the long transfer runs last);
# any other *_bench after them.
order=(main_screen_bench big_folder_bench catalogue_update_bench catalogue_search_bench catalogue_sort_bench
       catalogue_sort_terminal_bench catalogue_stats_bench catalogue_terminal_bench hp48_object_bench wait_bench hp48_kermit_bench transfer_bench)
progs=()
for p in "${order[@]}"; do [ -x "$bin/$p" ] && progs+=("$p"); done
for f in "$bin"/*_bench; do
  [ -x "$f" ] || continue
  p=$(basename "$f")
  case " ${order[*]} " in *" $p "*) ;; *) progs+=("$p") ;; esac
done

# BENCH_ONLY=REGEX runs only the programs whose name matches (the table
# then shows the others as not measured).
if [ -n "${BENCH_ONLY:-}" ]; then
  kept=()
  for p in "${progs[@]}"; do [[ $p =~ $BENCH_ONLY ]] && kept+=("$p"); done
  progs=("${kept[@]}")
fi

# BENCH_FROM=DIR makes the table from the results a kept run left in DIR
# (BENCH_KEEP=1 keeps them) instead of running anything.
status=0
for p in "${progs[@]}"; do
  if [ -n "${BENCH_FROM:-}" ]; then
    cp "$BENCH_FROM/$p.json" "$work/" 2>/dev/null
    continue
  fi
  start=$(date +%s)
  printf '%-28s ' "$p"
  mkdir -p "$work/t"
  ( cd "$work/t" && TMPDIR=$work/t timeout 900 "$bin/$p" \
      --benchmark_out="$work/$p.json" --benchmark_out_format=json >"$work/$p.log" 2>&1 )
  rc=$?
  secs=$(( $(date +%s) - start ))
  if [ $rc -eq 0 ]; then
    echo "done in ${secs} s"
  else
    echo "FAILED (exit $rc after ${secs} s); its output:"
    sed 's/^/    /' "$work/$p.log" | tail -20
    status=1
  fi
done

# One line per figure: program, benchmark name (without the iteration and
# repetition decorations), field, value (times in seconds). A median of
# repetitions stands for the benchmark when there is one.
for p in "${progs[@]}"; do
  [ -s "$work/$p.json" ] || continue
  awk -v prog="$p" '
    function unit(u) { return u == "ns" ? 1e-9 : u == "us" ? 1e-6 : u == "ms" ? 1e-3 : 1 }
    /"benchmarks": \[/ { inb = 1; next }
    !inb { next }
    /^    \{/ { n = 0; delete k; delete v; next }
    /^      "[a-z_A-Z0-9]+": / {
      line = $0; sub(/^      "/, "", line)
      key = line; sub(/".*/, "", key)
      val = line; sub(/^[^"]*": /, "", val); sub(/,$/, "", val); gsub(/"/, "", val)
      k[++n] = key; v[key] = val; next
    }
    /^    \}/ {
      name = v["name"]
      if (v["run_type"] == "aggregate") { if (v["aggregate_name"] != "median") next; sub(/_median$/, "", name); rank = 2 }
      else rank = 1
      gsub(/\/iterations:[0-9]+|\/repeats:[0-9]+|\/manual_time|\/real_time/, "", name)
      if (best[name] > rank) next
      best[name] = rank
      for (i = 1; i <= n; i++) {
        f = k[i]; x = v[f]
        if (f == "real_time" || f == "cpu_time") x = x * unit(v["time_unit"])
        if (f == "error_message") { gsub(/ /, "_", x); err[name] = x; continue }
        if (x ~ /^-?[0-9.]+([eE][-+]?[0-9]+)?$/) out[name, f] = x
      }
      if (v["error_occurred"] == "true" && err[name] == "") err[name] = "error"
      names[name] = 1
    }
    END {
      for (nm in names) {
        for (key in out) { split(key, s, SUBSEP); if (s[1] == nm) print prog, nm, s[2], out[key] }
        if (err[nm] != "") print prog, nm, "error", err[nm]
      }
    }' "$work/$p.json"
done >"$work/figures.txt"

# The rows of the table, grouped by area: the areas come out in the order
# they first appear here, so a new row goes beside the others of its area
# and a new area is a new name. Kinds:
#   ratio  A / B at most goal
#   rinfo  A / B reported, no goal
#   net    (A - A0) / (B - B0) at most goal: A0, B0 the idle times of each pair
#   line   share of the line used by SIZE bytes at BPS once the idle time is
#          out: SIZE / ((A - A0) * BPS), at least goal; B, B0 the floor's pair
#   bytes  bytes_per_key of A at most goal (A's time per key beside it)
#   info   A's bytes_per_key and time per key, no goal
#   mb     A's counter (program:benchmark@counter) in megabytes at most goal
#   mbinfo the same, reported without a goal
#   share  A and B are shares of the line (fractions), shown as percentages
#          with their ratio, no goal
#   count  A's counter (program:benchmark@counter) at most goal, in the unit
#          named by extra
# Fields: kind|area|figure|A|A0|baseline|B|B0|goal|extra|why
# why: the sentence printed under the table when the figure misses its goal
# (what makes it miss, and why that is accepted or what is left to do); a
# miss without one is counted as unexplained in the summary.
cat >"$work/rows.txt" <<'EOF'
bytes|Main screen|Down in a 512-entry folder: bytes per key (2 rows)|main_screen_bench:BM_Down|||||400||
info|Main screen|End in a 512-entry folder: bytes, time per key|main_screen_bench:BM_End|||||||
info|Main screen|First-letter jump (M): bytes, time per key|main_screen_bench:BM_FirstLetter|||||||
ratio|Main screen|Entering a folder of 100,000 entries (512 listed)|big_folder_bench:BM_EnterFolder||its names read with readdir|big_folder_bench:BM_PlainRead||2.0||
mb|Main screen|Peak resident memory, the program in that folder|big_folder_bench:BM_Program@peak_rss_mb|||||16||
mbinfo|Main screen|Peak resident memory, Alt M over that folder|big_folder_bench:BM_Program@alt_m_peak_rss_mb||||||
ratio|Transfers|Send 1 MiB, YMODEM-1K, wall: ours -> rb|transfer_bench:BM_Ymodem1K/1048576/0@ours_rb||sb -k -> rb|transfer_bench:BM_Ymodem1K/1048576/0@sb_rb||1.0||both pairs take the same 3 s of lrzsz's idle time and some 100 to 200 ms beside it, which moves with the machine's load by more than the two differ: over three runs one after the other the net ratio lay at 1.00, 0.56 and 1.04 (the closing note), so a run on a busy machine can pass 1.
net|Transfers|Send 1 MiB, net of idle time: ours -> rb|transfer_bench:BM_Ymodem1K/1048576/0@ours_rb|transfer_bench:BM_Ymodem1K/1/0@ours_rb|sb -k -> rb|transfer_bench:BM_Ymodem1K/1048576/0@sb_rb|transfer_bench:BM_Ymodem1K/1/0@sb_rb|1.0||both net times are some 100 to 200 ms and move with the machine's load by more than they differ: over three runs one after the other the ratio lay at 1.00, 0.56 and 1.04 (the closing note), so a run on a busy machine can pass 1.
ratio|Transfers|Receive 1 MiB, YMODEM-1K, wall: sb -k -> ours|transfer_bench:BM_Ymodem1K/1048576/0@sb_ours||sb -k -> rb|transfer_bench:BM_Ymodem1K/1048576/0@sb_rb||1.0||
net|Transfers|Receive 1 MiB, net of idle time: sb -k -> ours|transfer_bench:BM_Ymodem1K/1048576/0@sb_ours|transfer_bench:BM_Ymodem1K/1/0@sb_ours|sb -k -> rb|transfer_bench:BM_Ymodem1K/1048576/0@sb_rb|transfer_bench:BM_Ymodem1K/1/0@sb_rb|1.0||both net times are about 100 ms and move with the machine's load by more than they differ: over repeated runs the ratio lies between 0.89 and 1.10 with a median near 0.97, so one run on a busy machine can pass 1. The cost left against rb is a poll before each read (see the notes).
line|Transfers|Send 20 KB at 960 B/s: line used, ours -> rb|transfer_bench:BM_Ymodem1K/20480/960@ours_rb|transfer_bench:BM_Ymodem1K/1/960@ours_rb|sb -k -> rb|transfer_bench:BM_Ymodem1K/20480/960@sb_rb|transfer_bench:BM_Ymodem1K/1/960@sb_rb|0.99|20480:960|
line|Transfers|Receive 20 KB at 960 B/s: line used, sb -k -> ours|transfer_bench:BM_Ymodem1K/20480/960@sb_ours|transfer_bench:BM_Ymodem1K/1/960@sb_ours|sb -k -> rb|transfer_bench:BM_Ymodem1K/20480/960@sb_rb|transfer_bench:BM_Ymodem1K/1/960@sb_rb|0.99|20480:960|
ratio|Transfers|Kermit send 10 KB at 960 B/s (length 94, window 1, check 3): ours -> kermit|transfer_bench:BM_Kermit/10240/960@ours_kermit||kermit -> kermit|transfer_bench:BM_Kermit/10240/960@kermit_pair||1.0||
ratio|Transfers|Kermit receive 10 KB at 960 B/s: kermit -> ours|transfer_bench:BM_Kermit/10240/960@kermit_ours||kermit -> kermit|transfer_bench:BM_Kermit/10240/960@kermit_pair||1.0||
ratio|Transfers|Kermit server sending 10 KB at 960 B/s to a kermit client (get, finish): ours -> kermit|transfer_bench:BM_KermitServer/10240/960@ours_server||kermit server -> kermit|transfer_bench:BM_KermitServer/10240/960@kermit_server||1.0||
share|Transfers|Kermit send: line used of the stop-and-wait ceiling, ours -> kermit|transfer_bench:BM_Kermit/10240/960@ours_kermit_line||kermit -> kermit|transfer_bench:BM_Kermit/10240/960@kermit_pair_line||||
share|Transfers|Kermit receive: line used of the stop-and-wait ceiling, kermit -> ours|transfer_bench:BM_Kermit/10240/960@kermit_ours_line||kermit -> kermit|transfer_bench:BM_Kermit/10240/960@kermit_pair_line||||
ratio|Transfers|Kermit send of 10 KB to the emulated GX (throttled): ours|hp48_kermit_bench:BM_Hp48Kermit@ours_send||kermit, the calculator's settings, same emulator|hp48_kermit_bench:BM_Hp48Kermit@kermit_send||0.95||on the wire both sides send the same 151 packets and each next packet leaves within a millisecond of the calculator's ACK: the PC's share of the 14.2 s is about 20 ms; the rest is the calculator's own work, the same packets taking it about 1 % longer from C-Kermit. C-Kermit then takes 0.5 s to end (its closing of the line), which is all the ratio shows beyond the wire: with the calculator at the same pace for both, no client could do better than about 0.966 (see the notes).
ratio|Transfers|Kermit GET of 10 KB from the emulated GX (throttled): ours|hp48_kermit_bench:BM_Hp48Kermit@ours_get||kermit, the calculator's settings, same emulator|hp48_kermit_bench:BM_Hp48Kermit@kermit_get||0.95||on the wire each ACK leaves within a millisecond of the calculator's data packet on both sides, and the calculator's next packet follows at its own pace; C-Kermit's GET makes one exchange more (an I packet before the R, 30 ms) and takes 0.5 s to end, which bounds what any client could reach at about 0.965 with the calculator at the same pace for both (see the notes).
count|Waits|Waiting for the sender, XMODEM receive: context switches of all threads|wait_bench:BM_WaitXmodem@switches_per_s|||||5|/s|
count|Waits|Waiting for the sender, XMODEM receive: Escape answered|wait_bench:BM_WaitXmodem@answer_ms|||||100|ms|
count|Waits|Waiting for the sender, YMODEM receive: context switches of all threads|wait_bench:BM_WaitYmodem@switches_per_s|||||5|/s|
count|Waits|Waiting for the sender, YMODEM receive: Escape answered|wait_bench:BM_WaitYmodem@answer_ms|||||100|ms|
count|Waits|Waiting for the calculator, Kermit receive: context switches of all threads|wait_bench:BM_WaitKermit@switches_per_s|||||5|/s|
count|Waits|Waiting for the calculator, Kermit receive: Escape answered|wait_bench:BM_WaitKermit@answer_ms|||||100|ms|
count|Waits|Waiting for a client, Kermit server (Alt K): context switches of all threads|wait_bench:BM_WaitKermitServer@switches_per_s|||||5|/s|
count|Waits|Waiting for a client, Kermit server (Alt K): Escape answered|wait_bench:BM_WaitKermitServer@answer_ms|||||100|ms|
count|Waits|"Appuyer sur une touche" (port open): context switches of all threads|wait_bench:BM_WaitXmodemStart@switches_per_s|||||5|/s|
count|Waits|"Appuyer sur une touche": a key answered|wait_bench:BM_WaitXmodemStart@answer_ms|||||100|ms|
ratio|Catalogue|Catalogue update, 10,000 files / 10,000 records|catalogue_update_bench:BM_Update/10000||plain C walk, 10 bytes a file|catalogue_update_bench:BM_Floor/10000||2.0||
ratio|Catalogue|Catalogue update, 40,000 files / 40,000 records|catalogue_update_bench:BM_Update/40000||plain C walk, 10 bytes a file|catalogue_update_bench:BM_Floor/40000||2.0||
ratio|Catalogue|Catalogue update, 40,000 / 40,000 against 10,000 / 10,000|catalogue_update_bench:BM_Update/40000||update 10,000|catalogue_update_bench:BM_Update/10000||4.4||
rinfo|Catalogue|The same tree walked through the DOS layer (a search per folder, an open by path per file), 10,000|catalogue_update_bench:BM_DosWalk/10000||plain C walk, 10 bytes a file|catalogue_update_bench:BM_Floor/10000||||
rinfo|Catalogue|The same tree walked through the DOS layer, 40,000|catalogue_update_bench:BM_DosWalk/40000||plain C walk, 10 bytes a file|catalogue_update_bench:BM_Floor/40000||||
mb|Catalogue|Peak resident memory, the program merging into 10,000 records|catalogue_update_bench:BM_MergeMemory/10000@peak_rss_mb|||||24||
mb|Catalogue|Peak resident memory, the program merging into 40,000 records|catalogue_update_bench:BM_MergeMemory/40000@peak_rss_mb|||||24||
mb|Catalogue|Peak resident memory, the program merging into 100,000 records|catalogue_update_bench:BM_MergeMemory/100000@peak_rss_mb|||||24||
ratio|Catalogue|Catalogue update 10,000 / 10,000, terminal backend|catalogue_terminal_bench:BM_UpdateTerminal/10000||plain C walk, 10 bytes a file (same tree)|catalogue_terminal_bench:BM_UpdateFloor/10000||2.0||
ratio|Catalogue|Search over 20,000 records|catalogue_search_bench:BM_Search/20000||read once, in one piece|catalogue_search_bench:BM_ReadFloor/20000||3.0||
rinfo|Catalogue|Search over 20,000 records|catalogue_search_bench:BM_Search/20000||read once, record by record|catalogue_search_bench:BM_ReadOnce/20000||||
rinfo|Catalogue|Read record by record through the read buffer|catalogue_search_bench:BM_ReadOnce/20000||the same, one system call per record|catalogue_search_bench:BM_ReadOnceUnbuffered/20000||||
rinfo|Catalogue|Browser's moves, records read: 19,999 Up then 19,999 Down|catalogue_search_bench:BM_BrowserMoves/20000||read once, in one piece|catalogue_search_bench:BM_ReadFloor/20000||||
rinfo|Catalogue|Browser's moves with the form drawn (headless), 39,998 keys|catalogue_search_bench:BM_BrowserKeys/20000||read once, in one piece|catalogue_search_bench:BM_ReadFloor/20000||||
ratio|Catalogue|Search over 20,000 records, terminal backend|catalogue_terminal_bench:BM_SearchTerminal/20000||search, headless|catalogue_terminal_bench:BM_SearchHeadless/20000||1.5||
ratio|Catalogue|Sort of 20,000 records by Name, Date|catalogue_sort_bench:BM_Sort/20000||read once + atomic write|catalogue_sort_bench:BM_ReadWriteFloor/20000||3.0||
ratio|Catalogue|Sort of 20,000 against 10,000 records|catalogue_sort_bench:BM_Sort/20000||sort of 10,000|catalogue_sort_bench:BM_Sort/10000||2.3||
ratio|Catalogue|Sort of 20,000 records, terminal backend (map drawn)|catalogue_terminal_bench:BM_SortTerminal/20000||sort, headless|catalogue_terminal_bench:BM_SortHeadless/20000||1.5||
ratio|Catalogue|Sort with its map in memory, terminal backend|catalogue_sort_terminal_bench:BM_SortMapTerminal||same, headless|catalogue_sort_terminal_bench:BM_SortMapHeadless||1.5||
ratio|Catalogue|Statistics over 20,000 records: every record read and tallied|catalogue_stats_bench:BM_StatisticsTally/20000||read once, in one piece|catalogue_stats_bench:BM_ReadFloor/20000||3.0||the records come as fast as the search gets them; counting each into its catalogue, its author, its rating and its month adds some 15 ns a record, and the ratio moves with the core the run lands on (from 2.25 to 2.73 over five cores of this shared machine, pinned in turn).
rinfo|Catalogue|Statistics over 20,000 records (tally + HP_STAT.PRN)|catalogue_stats_bench:BM_StatisticsReport/20000||read once, in one piece|catalogue_stats_bench:BM_ReadFloor/20000||||
rinfo|Catalogue|Statistics over 20,000 records (tally + HP_STAT.PRN)|catalogue_stats_bench:BM_StatisticsReport/20000||read once, record by record|catalogue_stats_bench:BM_ReadRecordsFloor/20000||||
rinfo|Catalogue|Alt S whole, report shown page by page (50 lines)|catalogue_stats_bench:BM_Statistics/20000||read once, in one piece|catalogue_stats_bench:BM_ReadFloor/20000||||
ratio|HP48 objects|Details of a 100 KB library (Alt I: read, walk, BYTES checksum, own CRC)|hp48_object_bench:BM_Details/0||read the file once|hp48_object_bench:BM_ReadFile/0||3.0||the file is read in about 15 µs (a copy from the page cache at memory speed); the CRC (one pass over the body serves both of the library's checksums) folds 16-byte blocks by carry-less multiplies, with VPCLMULQDQ two blocks at once in 32-byte registers, and takes 6 to 7 µs per 100 KB, and the file's buffer is zero-filled before the read (about 2 µs). Over runs on this shared machine the ratio lay between 1.2 and 1.9; a miss means a loaded machine, or a processor with only PCLMULQDQ (one block at a time, about 13 µs per 100 KB) or without carry-less multiply, where the sliced tables take about 50 µs per 100 KB.
rinfo|HP48 objects|Details of a 100 KB program of small elements (the walk's worst case)|hp48_object_bench:BM_Details/1||read the file once|hp48_object_bench:BM_ReadFile/1||||
ratio|HP48 objects|Alt V over a 100 KB program of small elements (read, window of 50 lines drawn, Esc)|hp48_object_bench:BM_View/0||read the file once|hp48_object_bench:BM_ReadFile/1||3.0||the window reads only the rows it shows; the file's read is most of the time, the window's frame, its 36 rows and the screen given back the rest.
rinfo|HP48 objects|Alt V over the same program, End pressed (every row read and the last page shown)|hp48_object_bench:BM_View/1||read the file once|hp48_object_bench:BM_ReadFile/1||||
ratio|HP48 objects|Alt G over the calculator's 131 x 64 picture (read, GROB checked, window over the whole screen drawn, Esc)|picture_bench:BM_Picture||read the file once (open, read)|picture_bench:BM_ReadFloor||3.0||the file is 1,152 bytes: the plain read (open, read, close) takes about 1.9 µs; Alt G reads it through the DOS layer in one piece (the name found among the folder's kept names, the file opened, checked to be a regular file by one fstat that also gives its size, read, closed) and checks the GROB in about 3 µs of its 5.1 µs, and the window over the whole screen (2,000 cells saved, drawn and given back) takes the other 2 µs. Over runs on this shared machine the ratio lay between 2.6 and 2.9. Against the DOS layer's read through an open file (Open, FileSize, Read: next row) the ratio is about 1.5.
rinfo|HP48 objects|Alt G over that picture|picture_bench:BM_Picture||read once through the DOS layer|picture_bench:BM_ReadDos||||
EOF

table=$work/table.md
awk -F'|' -v figures="$work/figures.txt" '
  BEGIN {
    while ((getline l < figures) > 0) {
      split(l, w, " "); val[w[1] ":" w[2], w[3]] = w[4]
      if (w[3] == "error") bad[w[1] ":" w[2]] = w[4]
    }
  }
  # An id is program:benchmark, or program:benchmark@counter for a time that
  # a benchmark reports as a counter in seconds.
  function idbase(id) { return id ~ /@/ ? substr(id, 1, index(id, "@") - 1) : id }
  function idfield(id) { return id ~ /@/ ? substr(id, index(id, "@") + 1) : "real_time" }
  function have(id) { return id != "" && ((idbase(id), idfield(id)) in val) && !(idbase(id) in bad) }
  function t(id) { return val[idbase(id), idfield(id)] }
  function fmt(s) { return s >= 1 ? sprintf("%.3f s", s) : s >= 1e-3 ? sprintf("%.1f ms", s * 1e3) : sprintf("%.0f µs", s * 1e6) }
  function missing(ids,   i, n, a, why) {
    n = split(ids, a, " ")
    for (i = 1; i <= n; i++) if (a[i] != "" && !have(a[i])) { why = (idbase(a[i]) in bad) ? bad[idbase(a[i])] : "not run"; gsub(/_/, " ", why); return a[i] ": " why }
    return ""
  }
  # Two decimals, or three where two would hide which side of the goal it is.
  function rf(r, goal) { return sprintf("%.2f", r) == sprintf("%.2f", goal) ? sprintf("%.3f", r) : sprintf("%.2f", r) }
  # A row goes into the table of its area; a miss gets a number and its
  # reason below the tables.
  function row(fig, meas, base, bval, ratio, goal, res) {
    if (res ~ /FAIL/) {
      fails++
      res = res " (" fails ")"
      if (why == "") unexplained++
      reason[fails] = fig ": " (why != "" ? why : "no reason given yet (tools/bench.sh, the row'"'"'s last field).")
    }
    if (goal != "—") goals++
    if (!(area in rows)) order[++areas] = area
    rows[area] = rows[area] sprintf("| %s | %s | %s | %s | %s | %s | %s |\n", fig, meas, base, bval, ratio, goal, res)
  }
  {
    kind = $1; area = $2; fig = $3; A = $4; A0 = $5; base = $6; B = $7; B0 = $8; goal = $9; extra = $10; why = $11
    m = missing(A " " A0 " " B " " B0)
    if (m != "") { row(fig, "—", base, "—", "—", goal == "" ? "—" : (kind == "line" ? "≥ " goal * 100 " %" : "≤ " goal), "NOT MEASURED (" m ")"); next }
    if (kind == "bytes" || kind == "info") {
      b = val[A, "bytes_per_key"]
      meas = sprintf("%.0f B, %s", b, fmt(t(A)))
      # No byte at all: the program never drew, so nothing was measured.
      if (b == 0) { why = "the program sent no byte at all: it did not start."; row(fig, meas, "—", "—", "—", goal == "" ? "—" : "≤ " goal " B", "FAIL") }
      else if (kind == "info") row(fig, meas, "—", "—", "—", "—", "reported")
      else row(fig, meas, "—", "—", "—", "≤ " goal " B", b <= goal ? "pass" : "FAIL")
    } else if (kind == "mb" || kind == "mbinfo") {
      if (kind == "mbinfo") row(fig, sprintf("%.1f MB", t(A)), "—", "—", "—", "—", "reported")
      else row(fig, sprintf("%.1f MB", t(A)), "—", "—", "—", "≤ " goal " MB", t(A) <= goal ? "pass" : "FAIL")
    } else if (kind == "ratio" || kind == "rinfo") {
      r = t(A) / t(B)
      if (kind == "rinfo") row(fig, fmt(t(A)), base, fmt(t(B)), sprintf("%.2f", r), "—", "reported")
      else row(fig, fmt(t(A)), base, fmt(t(B)), rf(r, goal), "≤ " goal, r <= goal ? "pass" : "FAIL")
    } else if (kind == "net") {
      a = t(A) - t(A0); b = t(B) - t(B0)
      r = b > 0 ? a / b : 0
      row(fig, fmt(a) " (" fmt(t(A)) " − " fmt(t(A0)) ")", base, fmt(b) " (" fmt(t(B)) " − " fmt(t(B0)) ")", rf(r, goal), "≤ " goal, b > 0 && r <= goal ? "pass" : "FAIL")
    } else if (kind == "count") {
      row(fig, sprintf("%.1f %s", t(A), extra), "—", "—", "—", "≤ " goal " " extra, t(A) <= goal ? "pass" : "FAIL")
    } else if (kind == "share") {
      row(fig, sprintf("%.1f %%", t(A) * 100), base, sprintf("%.1f %%", t(B) * 100), t(B) > 0 ? sprintf("%.2f", t(A) / t(B)) : "—", "—", "reported")
    } else if (kind == "line") {
      split(extra, e, ":"); size = e[1]; bps = e[2]
      ua = size / ((t(A) - t(A0)) * bps); ub = size / ((t(B) - t(B0)) * bps)
      row(fig, sprintf("%.2f %% (%s − %s)", ua * 100, fmt(t(A)), fmt(t(A0))), base, sprintf("%.2f %% (%s − %s)", ub * 100, fmt(t(B)), fmt(t(B0))), sprintf("%.3f", ua / ub), "≥ " goal * 100 " %", ua >= goal ? "pass" : "FAIL")
    }
  }
  END {
    for (i = 1; i <= areas; i++) {
      if (i > 1) print ""
      print "### " order[i]
      print ""
      print "| Figure | Measured | Baseline (same run) | Baseline value | Ratio | Goal | Result |"
      print "|---|---|---|---|---|---|---|"
      printf "%s", rows[order[i]]
    }
    if (fails) {
      print ""
      print "Why figures miss their goal:"
      print ""
      for (i = 1; i <= fails; i++) print "- (" i ") " reason[i]
    }
    printf "\n%d of %d figures with a goal miss it", fails, goals > "/dev/stderr"
    if (unexplained) printf "; %d of them without a reason in tools/bench.sh", unexplained > "/dev/stderr"
    print "." > "/dev/stderr"
  }
' "$work/rows.txt" >"$table" 2>"$work/summary.txt"

echo
cat "$table"
cat "$work/summary.txt"

# Benchmarks that no row of the table names, with their raw figures.
others=$(awk 'NR == FNR { split($0, f, "|"); for (i = 4; i <= 8; i++) if (f[i] != "") { sub(/@.*/, "", f[i]); known[f[i]] = 1 }; next }
              !(($1 ":" $2) in known) && $3 == "real_time" { printf "  %s %s: %g s\n", $1, $2, $4 }' \
         "$work/rows.txt" "$work/figures.txt" | sort)
if [ -n "$others" ]; then
  echo
  echo "Other benchmarks (no row in the table):"
  echo "$others"
fi

machine() {
  echo "- Date: $(date -u '+%Y-%m-%d %H:%M UTC')"
  echo "- CPU: $(awk -F': ' '/^model name/ { print $2; exit }' /proc/cpuinfo), $(nproc) processors online"
  echo "- Kernel: $(uname -sr)"
  echo "- Compiler: $(${CXX:-c++} --version 2>/dev/null | head -1)"
  echo "- lrzsz: $(rb --version 2>&1 | head -1)"
  echo "- C-Kermit: $(timeout 5 kermit --version </dev/null 2>&1 | head -1)"
}
echo
machine

docs=$root/docs/BENCHMARKS.md
if [ "${BENCH_DOCS:-1}" != 0 ] && [ -f "$docs" ] && grep -q '<!-- bench:begin -->' "$docs"; then
  {
    sed '/<!-- bench:begin -->/q' "$docs"
    echo
    echo "Machine:"
    echo
    machine
    echo
    cat "$table"
    echo
    sed -n '/<!-- bench:end -->/,$p' "$docs"
  } >"$work/BENCHMARKS.md" && cp "$work/BENCHMARKS.md" "$docs"
  echo
  echo "Table written to docs/BENCHMARKS.md"
fi
exit $status
