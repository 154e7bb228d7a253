#!/bin/sh
# Makes a release's folder of the compatibility corpus, tests/compat/<version>/,
# from that release's build, before anything changes: what users of the
# release have saved, which every later build must load to the same values.
#
#   tools/compat/make-corpus.sh [BUILD_DIR]     (default: build)
#
# It needs the build's Lumarin_VST3, Lumarin_LV2, lumarin,
# lumarin-compat-states and lumarin-compat-presets targets, and Debian's
# Ardour 7 (ardour7-lua). It writes:
#
#   states/    the plug-in's saved state for a table of settings
#              (tools/compat/states.cpp), values.txt
#   presets/   every factory preset as .vstpreset (as `lumarin preset save
#              --factory-all` writes them) and every preset of the LV2 bundle
#              as a Turtle file of its own, values.txt (what a fresh instance
#              holds after loading each, through the host)
#   sessions/  an Ardour session per format (VST3/, LV2/) with an automated
#              knob and switch (make-session.lua), and <FORMAT>.values
#
# A folder that exists is not replaced: a release's corpus is made once.
set -eu

here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="$(cd "${1:-build}" && pwd)"
artefacts="$build/Lumarin_artefacts/Release"
vst3="$artefacts/VST3/Lumarin.vst3"
lv2="$artefacts/LV2/Lumarin.lv2"

version="$("$build/lumarin" --version | sed -n 's/^[^0-9]*\([0-9][0-9.]*\).*/\1/p' | head -n 1)"
[ -n "$version" ] || { echo "cannot tell the build's version" >&2; exit 1; }
out="$root/tests/compat/$version"
[ ! -e "$out" ] || { echo "$out exists: a release's corpus is made once" >&2; exit 1; }
mkdir -p "$out/states" "$out/presets" "$out/sessions"

"$build/lumarin-compat-states" "$out/states"

"$build/lumarin" --plugin "$vst3" preset save --factory-all "$out/presets" >/dev/null

# Each preset of the LV2 bundle's manifest as a file of its own, with the
# manifest's prefixes: what a host's preset store holds for it.
python3 - "$lv2/manifest.ttl" "$out/presets" <<'EOF'
import re, sys
text = open(sys.argv[1]).read()
prefixes = "".join(line + "\n" for line in text.splitlines() if line.startswith("@prefix"))
for block in text.split("\n\n"):
    m = re.match(r"<urn:qorv:lumarin:preset:([^>]+)>", block.strip())
    if m and "a pset:Preset" in block:
        with open(f"{sys.argv[2]}/lv2-{m.group(1)}.ttl", "w") as f:
            f.write(prefixes + "\n" + block.strip() + "\n")
EOF

"$build/lumarin-compat-presets" "$vst3" "$lv2" "$out/presets"

# The sessions, in a private HOME (nothing of the user's Ardour is read or
# written) with the bundles where the install command puts them.
work="$(mktemp -d "${TMPDIR:-/tmp}/lumarin-corpus.XXXXXX")"
trap 'rm -rf "$work"' EXIT
export HOME="$work/home"
export XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache" XDG_DATA_HOME="$HOME/.local/share"
export LD_LIBRARY_PATH="/usr/lib/ardour7${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
export LV2_PATH="$HOME/.lv2" VST3_PATH="$HOME/.vst3"
mkdir -p "$HOME/.vst3" "$HOME/.lv2"
cp -Rp "$vst3" "$HOME/.vst3/"
cp -Rp "$lv2" "$HOME/.lv2/"
timeout 120 /usr/lib/ardour7/ardour-vst3-scanner -f "$HOME/.vst3/Lumarin.vst3" >"$work/scan.log" 2>&1 \
    || { cat "$work/scan.log"; echo "Ardour's VST3 scanner did not describe the bundle" >&2; exit 1; }

for format in VST3 LV2; do
    FORMAT="$format" SESSION_DIR="$work/$format" SESSION_NAME="lumarin-$version" \
    VALUES="$out/sessions/$format.values" STATE_LUA="$root/tests/daw/lumarin-state.lua" \
        timeout --kill-after=10 300 ardour7-lua "$here/make-session.lua" >"$work/$format.log" 2>&1 || true
    if ! grep -qx passed "$work/$format.log"; then
        tail -n 30 "$work/$format.log"
        echo "the $format session was not made" >&2
        exit 1
    fi
    # The session as a user keeps it: without the snapshot the check played
    # (and the plug-in state folders only it names) and Ardour's backups.
    rm -f "$work/$format/played.ardour" "$work/$format"/*.bak "$work/$format"/*.pending
    referenced="$(sed -n 's/.*state-dir="\(state[0-9]*\)".*/\1/p' "$work/$format"/*.ardour)"
    for d in "$work/$format"/plugins/*/state*; do
        [ -d "$d" ] || continue
        echo "$referenced" | grep -qx "$(basename "$d")" || rm -rf "$d"
    done
    cp -R "$work/$format" "$out/sessions/$format"
done

echo "wrote $out"
