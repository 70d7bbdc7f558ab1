#!/usr/bin/env bash
# Checks that each layer includes only the layers below it, so that a header
# from a higher layer (or a widget below ui/) shows up here instead of as a
# tangle later. Every directory includes from the source root, so the compiler
# alone cannot catch such an include. Lists each offending line; exits 1.
set -euo pipefail
cd "$(dirname "$0")/.."

# layer: the layers it may include (besides itself). Every folder with C++
# files has a row; the table never lets two layers include each other.
rules='
common:
platform: common
device: common
platform/hid: common platform device
settings: common platform
focus: common settings
model: common device platform settings
keylegends: common model
openrgb: common model
sim: common device model platform
ui/jobs:
ui/toolkit: common platform settings
ui/dialogs: common device model settings focus ui/jobs ui/toolkit
ui/main: common device model keylegends settings focus openrgb ui/jobs ui/toolkit ui/dialogs
app: common device model keylegends openrgb platform platform/hid settings focus ui/jobs ui/toolkit ui/dialogs ui/main cli bus
cli: common device model platform platform/hid settings focus
bus: common
tools: common model keylegends platform settings ui/toolkit
fuzz: common device model keylegends openrgb platform settings sim cli
bench: common device model keylegends openrgb platform platform/hid settings focus sim ui/jobs ui/toolkit ui/dialogs ui/main app tests bus
tests: common device model keylegends openrgb platform platform/hid settings focus sim ui/jobs ui/toolkit ui/dialogs ui/main app cli tools fuzz bus
'

git ls-files -z -- '*.cpp' '*.h' |
    xargs -0 grep -nHE '^#include ("[a-z_]+/|<Qt?(Widgets|Gui|Widget|Application|Dialog|Painter|Pixmap|Image|Icon|Window|Screen))' |
    awk -v rules="$rules" '
    function layer(path,   parts) {
        split(path, parts, "/")
        if (parts[1] == "ui" || (parts[1] == "platform" && parts[2] == "hid"))
            return parts[1] "/" parts[2]
        return parts[1]
    }
    BEGIN {
        n = split(rules, lines, "\n")
        for (i = 1; i <= n; i++) {
            if (lines[i] !~ /:/) continue
            split(lines[i], kv, ":")
            known[kv[1]] = 1
            m = split(kv[2], deps, " ")
            for (j = 1; j <= m; j++) may[kv[1], deps[j]] = 1
        }
        bad = 0
        for (pair in may) {
            split(pair, ab, SUBSEP)
            if ((ab[2], ab[1]) in may && ab[1] < ab[2]) {
                print "the layers " ab[1] " and " ab[2] " may include each other"; bad = 1
            }
        }
    }
    {
        # file:line:#include ...
        split($0, f, ":")
        file = f[1]; from = layer(file)
        if (!(from in known)) {
            if (!(from in unknown)) print file ": the folder " from " has no row in the layer table"
            unknown[from] = 1; bad = 1; next
        }
        text = substr($0, length(f[1]) + length(f[2]) + 3)
        if (text ~ /^#include </) {
            if (from !~ /^(ui\/|app$|tools$|bench$|tests$)/) {
                print file ":" f[2] ": widgets and drawing only in ui/ and app/: " text; bad = 1
            }
            next
        }
        inc = text; sub(/^#include "/, "", inc); sub(/".*/, "", inc)
        to = layer(inc)
        if (to == from || !(to in known)) next
        if (!((from, to) in may)) { print file ":" f[2] ": " from " may not include " inc; bad = 1 }
    }
    END { if (bad) { print "layer check failed: move the code or the include to its layer" > "/dev/stderr"; exit 1 } }'
