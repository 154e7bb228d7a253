#!/bin/sh
# Moves the automation of Lumarin's LV2 parameters in an Ardour session saved
# with release 1.2.7 or earlier onto the parameters' control ports (1.4.0 on).
#
#   tools/lv2/move-property-automation.sh SESSION.ardour [BUNDLE]
#
# Up to 1.2.7 the LV2 parameters were patch: properties, and Ardour keyed their
# automation lanes by the property ("property-urn:qorv:lumarin:MidGain"). From
# 1.4.0 on they are control ports, whose lanes Ardour keys by the port's index
# ("parameter-15"), and Ardour drops lanes of properties the plug-in no longer
# has when it opens the session ("Ignored automation data for non-automatable
# parameter"). The values themselves come back either way (the plug-in's state
# holds them); this keeps the lanes. Both lanes hold the parameter's own units,
# so only the key changes. The port indices come from the bundle's dsp.ttl
# (default: the installed ~/.lv2/Lumarin.lv2). Run it with Ardour closed; the
# session file is rewritten in place, after a copy to SESSION.ardour.1.2.7.
set -eu

session="${1:?usage: move-property-automation.sh SESSION.ardour [BUNDLE]}"
bundle="${2:-$HOME/.lv2/Lumarin.lv2}"
uri="urn:qorv:lumarin"

[ -f "$session" ] || { echo "no session file $session" >&2; exit 1; }
[ -f "$bundle/dsp.ttl" ] || { echo "no LV2 bundle at $bundle (give its folder)" >&2; exit 1; }

# One sed command per control port: its symbol (the parameter's name) and
# index, read block by block (each port's block ends with "]").
script="$(awk '
    BEGIN { RS = "]" }
    match ($0, /lv2:index [0-9]+/) {
        index_ = substr ($0, RSTART + 10, RLENGTH - 10)
        if (match ($0, /lv2:symbol "[A-Za-z0-9_]+"/))
            print substr ($0, RSTART + 12, RLENGTH - 13), index_
    }
' "$bundle/dsp.ttl" | while read -r symbol index; do
    printf 's/automation-id="property-%s:%s"/automation-id="parameter-%s"/\n' "$uri" "$symbol" "$index"
done)"

[ -n "$script" ] || { echo "$bundle/dsp.ttl declares no control ports" >&2; exit 1; }

if ! grep -q "automation-id=\"property-$uri:" "$session"; then
    echo "no automation of Lumarin's LV2 properties in $session"
    exit 0
fi

cp -p "$session" "$session.1.2.7"
sed -i "$script" "$session"
moved="$(diff "$session.1.2.7" "$session" | grep -c '^>' || true)"
echo "moved $moved automation lanes onto Lumarin's control ports in $session (the original: $session.1.2.7)"
