#!/bin/sh
# Runs a command in a private D-Bus session with a Secret Service of its own (gnome-keyring),
# unlocked with a throw-away password, in a throw-away home, so no user keyring is touched.
set -eu
tmp=$(mktemp -d)
trap 'rm -rf -- "${tmp:?}"' EXIT INT TERM
mkdir -m 0700 "$tmp/run"
export TABORIN_PRIVATE_KEYRING=1 HOME="$tmp" XDG_DATA_HOME="$tmp/data" XDG_RUNTIME_DIR="$tmp/run" XDG_CONFIG_HOME="$tmp/config"
dbus-run-session -- sh -c '
    printf pw | gnome-keyring-daemon --unlock --components=secrets >/dev/null || exit 1
    exec "$@"' sh "$@"
