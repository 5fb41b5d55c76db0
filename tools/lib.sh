# shellcheck shell=sh
# What the tools share, sourced by them (POSIX sh). say: a line for the user on standard error, after the
# tool's name; cannot: says why this machine cannot do what the tool is for, and exits with 77, which the
# tests that call the tool take for a skip; as_root: a command as root, through sudo unless the tool already
# runs as root.
say() { printf '%s: %s\n' "${0##*/}" "$*" >&2; }
cannot() {
    say "$*"
    exit 77
}
as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}
