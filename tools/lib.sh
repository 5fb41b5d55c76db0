# shellcheck shell=sh
# What the tools share, sourced by them (POSIX sh). say: a line for the user on standard error, after the
# tool's name; as_root: a command as root, through sudo unless the tool already runs as root.
say() { printf '%s: %s\n' "${0##*/}" "$*" >&2; }
as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}
