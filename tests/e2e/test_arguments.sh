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
usage="Usage : vorlane [--comN PÉRIPHÉRIQUE]... [--help | --version]"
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
--com1;2;;$usage
--com5;/dev/ttyUSB0;2;;$usage
--com1=;2;;$usage
--com;/dev/ttyUSB0;2;;$usage
--com1;/dev/ttyUSB0;--help;0;  COM1       /dev/ttyUSB0 (option --com1);
--com2=/dev/ttyACM0;--help;0;  COM2       /dev/ttyACM0 (option --com2);
--help;--com4;/dev/ttyUSB3;0;  COM4       /dev/ttyUSB3 (option --com4);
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

step "--help names each port's device and why"
VORLANE_COM3=/dev/ttyUSB7 "$BIN" --com1 /dev/ttyUSB0 --help >"$WORK/out"
for want in "  COM1       /dev/ttyUSB0 (option --com1)" "  COM3       /dev/ttyUSB7 (variable VORLANE_COM3)" \
  "  COM4       /dev/ttyS3 (par défaut)"; do
  grep -qxF -- "$want" "$WORK/out" || fail "--help lacks '$want': $(grep COM "$WORK/out")"
done
VORLANE_COM1=/dev/ttyS9 "$BIN" --com1=/dev/ttyUSB0 --help | grep -qxF "  COM1       /dev/ttyUSB0 (option --com1)" ||
  fail "the option does not win over VORLANE_COM1"

step "installed under another prefix, --help and the manual page name the example there"
build=$(dirname "$BIN")
if [ -f "$build/cmake_install.cmake" ]; then
  cmake --install "$build" --prefix "$WORK/prefix" --strip >"$WORK/install.log" 2>&1 || fail "install: $(tail -5 "$WORK/install.log")"
  installed=$WORK/prefix/share/doc/vorlane/HP48.INI.example
  [ -f "$installed" ] || fail "no $installed: $(find "$WORK/prefix")"
  "$WORK/prefix/bin/vorlane" --help | grep -qxF "Ce fichier d'exemple : $installed" ||
    fail "the installed --help: $(grep exemple <("$WORK/prefix/bin/vorlane" --help))"
  page=$WORK/prefix/share/man/man1/vorlane.1
  grep -qF "$installed" "$page" || fail "the installed manual page does not name $installed"
  ! grep -qF /usr/local/share/doc "$page" || fail "the installed manual page still names /usr/local/share/doc"
else
  echo "(no build folder beside $BIN: install not tried)"
fi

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
