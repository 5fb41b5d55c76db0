#!/bin/sh
# Freedesktop autostart of removable media, shipped as .autorun and as autorun.sh: when the medium is mounted
# the desktop asks the user, then runs .autorun (when it has a run bit) or autorun.sh (through /bin/sh). The
# launcher expects the medium's root as its current folder. Where the medium lost the run bits (a FAT stick
# mounted with showexec, an image without Rock Ridge) Setup runs from a private copy, removed afterwards.
cd -- "$(dirname -- "$0")" || exit 1
[ -f Setup ] || { echo "autorun: no Setup in $(pwd)" >&2; exit 1; }
[ -x Setup ] && exec ./Setup

# The user's runtime folder lies on a file system that runs programs; /tmp often does not.
base=${XDG_RUNTIME_DIR:-}
if [ -z "$base" ] || [ ! -d "$base" ] || [ ! -w "$base" ]; then
    base=${XDG_CACHE_HOME:-$HOME/.cache}
    mkdir -p -m 700 -- "$base" || exit 1
fi
private=$(mktemp -d "$base/Setup.XXXXXX") || exit 1
trap 'rm -rf -- "$private"' EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM
chmod 700 -- "$private" && cp -- Setup "$private/Setup" && chmod 700 -- "$private/Setup" || exit 1
status=0
"$private/Setup" || status=$?
exit "$status"
