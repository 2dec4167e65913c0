#!/usr/bin/env bash
# Runs the keyring tests of a test program in a session bus of their own with an unlocked gnome-keyring.
# Usage: run_keyring_tests.sh <test program> <gtest filter>
set -euo pipefail
program=$1
filter=$2
for tool in dbus-run-session gnome-keyring-daemon; do
    command -v "$tool" >/dev/null || { echo "$tool not installed: keyring tests skipped"; exit 77; }
done
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME=$home XDG_DATA_HOME=$home/data XDG_CONFIG_HOME=$home/config XDG_RUNTIME_DIR=$home/run
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
exec dbus-run-session -- bash -c '
    # a login keyring made and unlocked with a throw-away password, as a desktop session would
    echo -n quel-test | gnome-keyring-daemon --unlock --components=secrets >/dev/null
    QUEL_TEST_KEYRING=1 exec "$0" --gtest_filter="$1"' "$program" "$filter" 2>&1 | grep -v "Failed to set fd limit"
