#!/usr/bin/env bash
# The command line: --help and --version answer on standard output with exit
# code 0; any other argument gives the usage on standard error and exit code
# 2, without touching the terminal. The six HP48.INI lines that --help and
# the manual page show are those of the installed example, and the program
# starts on that example.
# Arguments: the program, the source folder.
source "$(dirname "$0")/lib.sh"
e2e_init arguments "$@"

example=$SRC/docs/HP48.INI.example
manual=$SRC/docs/vorlane.1
version=$(sed -n 's/^project(vorlane VERSION \([0-9.]*\) .*/\1/p' "$SRC/CMakeLists.txt")
[ -n "$version" ] || { E2E_STEP="version"; fail "no version in CMakeLists.txt"; }

# arguments (; separated) ; exit code ; a line stdout must hold ("" for an
# empty stdout) ; a line stderr must hold ("" for an empty stderr)
usage="Usage : vorlane [--help | --version]"
cases=$(cat <<T
--help;0;$usage;
--version;0;vorlane (HP Vorlane) $version;
-h;2;;$usage
--Help;2;;$usage
--versions;2;;$usage
extra;2;;Essayez : vorlane --help
;2;;$usage
--help;extra;2;;$usage
--version;--help;2;;$usage
T
)

while IFS= read -r line; do
  IFS=';' read -r -a f <<<"$line;"
  n=${#f[@]}
  want_err=${f[n - 1]} want_out=${f[n - 2]} want_rc=${f[n - 3]}
  args=("${f[@]:0:n-3}")
  step "vorlane ${args[*]@Q}"
  set +e
  # No terminal at all: an answer must not need one.
  "$BIN" "${args[@]}" >"$WORK/out" 2>"$WORK/err" </dev/null
  rc=$?
  set -e
  [ "$rc" = "$want_rc" ] || fail "exit code $rc, expected $want_rc; stderr: $(cat "$WORK/err")"
  for s in out err; do
    want=$want_out; [ $s = err ] && want=$want_err
    if [ -z "$want" ]; then
      [ ! -s "$WORK/$s" ] || fail "std$s should be empty: $(head -3 "$WORK/$s")"
    else
      grep -qxF -- "$want" "$WORK/$s" || fail "std$s lacks '$want': $(head -3 "$WORK/$s")"
    fi
  done
done <<<"$cases"

step "a failed write of the help is an error"
set +e
"$BIN" --help >/dev/full 2>/dev/null
rc=$?
set -e
[ "$rc" = 2 ] || fail "--help into a full device: exit code $rc, expected 2"

step "--help and the manual page show the example file's six lines"
"$BIN" --help | grep '^SET ' >"$WORK/help.ini"
diff -u "$example" "$WORK/help.ini" || fail "--help's example differs from $example"
sed -n '/^\.SH EXAMPLE/,/^\.SH /p' "$manual" | grep '^SET ' | sed 's/\\e/\\/g' >"$WORK/man.ini"
diff -u "$example" "$WORK/man.ini" || fail "the manual's EXAMPLE differs from $example"
grep -q "^\.TH VORLANE 1 .*\"HP Vorlane $version\"" "$manual" || fail "the manual page is not of version $version"

step "the program starts on the example file"
mkdir -p "$WORK/start"
cp "$example" "$WORK/start/HP48.INI"
e2e_start "$WORK/start"
wait_for "Chemin C: "
wait_for "Transfert : COM1 9600 Xmodem"
press Escape
e2e_wait_exit 0

echo "PASS"
