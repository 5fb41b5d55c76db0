#!/bin/sh
# Freedesktop autostart of removable media, shipped as .autorun and as autorun.sh: when the medium is mounted
# the desktop asks the user, then runs .autorun (when it has a run bit) or autorun.sh (through /bin/sh). The
# launcher expects the medium's root as its current folder. Where the medium will not run it (lost run bits on
# a FAT stick mounted with showexec or an image without Rock Ridge, a noexec mount, a FUSE file system that
# says yes to access() and no to exec) Setup runs from a private copy, removed afterwards. On a medium for every
# system the Linux programs are in .linux/, a folder for each processor (as uname -m names it) with its own
# SetupDat/ and the medium's Profil/: the launcher of this computer's processor runs there.
cd -- "$(dirname -- "$0")" || exit 1

# Said on standard error and, for a start by the desktop, where nobody reads it, in a window as well, with what
# is at hand.
tell() {
    echo "autorun: $1" >&2
    if command -v notify-send >/dev/null 2>&1; then
        notify-send -- Setup "$1"
    elif command -v zenity >/dev/null 2>&1; then
        zenity --error --no-markup --title=Setup --text="$1"
    elif command -v kdialog >/dev/null 2>&1; then
        kdialog --title Setup --error "$1"
    elif command -v xmessage >/dev/null 2>&1; then
        xmessage -center "$1"
    fi >/dev/null 2>&1
}

if [ -d .linux ]; then
    machine=$(uname -m)
    case $machine in
    '' | . | .. | */*) machine= ;;
    esac
    if [ -z "$machine" ] || [ ! -f ".linux/$machine/Setup" ]; then
        tell "This medium has no Setup for this computer's processor (${machine:-unknown}), only for: $(
            ls .linux | tr '\n' ' ' | sed 's/ $//')."
        exit 1
    fi
    cd ".linux/$machine" || exit 1
fi
[ -f Setup ] || { echo "autorun: no Setup in $(pwd)" >&2; exit 1; }

# Why a program could not start: the first line of what its start said (the loader's reason, such as a library
# or a function it needs missing, or the shell's). Asked by starting it once more without a display, so that a
# start that works this time ends at once, and kept only when that start failed as well.
reason=
note_reason() { # program
    [ -z "$reason" ] || return 0
    said=$( (unset DISPLAY; exec "$1") 2>&1 </dev/null >/dev/null) && return 0
    case $? in 126 | 127) reason=$(printf '%s\n' "$said" | sed -n 1p) ;; esac
}

# Without a run bit Setup cannot run here; with one it still may not: only the start tells. The shell answers
# 126 or 127 when it could not start a program, and Setup itself ends with 0 or 1 (or a signal's 128 and more).
if [ -x Setup ]; then
    status=0
    ./Setup || status=$?
    [ "$status" -ne 126 ] && [ "$status" -ne 127 ] && exit "$status"
    note_reason ./Setup
fi

# The places for the copy, in turn: the user's runtime folder (private and on a file system that runs
# programs), the user's cache, then the temporary folder, which is often mounted noexec. A place that cannot
# take the copy or run it is left for the next. The copy is safe in a shared /tmp too: mktemp makes a new
# folder of an unguessable name, 0700, that no other user can enter, rename or swap.
private=
trap 'rm -rf -- ${private:+"$private"}' EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM
cache=${XDG_CACHE_HOME:-${HOME:+$HOME/.cache}}
tried=
for base in "${XDG_RUNTIME_DIR:-}" "$cache" "${TMPDIR:-/tmp}"; do
    case $base in /*) ;; *) continue ;; esac # unset, or relative to the medium
    tried="$tried $base"
    if [ "$base" = "$cache" ]; then mkdir -p -m 700 -- "$base" 2>/dev/null || continue; fi
    private=$(mktemp -d "$base/Setup.XXXXXX" 2>/dev/null) || { private=; continue; }
    if chmod 700 -- "$private" && cp -- Setup "$private/Setup" && chmod 700 -- "$private/Setup"; then
        status=0
        "$private/Setup" || status=$?
        [ "$status" -ne 126 ] && [ "$status" -ne 127 ] && exit "$status"
        note_reason "$private/Setup"
    fi
    rm -rf -- "$private"
    private=
done

message="Setup cannot be started from the medium, nor from a copy in any of:${tried:- (no folder)}."
[ -z "$reason" ] || message="$message Its start said: $reason"
tell "$message"
exit 126
