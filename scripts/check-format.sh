#!/usr/bin/env bash
# Checks that every tracked C++ file is formatted as .clang-format says.
# Lists the files that are not and exits non-zero; changes nothing.
# To format them instead: scripts/check-format.sh --fix
set -euo pipefail
cd "$(dirname "$0")/.."

clang_format=${CLANG_FORMAT:-clang-format}
if ! command -v "$clang_format" >/dev/null 2>&1; then
    echo "error: $clang_format not found (scripts/install-deps.sh installs it)" >&2
    exit 2
fi

mapfile -d '' files < <(git ls-files -z -- '*.cpp' '*.h')
if [ ${#files[@]} -eq 0 ]; then
    exit 0
fi

if [ "${1:-}" = "--fix" ]; then
    printf '%s\0' "${files[@]}" | xargs -0 -n 50 "$clang_format" -i --style=file
    exit 0
fi

# One run over all files; each unformatted place is reported as
# "file:line:col: error: code should be clang-formatted".
report=$(printf '%s\0' "${files[@]}" |
         xargs -0 -n 200 "$clang_format" --dry-run -Werror --style=file 2>&1 >/dev/null || true)
unformatted=$(printf '%s\n' "$report" | sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error: .*/\1/p' | sort -u)
if [ -n "$unformatted" ]; then
    printf 'not formatted: %s\n' $unformatted
    echo "run scripts/check-format.sh --fix to format them" >&2
    exit 1
fi
if printf '%s\n' "$report" | grep -q .; then
    printf '%s\n' "$report" >&2 # clang-format failed for another reason
    exit 2
fi
