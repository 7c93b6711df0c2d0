#!/usr/bin/env bash
# tests/tools/test_check_layers.sh SOURCE_DIR - the layer check on copies of
# the tree, each with one planted change: it must fail on every include that
# runs up or sideways and on any drift between layers.txt and the picture in
# docs/ARCHITECTURE.md, and on any circle of includes (between headers, or
# through a header's own source file, in a layer, a test folder or across
# them), and pass on includes that run down, directly or through other
# layers.
set -uo pipefail
src=${1:?source dir}
check=$src/tools/check_layers.py
tmp=$(mktemp -d /tmp/vorlane-layers-XXXXXX)
trap 'rm -rf "$tmp"' EXIT
fails=0
indent() { while IFS= read -r line; do printf '    %s\n' "$line"; done <<<"$1"; }

# Each case: expected result | what is planted | a word the fault line must show.
# Plants: "inc FILE HEADER" adds #include "HEADER" to FILE; "sed FILE EXPR"
# edits FILE; "new FILE" creates an empty source file.
cases=$(cat <<'T'
pass|none|
fail|inc base/exit.cpp shell/program.h|base/exit.cpp
fail|inc dos/files.cpp screen/window.h|dos/files.cpp
fail|inc serial/io.cpp screen/window.h|serial/io.cpp
fail|inc console/console.cpp dos/dos.h|console/console.cpp
pass|inc catalogue/search.cpp serial/serial.h|
pass|inc shell/main.cpp base/cp437.h|
fail|inc screen/window.cpp support/tempdir.h|screen/window.cpp
fail|inc tests/screen/window_test.cpp catalogue/record.h|tests/screen/window_test.cpp
fail|inc tests/dos/names_test.cpp catalogue/record_fixture.h|tests/dos/names_test.cpp
pass|inc tests/dos/names_test.cpp support/tempdir.h|
pass|inc bench/main_screen_bench.cpp shell/program.h|
fail|new stray/extra.cpp|stray
fail|sed layers.txt s/^serial: console$/serial: console dos/|ARCHITECTURE.md
fail|sed docs/ARCHITECTURE.md /^serial\//,/stands on/s/stands on: console/stands on: console dos/|ARCHITECTURE.md
fail|sed docs/ARCHITECTURE.md s/^dos\/ /extra\/ /|ARCHITECTURE.md
fail|sed layers.txt s/^dos: base$/dos: screen/|layers.txt
fail|sed docs/ARCHITECTURE.md s/`dos\/dos.h`/`dos\/gone.h`/|dos/gone.h
fail|inc catalogue/record.h catalogue/browser_state.h|catalogue/record.h:
fail|inc catalogue/record.cpp catalogue/editor.h|catalogue/record.cpp:
fail|inc catalogue/listing.cpp catalogue/editor.h|catalogue/listing.cpp:
fail|inc tests/transfer/lrzsz_fixture.h kermit_fixture.h|tests/transfer/lrzsz_fixture.h:
pass|inc catalogue/form.h catalogue/record.h|
T
)

n=0
while IFS='|' read -r want plant word; do
  n=$((n + 1))
  copy=$tmp/$n
  mkdir -p "$copy"
  tar -C "$src" --exclude='./build*' --exclude=./.git -cf - . | tar -C "$copy" -xf -
  read -r verb file arg <<<"$plant"
  case $verb in
    inc) printf '#include "%s"\n' "$arg" >>"$copy/$file" ;;
    sed) sed -i "$arg" "$copy/$file" ;;
    new) mkdir -p "$(dirname "$copy/$file")"; : >"$copy/$file" ;;
  esac
  out=$(python3 "$check" "$copy" 2>&1); rc=$?
  got=pass; [ $rc -ne 0 ] && got=fail
  if [ "$got" != "$want" ]; then
    echo "FAIL: $plant: expected $want, got $got"; indent "$out"; fails=$((fails + 1))
  elif [ -n "$word" ] && ! grep -q -- "$word" <<<"$out"; then
    echo "FAIL: $plant: the report does not name $word"; indent "$out"; fails=$((fails + 1))
  else
    echo "ok: $plant -> $got"
  fi
  rm -rf "$copy"
done <<<"$cases"

[ $fails -eq 0 ] && echo "all $n cases" || echo "$fails of $n cases failed"
[ $fails -eq 0 ]
