# The shell tests' one way to wait, sourced by them: polls a command until it succeeds or the seconds pass,
# the seconds multiplied by $patience when the caller sets it (a program run under emulation is slower).
wait_for() { # seconds command...
    local until=$((SECONDS + $1 * ${patience:-1}))
    shift
    until "$@" >/dev/null 2>&1; do
        [ $SECONDS -ge $until ] && return 1
        sleep 0.2
    done
}

# A step that a person watching may find long: one line when it starts, saying what it waits for and for how
# long at most, and one every 30 s while it waits, so that a log shows where the time went. Runs the command
# (a program or a shell function, such as wait_for) and gives its exit code; the command bounds itself.
waiting_for() { # what seconds command...
    local what=$1 limit=$2 ticker code=0
    shift 2
    printf '%s: waiting up to %s s for %s\n' "${step_who:-step}" "$limit" "$what" >&2
    # The ticker's sleeps keep no copy of the output, which a test runner waits on to close.
    (
        waited=0
        while sleep 30 </dev/null >/dev/null 2>&1; do
            waited=$((waited + 30))
            printf '%s: still waiting for %s (%s s of %s)\n' "${step_who:-step}" "$what" "$waited" "$limit" >&2
        done
    ) &
    ticker=$!
    "$@" || code=$?
    kill "$ticker" 2>/dev/null || true
    wait "$ticker" 2>/dev/null || true
    return $code
}
