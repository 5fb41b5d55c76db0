# shellcheck shell=bash
# What the shell tests share, sourced by them: the waits (wait-for.sh), the checks and their count, and a
# private X session for the windows. Each check prints "ok: ..." or "FAILED: ..."; the test ends with
# checks_done, which fails when one did.
# shellcheck source=wait-for.sh
. "$(dirname "${BASH_SOURCE[0]}")/wait-for.sh"
failures=0
xvfb='' wm=''

fail() { printf 'FAILED: %s\n' "$*" >&2; failures=$((failures + 1)); }
check() { # what expected actual
    if [ "$2" = "$3" ]; then printf 'ok: %s\n' "$1"; else fail "$1: expected [$2], got [$3]"; fi
}
checks_done() { # what was checked
    [ "$failures" -eq 0 ] && echo "all $1 checks passed"
    exit $((failures > 0))
}

# A 1024 x 768 Xvfb on a display number it picks itself, with openbox on it: DISPLAY is set, and xvfb and wm
# hold their ids for stop_x_session.
start_x_session() { # work-folder
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$1/display" 2>/dev/null &
    xvfb=$!
    wait_for 10 test -s "$1/display" || { echo "Xvfb did not start" >&2; exit 1; }
    DISPLAY=:$(head -n1 "$1/display")
    export DISPLAY
    openbox --sm-disable </dev/null >/dev/null 2>&1 &
    wm=$!
}
stop_x_session() {
    if [ -n "$wm" ]; then kill "$wm" 2>/dev/null || true; fi
    if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null || true; fi
    wm='' xvfb=''
}
