#!/usr/bin/env bash
# Builds and runs every benchmark program (bench/bench_*.cpp) under Xvfb and prints one table:
# program, figure, value, target and whether the target held. A program reports its figures as
# lines of the form
#   figure: <name> = <value> <unit> (target <op> <target>)
# (bench/Figure.h prints them; <op> is < <= > or >=, the target part is optional). A program that
# prints no such line gets a row saying so, and its whole output stays in the log.
# Usage: scripts/bench.sh [program...]   (default: every bench_* program)
set -uo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo} >/dev/null
LOG_DIR="$BUILD_DIR/bench-logs"
mkdir -p "$LOG_DIR"

programs=("$@")
if [ ${#programs[@]} -eq 0 ]; then
  for f in bench/bench_*.cpp; do programs+=("$(basename "$f" .cpp)"); done
fi
cmake --build "$BUILD_DIR" -j"$(nproc)" --target "${programs[@]}" >"$LOG_DIR/build.log" 2>&1 || {
  tail -30 "$LOG_DIR/build.log"
  exit 1
}

# Arguments for programs that need them to measure and end by themselves.
args_for() {
  case "$1" in
    bench_tools_windows) echo "cache 0" ;;
    *) echo "" ;;
  esac
}

export QTWEBENGINE_DISABLE_SANDBOX=1
export QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu --no-sandbox"
rows=()
status=0
for p in "${programs[@]}"; do
  log="$LOG_DIR/$p.log"
  echo "running $p ..." >&2
  # shellcheck disable=SC2046
  timeout 900 xvfb-run -a -s "-screen 0 1600x1000x24" "$BUILD_DIR/bench/$p" $(args_for "$p") \
    >"$log" 2>&1
  rc=$?
  figures=$(grep -E '^figure: ' "$log" || true)
  if [ $rc -ne 0 ]; then
    rows+=("$p|(ended with exit code $rc, see $log)|||no")
    status=1
  fi
  if [ -z "$figures" ]; then
    [ $rc -eq 0 ] && rows+=("$p|(no figure lines, see $log)|||-")
    continue
  fi
  while IFS= read -r line; do
    rows+=("$p|$(awk '
      {
        sub(/^figure: /, "")
        eq = index($0, " = ")
        name = substr($0, 1, eq - 1)
        rest = substr($0, eq + 3)
        target = ""; op = ""; t = ""
        if (match(rest, /\(target [<>]=? *[-0-9.eE+]+\)/)) {
          target = substr(rest, RSTART + 8, RLENGTH - 9)
          rest = substr(rest, 1, RSTART - 1)
          split(target, parts, " ")
          op = parts[1]; t = parts[2]
        }
        sub(/ +$/, "", rest)
        split(rest, vu, " ")
        v = vu[1] + 0
        held = "-"
        if (op == "<") held = (v < t) ? "yes" : "no"
        if (op == "<=") held = (v <= t) ? "yes" : "no"
        if (op == ">") held = (v > t) ? "yes" : "no"
        if (op == ">=") held = (v >= t) ? "yes" : "no"
        printf "%s|%s|%s|%s", name, rest, target, held
      }' <<<"$line")")
  done <<<"$figures"
done

{
  echo "program|figure|value|target|held"
  printf '%s\n' "${rows[@]}"
} | column -t -s '|'
grep -q '|no$' <(printf '%s\n' "${rows[@]}") && status=1
exit $status
