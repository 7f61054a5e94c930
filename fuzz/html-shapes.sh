#!/usr/bin/env bash
# Writes the shapes of hostile pages (or stylesheets) into a seed folder: small enough to
# replay quickly, shaped so that the fuzzer's growing mutations reach the engine's limits.
# Usage: html-shapes.sh html|css FOLDER
set -euo pipefail
kind="$1" dir="$2"
mkdir -p "$dir"

# repeat TEXT COUNT: the text COUNT times.
repeat() {
  local text="$1" count="$2" out=""
  while [ "$count" -gt 0 ]; do
    if [ $((count & 1)) -eq 1 ]; then out+="$text"; fi
    text+="$text"
    count=$((count >> 1))
  done
  printf '%s' "$out"
}

if [ "$kind" = html ]; then
  { printf '<p>'; repeat '<b><i>' 2000; printf 'deep'; } >"$dir/shape-nested-b-i.html"
  { repeat '<div>' 3000; printf 'deep'; } >"$dir/shape-nested-div.html"
  { repeat '<table><tr><td>' 200; printf 'cell'; } >"$dir/shape-nested-tables.html"
  { printf '<table>'; repeat '<tr><td colspan="65534" rowspan="65534">a</td><td>b</td></tr>' 60; printf '</table>'; } \
    >"$dir/shape-spans.html"
  { printf '<table>'; repeat '<tr><td>r</td></tr>' 100; printf '<tr>'; repeat '<td>c</td>' 1200; printf '</tr></table>'; } \
    >"$dir/shape-wide-table.html"
  { printf '<pre>'; repeat $'a\n' 20000; printf '</pre>'; } >"$dir/shape-long-pre.html"
  { printf '<p>'; for i in $(seq 1 200); do printf '<b id=%d>' "$i"; done; printf '</p>'; repeat '<p>x</p>' 200; } \
    >"$dir/shape-cloned-formatting.html"
  { printf '<div style="display:table">'; repeat '<div style="display:table-cell;float:left">' 20; printf 'css table'; } \
    >"$dir/shape-css-tables.html"
  { printf '<style>.x'; repeat ' div' 10; printf '{color:red}</style>'; repeat '<div>' 60; printf 'deep'; } \
    >"$dir/shape-descendant-steps.html"
else
  { repeat 'div{' 2000; printf 'color:red'; } >"$dir/shape-nested-blocks.css"
  { repeat '@media screen{' 500; printf 'p{color:red}'; } >"$dir/shape-nested-media.css"
  { repeat 'div > p + a ~ b, ' 2000; printf 'i{color:red}'; } >"$dir/shape-long-selector.css"
  { repeat '.c{display:table-cell;width:65534px}' 2000; } >"$dir/shape-many-rules.css"
  printf '*{display:table;float:left;position:relative}' >"$dir/shape-tables-everywhere.css"
  { printf '.x'; repeat ' div' 10; printf '{color:red}'; } >"$dir/shape-descendant-steps.css"
  { printf '.x'; repeat ' ~ p' 10; printf '{color:red}'; } >"$dir/shape-sibling-steps.css"
fi
