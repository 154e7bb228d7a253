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
# Ardour's own preset path and checks the values shown, changes programs,
# sets a value through Ardour's control and saves; a second Ardour opens the
# saved session and checks the value. Every step also checks what the
# plug-in holds (from the session Ardour saves). Then every session an
# earlier release saved (tests/compat) opens with the values and automation
# that release recorded (compat-session.lua); an LV2 session of 1.2.7, whose
# parameters were properties and which stores no port values, also shows
# its values in Ardour's controls, saved and opened again (ardour-session.lua
# "old"). Every Ardour run has a time limit: a preset that hangs Ardour fails
# the test instead of stalling it.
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
# LV2's own core bundle, which every host has: it names the plug-in classes.
ln -s /usr/lib/lv2/core.lv2 "$HOME/.lv2/core.lv2"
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

run_ardour() {   # FORMAT PHASE [SESSION_DIR SESSION_NAME]
    log="$work/$1-$2.log"
    if FORMAT="$1" PHASE="$2" SESSION_DIR="${3:-$work/session-$1}" SESSION_NAME="${4:-daw-test}" EXPECTED="$expected" STATE_LUA="$here/lumarin-state.lua" \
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
run_compat() {   # FORMAT SESSION_COPY NAME RELEASE VALUES LOG_SUFFIX [PROPERTY_LANES]
    log="$work/compat-$release-$1$6.log"
    FORMAT="$1" SESSION_DIR="$2" SESSION_NAME="$3" RELEASE="$4" VALUES="$5" PROPERTY_LANES="${7:-}" \
    STATE_LUA="$here/lumarin-state.lua" \
        timeout --kill-after=10 "$ardour_timeout" stdbuf -oL ardour7-lua "$here/compat-session.lua" >"$log" 2>&1 \
        || { [ $? -eq 124 ] && echo "FAIL $1 session of $4: Ardour did not finish within $ardour_timeout s (hung?)"; }
    grep -E '^(ok|FAIL|note) ' "$log" || true
    if ! grep -qx passed "$log"; then
        echo "---- $1 session of $4: Ardour's output"
        grep -vE '^(ok|FAIL|note) ' "$log" | tail -n 30
        status=1
    fi
}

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
        values="$release_dir/sessions/$format.values"

        # Up to 1.2.7 the LV2 parameters were properties: opened as it is, the
        # session keeps its values and Ardour drops the properties' lanes;
        # with the lanes moved onto the control ports (the script users run,
        # tools/lv2/move-property-automation.sh) it keeps its automation too.
        if [ "$format" = LV2 ] && grep -q 'automation-id="property-urn:qorv:lumarin:' "$copy/$name.ardour"; then
            run_compat "$format" "$copy" "$name" "$release" "$values" "" dropped
            # Ardour's controls show the values it keeps, saved and reopened.
            shown="$work/compat-$release/$format-shown"
            cp -R "$session" "$shown"
            run_ardour LV2 old "$shown" "$name"
            run_ardour LV2 old-reload "$shown" "$name"
            moved="$work/compat-$release/$format-moved"
            cp -R "$session" "$moved"
            sh "$here/../../tools/lv2/move-property-automation.sh" "$moved/$name.ardour" "$lv2_bundle" >/dev/null
            run_compat "$format" "$moved" "$name" "$release, its lanes moved onto the ports" "$values" "-moved"
        else
            run_compat "$format" "$copy" "$name" "$release" "$values" ""
        fi
    done
done

[ $status -eq 0 ] && echo "all checks passed in Ardour" || echo "some checks failed in Ardour"
exit $status
