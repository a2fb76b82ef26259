#!/usr/bin/env bash
# A real Linux kernel as the computer: tazu-emu in rescue mode (ENTER held)
# offers the transmitter through --usb-redir, a QEMU guest enumerates it,
# mounts it, lists and reads the default files, writes one and unmounts;
# then fsck.fat and mtype on the image must agree with what the guest saw.
# Usage: run_guest_test.sh TAZU_EMU DEFAULT_IMAGE GUEST_DIR. Exit 77: skipped.
set -uo pipefail
emu=$1 default=$2 guest=$3
here=$(cd "$(dirname "$0")" && pwd)
for tool in qemu-system-x86_64 fsck.fat mtype; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
[ -f /usr/share/qemu/qboot.rom ] || { echo "SKIP: no qboot.rom"; exit 77; }
"$here/build_guest.sh" "$guest"
rc=$?
[ $rc -eq 77 ] && { echo "SKIP: no kernel package to boot"; exit 77; }
[ $rc -eq 0 ] || { echo "FAIL: building the guest"; exit 1; }

work=$(mktemp -d /tmp/qv-guest-XXXXXX)
emu_pid=
cleanup() {
  [ -n "$emu_pid" ] && kill "$emu_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
cp "$default" "$work/t.img"
echo "0 press ENTER" > "$work/s.txt"
"$emu" --headless --image "$work/t.img" --script "$work/s.txt" --usb-redir "$work/sock" \
  --usb-log "$work/usb.log" > "$work/emu.log" 2>&1 &
emu_pid=$!
for _ in $(seq 100); do [ -S "$work/sock" ] && break; sleep 0.05; done

timeout 50 qemu-system-x86_64 -accel tcg -bios /usr/share/qemu/qboot.rom -M pc -m 256 -smp 1 \
  -nodefaults -no-user-config -display none -no-reboot -serial stdio -net none \
  -kernel "$guest/vmlinux" -initrd "$guest/initramfs.gz" -append "console=ttyS0 quiet loglevel=4" \
  -device qemu-xhci,id=hc -chardev socket,id=ur,path="$work/sock" \
  -device usb-redir,chardev=ur,bus=hc.0 > "$work/guest.log" 2>&1
qemu_rc=$?
# Ctrl-C is the power switch: the firmware shuts down and the run ends.
kill -INT "$emu_pid"
for _ in $(seq 100); do kill -0 "$emu_pid" 2>/dev/null || break; sleep 0.05; done
wait "$emu_pid"
emu_rc=$?
emu_pid=

fail=0
check() {  # check WHAT CONDITION...
  local what=$1; shift
  if "$@"; then echo "ok: $what"; else echo "FAIL: $what"; fail=1; fi
}
has() { grep -qF -- "$1" "$work/guest.log"; }
mt() { MTOOLS_SKIP_CHECK=1 mtype -i "$1" "::$2"; }
sum() { md5sum | cut -d' ' -f1; }
check "qemu ended by the guest's power-off (status $qemu_rc)" test $qemu_rc -eq 0
check "tazu-emu exited 0 after the power switch (status $emu_rc)" test $emu_rc -eq 0
check "Linux sees 2048 blocks of 4096 bytes" has "GUEST: disk 4096 16384"
check "mounted" has "GUEST: mounted"
check "the root folder lists the default files" has "GUEST: root hardware.ini language layout media modelico models protocol template tx.ini"
check "tx.ini reads as on the volume" has "GUEST: tx.ini $(mt "$default" tx.ini | sum)"
check "models/model1.ini reads as on the volume" has "GUEST: model1.ini $(mt "$default" models/model1.ini | sum)"
check "unmounted" has "GUEST: unmounted"
check "fsck.fat finds the image clean" fsck.fat -n "$work/t.img"
check "--usb-log has the guest's command blocks and statuses" grep -q "CBW tag=.* cdb=28 " "$work/usb.log"
check "--usb-log has a status of each" grep -q "CSW tag=.* status=0" "$work/usb.log"
written=$(sed -n 's/^GUEST: wrote //p' "$work/guest.log" | tr -d '\r')
check "mtype reads guest.txt as the guest wrote it" test -n "$written" -a "$(mt "$work/t.img" guest.txt | sum)" = "$written"
if [ $fail -ne 0 ]; then
  echo "--- guest"; cat "$work/guest.log"; echo "--- tazu-emu"; cat "$work/emu.log"
fi
exit $fail
