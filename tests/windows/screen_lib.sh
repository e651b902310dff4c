# Helpers of the wine screen tests (sourced): colour counts of screen regions.
# shellcheck shell=bash

# Prints "<count> <#RRGGBB>" lines for the region WxH+X+Y of a screenshot.
region_colours() {
  convert "$1" -crop "$2" +repage -depth 8 -format %c histogram:info:- |
    grep -o -E '^ *[0-9]+:|#[0-9A-Fa-f]{6}' | paste - - | tr -d ': ' | tr 'a-f' 'A-F' |
    awk -F'\t' '{ print $1, $2 }' | sort -k2
}

# The count of one colour (#RRGGBB) in region_colours output on stdin.
count_of() {
  awk -v c="$1" '$2 == c { n = $1 } END { print n + 0 }'
}

# Ends a background program: kill, then reap.
stop_program() {
  kill "$1" 2>/dev/null
  wait "$1" 2>/dev/null
}
