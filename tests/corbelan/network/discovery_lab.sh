#!/usr/bin/env bash
# A small DNS-SD lab for the discovery test: two network namespaces joined by a veth
# pair (no end in the host's namespace), each with its own avahi-daemon (IPv6 link-local
# only, in a mount namespace of its own whose /run is a private tmpfs) and its own
# dbus-daemon, which stays in the caller's namespaces: its socket is a file in <dir>.
#   discovery_lab.sh up <dir>   prints "PIDS <pid>..." once the daemons run; the caller
#                               stops them by PID, and the namespaces go with them
# Exit status 77, with what is missing on standard error: this machine does not let the
# caller make the lab (no root and no unprivileged user namespaces, a tool missing). Any
# other failure is the lab's own.
#
# Root makes the namespaces as they are. Anyone else makes them inside a user namespace
# of their own, with that namespace's capabilities (Debian 12's kernel allows it by
# default; inside a chroot the kernel refuses it). Where / is not a mount point (a
# chroot), the mount namespaces keep the host's propagation, and only the lab's own /run
# mounts are made private.
set -euo pipefail
cmd=$1 dir=$2
here=$(readlink -f "$0")

refuse() {
  echo "$*" >&2
  exit 77
}

# The daemons ask for a private /run (their PID files and sockets live there). Under a
# kept propagation a mount under a shared parent would show in the host's namespace too:
# the lab then removes it at once and gives up.
private_run() {
  mount -t tmpfs -o mode=0755 kestrune-lab /run
  if [ "$propagation" = unchanged ]; then
    local line
    line=$(grep -E '^[0-9]+ [0-9]+ [^ ]+ [^ ]+ /run ' /proc/self/mountinfo | tail -n 1)
    if [[ "${line%% - *}" == *" shared:"* ]]; then
      umount /run
      refuse "/ is not a mount point here and the mount holding /run is shared with the host," \
        "so the discovery lab's mounts would show there"
    fi
    mount --make-private /run
  fi
  mkdir -p /run/avahi-daemon
}

avahi() {
  local side=$1
  DBUS_SYSTEM_BUS_ADDRESS="unix:path=$dir/$side/bus" exec avahi-daemon --no-drop-root --no-chroot \
    --no-rlimits -f "$dir/$side/avahi.conf"
}

case "$cmd" in
  # Side b: its own namespaces, made by side a; it waits there for its end of the pair.
  side-b)
    propagation=$3
    for _ in $(seq 200); do ip link show vb >/dev/null 2>&1 && break; sleep 0.05; done
    ip link set lo up
    ip link set vb up
    private_run
    avahi b
    ;;
  # Side a: makes side b's namespaces below its own, so that one owner holds both ends of
  # the veth pair (a user namespace's root may not reach the host's network namespace).
  side-a)
    propagation=$3
    ip link set lo up
    prop=()
    [ "$propagation" = unchanged ] && prop=(--propagation unchanged)
    unshare --net --mount "${prop[@]}" bash "$here" side-b "$dir" "$propagation" \
      > "$dir/b/avahi.log" 2>&1 &
    b=$!
    for _ in $(seq 100); do
      [ "$(readlink /proc/$b/ns/net)" != "$(readlink /proc/self/ns/net)" ] && break
      sleep 0.05
    done
    ip link add va type veth peer name vb netns "$b"
    ip link set va up
    echo "$b" > "$dir/b/pid"
    private_run
    avahi a
    ;;
  up) ;;
  *)
    echo "usage: discovery_lab.sh up <dir>" >&2
    exit 2
    ;;
esac

export PATH="$PATH:/usr/sbin:/sbin"
for tool in ip unshare mount avahi-daemon avahi-publish dbus-daemon; do
  command -v "$tool" >/dev/null || refuse "the discovery lab needs $tool, and it is not installed"
done

# What this machine allows: root's namespaces, or a user namespace of one's own. There
# the caller is avahi-daemon's user, whose run folder must be its own, and keeps the
# namespace's capabilities across the programs it runs.
user=()
if [ "$(id -u)" != 0 ]; then
  user=(--map-user="$(id -u avahi)" --map-group="$(id -g avahi)" --keep-caps)
fi
propagation=private
mountpoint -q / || propagation=unchanged
prop=()
[ "$propagation" = unchanged ] && prop=(--propagation unchanged)
# The probe makes a veth pair as the lab does, inside namespaces of its own (a kernel may
# let a user namespace be made and still deny the powers inside it).
if ! probe=$(unshare "${user[@]}" --net --mount "${prop[@]}" ip link add va type veth peer name vb 2>&1); then
  if [ "${#user[@]}" != 0 ]; then
    refuse "the discovery lab needs root or unprivileged user namespaces, and uid $(id -u) has" \
      "neither here: $probe"
  fi
  refuse "the discovery lab needs network and mount namespaces, and this machine refuses them: $probe"
fi

pids=()
for side in a b; do
  mkdir -p "$dir/$side"
  # A daemon inside a user namespace tells the bus its uid there, which is not the uid the
  # bus sees on its socket: such a client gets in anonymously instead.
  cat > "$dir/$side/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=$dir/$side/bus</listen>
  <auth>EXTERNAL</auth>
  <auth>ANONYMOUS</auth>
  <allow_anonymous/>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
  </policy>
</busconfig>
CONF
  cat > "$dir/$side/avahi.conf" <<CONF
[server]
host-name=kestrune-$side
use-ipv4=no
use-ipv6=yes
allow-interfaces=v${side}
enable-dbus=yes
[wide-area]
enable-wide-area=no
[publish]
publish-hinfo=no
publish-workstation=no
CONF
  dbus-daemon --config-file="$dir/$side/bus.conf" --nofork --nopidfile > "$dir/$side/dbus.log" 2>&1 &
  pids+=($!)
done
for side in a b; do
  for _ in $(seq 200); do [ -S "$dir/$side/bus" ] && break; sleep 0.05; done
done

unshare "${user[@]}" --net --mount "${prop[@]}" bash "$here" side-a "$dir" "$propagation" \
  > "$dir/a/avahi.log" 2>&1 &
pids+=($!)
for _ in $(seq 200); do [ -s "$dir/b/pid" ] && break; sleep 0.05; done
[ -s "$dir/b/pid" ] || {
  echo "PIDS ${pids[*]}"
  echo "side a did not make side b: $(tail -n 5 "$dir/a/avahi.log")" >&2
  exit 1
}
pids+=("$(cat "$dir/b/pid")")
echo "PIDS ${pids[*]}"

# Both daemons are up once they say so (link-local addresses need a moment).
for side in a b; do
  for _ in $(seq 400); do grep -q "Server startup complete" "$dir/$side/avahi.log" && break; sleep 0.05; done
  if ! grep -q "Server startup complete" "$dir/$side/avahi.log"; then
    status=1
    grep -q "^/ is not a mount point" "$dir/$side/avahi.log" && status=77
    echo "side $side's avahi-daemon did not start: $(tail -n 5 "$dir/$side/avahi.log")" >&2
    exit $status
  fi
done
