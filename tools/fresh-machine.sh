#!/bin/sh
# The bare-machine check: runs the README's two commands, in order, as root on
# a new Debian 12 root made by debootstrap (minbase, nothing of this machine's
# packages), on the committed tree. A warm development machine hides missing
# install steps; this does not.
#
#   sudo tools/fresh-machine.sh [WORKDIR]
#
# WORKDIR (default /var/tmp/lumarin-fresh) keeps:
#   base/       the pristine debootstrap root, made once and reused
#   root/       this run's copy of it (removed at the start of the next run)
#   logs/       install.log, test.log and times.txt of this run
# MIRROR (default: deb.debian.org) is the Debian archive to use.
# Exits non-zero when either command fails; the logs say where.
set -eu

WORKDIR="${1:-/var/tmp/lumarin-fresh}"
MIRROR="${MIRROR:-http://deb.debian.org/debian}"
SOURCE="$(cd "$(dirname "$0")/.." && pwd)"
BASE="$WORKDIR/base"
ROOT="$WORKDIR/root"
LOGS="$WORKDIR/logs"

if [ "$(id -u)" -ne 0 ]; then
    echo "fresh-machine: must run as root (debootstrap and chroot)" >&2
    exit 2
fi
for tool in debootstrap chroot git; do
    command -v "$tool" >/dev/null || { echo "fresh-machine: needs $tool (apt-get install debootstrap)" >&2; exit 2; }
done

mounted=""
unmount_all() {
    for m in $mounted; do umount -l "$m" 2>/dev/null || true; done
}
trap unmount_all EXIT INT TERM

mkdir -p "$WORKDIR"
if [ ! -f "$BASE/.complete" ]; then
    echo "fresh-machine: debootstrap --variant=minbase bookworm into $BASE"
    rm -rf "$BASE"
    debootstrap --variant=minbase bookworm "$BASE" "$MIRROR" > "$WORKDIR/debootstrap.log" 2>&1
    touch "$BASE/.complete"
fi

echo "fresh-machine: new root at $ROOT"
rm -rf "$ROOT" "$LOGS"
cp -a "$BASE" "$ROOT"
mkdir -p "$LOGS"
cp /etc/resolv.conf "$ROOT/etc/resolv.conf"

# Only what is committed: a file that exists only in this checkout would make
# the check pass here and fail everywhere else.
mkdir -p "$ROOT/root/lumarin"
git -C "$SOURCE" archive HEAD | tar -x -C "$ROOT/root/lumarin"
git -C "$SOURCE" rev-parse HEAD > "$LOGS/commit.txt"

for m in proc sys dev dev/pts; do
    mount --bind "/$m" "$ROOT/$m"
    mounted="$ROOT/$m $mounted"
done

# A login shell of a new machine: root, a UTF-8 locale, nothing else set.
in_root() {
    chroot "$ROOT" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM=dumb \
        PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        /bin/sh -c "cd /root/lumarin && $1"
}

status=0
for command in install test; do
    start=$(date +%s)
    if in_root "./lumarin.sh $command" > "$LOGS/$command.log" 2>&1; then result=passed; else result=FAILED; status=1; fi
    seconds=$(( $(date +%s) - start ))
    line="./lumarin.sh $command: $result in $((seconds / 60)) min $((seconds % 60)) s"
    echo "$line" | tee -a "$LOGS/times.txt"
    [ "$result" = passed ] || { tail -n 40 "$LOGS/$command.log"; break; }
done

echo "fresh-machine: logs in $LOGS"
exit $status
