#!/usr/bin/env bash
# The reference's guard against undocumented names: Doxygen, with the project's own
# configuration and comment filter, runs over scratch copies of a few public headers, each
# case with one line added to a copy. An undocumented public function must fail the run
# and be named; a documented one must pass.
#   undocumented_names.sh DOXYFILE PROJECT_DIR
set -euo pipefail
doxyfile=$1
src=$2/src
docs=$2/docs
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# case name | lines added before the namespace closes in core/range.h | expected: pass or fail
cases=(
  "unchanged||pass"
  "undocumented function|int undocumentedHelper(int n);|fail"
  "documented function|// Twice n.\nint documentedHelper(int n);|pass"
  "undocumented overload family|// Half n.\nint halfOf(int n);\n\nint halfOf(double n);|fail"
  "undocumented class|class UndocumentedThing {\npublic:\n  // Its size.\n  int size() const;\n};|fail"
)

failures=0
for entry in "${cases[@]}"; do
  IFS='|' read -r name added expected <<<"$entry"
  rm -rf "$work/in" "$work/out"
  mkdir -p "$work/in/core" "$work/out"
  cp "$src/core/range.h" "$src/core/color.h" "$work/in/core/"
  if [ -n "$added" ]; then
    python3 - "$work/in/core/range.h" "$added" <<'PY'
import sys
path, added = sys.argv[1], sys.argv[2].replace("\\n", "\n")
text = open(path).read()
closing = text.rindex("}  // namespace Oculomata")
open(path, "w").write(text[:closing] + added + "\n\n" + text[closing:])
PY
  fi
  status=0
  {
    cat "$doxyfile"
    echo "INPUT = $work/in $docs/namespaces.dox"
    echo "EXCLUDE ="
    echo "USE_MDFILE_AS_MAINPAGE ="
    echo "STRIP_FROM_PATH = $work/in"
    echo "OUTPUT_DIRECTORY = $work/out"
    echo "WARN_LOGFILE = $work/out/warnings.log"
    echo "WARN_AS_ERROR = FAIL_ON_WARNINGS"
    echo "SEARCHENGINE = NO"
    echo "HAVE_DOT = NO"
  } | doxygen - >"$work/out/doxygen.log" 2>&1 || status=$?
  got=pass
  [ $status -eq 0 ] || got=fail
  if [ "$got" != "$expected" ]; then
    echo "FAIL $name: expected $expected, got $got"
    cat "$work/out/warnings.log" 2>/dev/null || true
    failures=$((failures + 1))
  elif [ "$got" = fail ] && ! grep -q "not documented" "$work/out/warnings.log"; then
    echo "FAIL $name: failed without naming an undocumented name"
    cat "$work/out/warnings.log"
    failures=$((failures + 1))
  else
    echo "ok   $name ($got)"
  fi
done
[ $failures -eq 0 ]
