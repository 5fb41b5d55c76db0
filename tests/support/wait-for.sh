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
