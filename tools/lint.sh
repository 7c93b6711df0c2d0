#!/usr/bin/env bash
# make lint: every C and C++ file against .clang-format, the C and C++
# sources of a build (its compile_commands.json) through clang-tidy with
# .clang-tidy, and every shell script through shellcheck (.shellcheckrc).
# All three run; the exit status is 1 when any of them found something.
#   JOBS          parallel clang-tidy and clang-format runs (default: nproc)
#   LINT_BUILD    the build folder configured for clang-tidy (build-lint)
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
jobs=${JOBS:-$(nproc)}
build=${LINT_BUILD:-build-lint}
failed=""
log=$(mktemp -d /tmp/vorlane-lint-XXXXXX)
trap 'rm -rf "$log"' EXIT

# Files git knows of or would add (build folders and the like are ignored).
sources() { git ls-files -z --cached --others --exclude-standard -- '*.c' '*.cpp' '*.h'; }

start=$SECONDS
if ! sources | xargs -0 -r -n 16 -P "$jobs" clang-format --dry-run --Werror 2>"$log/format"; then
  sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error: .*/\1/p' "$log/format" | sort -u
  echo "lint: clang-format: the files above differ from .clang-format (make format fixes them)"
  failed="$failed clang-format"
fi
echo "lint: clang-format: $(sources | tr -cd '\0' | wc -c) files, $((SECONDS - start)) s"

# Every source of the program, the tests, the benchmarks and the fuzz
# targets is in the compile commands of a build with all of them on; the
# build is only configured, nothing is compiled.
start=$SECONDS
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DVORLANE_BENCH=ON -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >"$log/cmake" 2>&1 ||
  { cat "$log/cmake"; echo "lint: cmake could not configure $build"; exit 1; }
python3 - "$build/compile_commands.json" >"$log/units" <<'EOF'
import json, sys
seen = sorted({entry["file"] for entry in json.load(open(sys.argv[1]))})
sys.stdout.write("".join(f + "\0" for f in seen))
EOF
if ! xargs -0 -r -n 4 -P "$jobs" clang-tidy -p "$build" --quiet <"$log/units" >"$log/tidy" 2>"$log/tidy.err"; then
  # One line a finding: a header's finding comes once, not once a source.
  grep -E ': (warning|error): ' "$log/tidy" | sed "s|^$PWD/||" | sort -u
  grep -v -E '^[0-9]+ (warning|error)s? generated\.$|^Error while processing' "$log/tidy.err" || true
  echo "lint: clang-tidy: the findings above (.clang-tidy lists the checks)"
  failed="$failed clang-tidy"
fi
echo "lint: clang-tidy: $(tr -cd '\0' <"$log/units" | wc -c) sources, $((SECONDS - start)) s"

# Shell scripts: *.sh, and files whose first line starts a shell.
start=$SECONDS
git ls-files -z --cached --others --exclude-standard | while IFS= read -r -d '' f; do
  [ -f "$f" ] || continue
  case "$f" in
    *.sh) printf '%s\0' "$f" ;;
    *) head -n 1 "$f" 2>/dev/null | grep -qE '^#!.*[/ ](ba)?sh( |$)' && printf '%s\0' "$f" ;;
  esac
done >"$log/scripts"
if ! xargs -0 -r -n 4 -P "$jobs" shellcheck -f gcc <"$log/scripts"; then
  echo "lint: shellcheck: the findings above"
  failed="$failed shellcheck"
fi
echo "lint: shellcheck: $(tr -cd '\0' <"$log/scripts" | wc -c) scripts, $((SECONDS - start)) s"

if [ -n "$failed" ]; then
  echo "lint: failed:$failed"
  exit 1
fi
echo "lint: clean"
