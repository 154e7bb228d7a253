#!/bin/sh
# The real-DAW test: the built bundles in Debian 12's Ardour 7, headless
# (ardour7-lua on the "None (Dummy)" backend), as a user has them after the
# install command, but in a private HOME so nothing of the user's is read or
# written.
#
#   tests/daw/run-in-ardour.sh VST3_BUNDLE LV2_BUNDLE LUMARIN_BINARY
#
# For each format, ardour-session.lua inserts the plug-in, checks that
# Ardour's controls show the defaults, loads every factory preset through
# Ardour's own preset path and checks the values shown, changes programs
# (VST3), sets a value through Ardour's control and saves; a second Ardour
# opens the saved session and checks the value. Then every session an
# earlier release saved (tests/compat) opens with the values and automation
# that release recorded (compat-session.lua). Ardour 7.3 does not show an
# LV2 property's value until it set it itself, so for LV2 the checks read what
# the plug-in holds from the session Ardour saves after each step, and a note
# records what Ardour's controls show. Every Ardour run has a time limit: a
# preset that hangs Ardour fails the test instead of stalling it.
#
# CTest runs it (label daw); exit status 0 when every check passed.
# ARDOUR_TIMEOUT (default 180) bounds each Ardour run in seconds; DAW_FORMATS
# (default "VST3 LV2") picks the formats.
set -eu

vst3_bundle="$1"
lv2_bundle="$2"
lumarin="$3"
here="$(cd "$(dirname "$0")" && pwd)"
ardour_timeout="${ARDOUR_TIMEOUT:-180}"
formats="${DAW_FORMATS:-VST3 LV2}"

command -v ardour7-lua >/dev/null || { echo "ardour7-lua is missing (./setup.sh installs ardour)" >&2; exit 1; }

work="$(mktemp -d "${TMPDIR:-/tmp}/lumarin-daw.XXXXXX")"
trap 'rm -rf "$work"' EXIT

export HOME="$work/home"
export XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache" XDG_DATA_HOME="$HOME/.local/share"
export LD_LIBRARY_PATH="/usr/lib/ardour7${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
export LV2_PATH="$HOME/.lv2"
export VST3_PATH="$HOME/.vst3"
mkdir -p "$HOME/.vst3" "$HOME/.lv2"

# The bundles and the factory presets where the install command puts them.
# The copies keep the build's times: Ardour takes its scanner's record of a
# bundle only when the record is newer than the module, to the second.
cp -Rp "$vst3_bundle" "$HOME/.vst3/"
cp -Rp "$lv2_bundle" "$HOME/.lv2/"
"$lumarin" --plugin "$HOME/.vst3/Lumarin.vst3" preset save --factory-all "$HOME/.vst3/presets/Qorv/Lumarin" >/dev/null

# What the plug-in really holds, as its own saved state: the factory
# presets, a fresh instance and a fresh instance with MidGain at +6 dB
# (0.75 on the 0..1 scale), the value the test sets through Ardour.
expected="$work/expected"
mkdir -p "$expected"
cp "$HOME/.vst3/presets/Qorv/Lumarin/"*.vstpreset "$expected/"
"$lumarin" --plugin "$HOME/.vst3/Lumarin.vst3" preset list | sed -n 's/^\([^ :][^:]*\): .*/\1/p' > "$expected/factory.txt"
"$lumarin" --plugin "$HOME/.vst3/Lumarin.vst3" preset save "$expected/defaults.vstpreset" >/dev/null
"$lumarin" --plugin "$HOME/.vst3/Lumarin.vst3" preset save "$expected/set.vstpreset" --set MidGain=6 >/dev/null

# Ardour lists a VST3 plug-in once its scanner has described it.
timeout 120 /usr/lib/ardour7/ardour-vst3-scanner -f "$HOME/.vst3/Lumarin.vst3" >"$work/scan.log" 2>&1 \
    || { cat "$work/scan.log"; echo "FAIL: Ardour's VST3 scanner did not describe the bundle"; exit 1; }

status=0

run_ardour() {   # FORMAT PHASE
    log="$work/$1-$2.log"
    if FORMAT="$1" PHASE="$2" SESSION_DIR="$work/session-$1" EXPECTED="$expected" STATE_LUA="$here/lumarin-state.lua" \
        timeout --kill-after=10 "$ardour_timeout" stdbuf -oL ardour7-lua "$here/ardour-session.lua" >"$log" 2>&1; then
        :
    else
        code=$?
        [ $code -eq 124 ] && echo "FAIL $1 ($2): Ardour did not finish within $ardour_timeout s (hung?)"
    fi
    grep -E '^(ok|FAIL|note) ' "$log" || true
    if ! grep -qx passed "$log"; then
        echo "---- $1 ($2): Ardour's output"
        grep -vE '^(ok|FAIL|note) ' "$log" | tail -n 30
        status=1
    fi
}

for format in $formats; do
    run_ardour "$format" create
    run_ardour "$format" reload
done

# The sessions earlier releases saved (tests/compat/<release>/sessions):
# opened from a copy, since Ardour writes into a session it opens.
compat="$here/../compat"
for release_dir in "$compat"/*/; do
    release="$(basename "$release_dir")"
    for format in $formats; do
        session="$release_dir/sessions/$format"
        [ -d "$session" ] || continue
        copy="$work/compat-$release/$format"
        mkdir -p "$(dirname "$copy")"
        cp -R "$session" "$copy"
        name="$(basename "$(ls "$copy"/*.ardour)" .ardour)"
        log="$work/compat-$release-$format.log"
        FORMAT="$format" SESSION_DIR="$copy" SESSION_NAME="$name" RELEASE="$release" \
        VALUES="$release_dir/sessions/$format.values" STATE_LUA="$here/lumarin-state.lua" \
            timeout --kill-after=10 "$ardour_timeout" stdbuf -oL ardour7-lua "$here/compat-session.lua" >"$log" 2>&1 \
            || { [ $? -eq 124 ] && echo "FAIL $format session of $release: Ardour did not finish within $ardour_timeout s (hung?)"; }
        grep -E '^(ok|FAIL|note) ' "$log" || true
        if ! grep -qx passed "$log"; then
            echo "---- $format session of $release: Ardour's output"
            grep -vE '^(ok|FAIL|note) ' "$log" | tail -n 30
            status=1
        fi
    done
done

[ $status -eq 0 ] && echo "all checks passed in Ardour" || echo "some checks failed in Ardour"
exit $status
