#!/usr/bin/env bash
# Builds the Linux guest that mounts the emulated transmitter: Debian's
# generic kernel (downloaded as a package and unpacked, nothing installed),
# its uncompressed vmlinux for a direct PVH boot, and a busybox initramfs
# with the USB storage modules and the work in init.sh. Cached in OUT; only
# a new kernel package or a changed init.sh builds it again.
# Usage: build_guest.sh OUT. Exit 77 when the kernel package cannot be had.
set -euo pipefail
out=$1
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$out"
cd "$out"

pkg=$(apt-cache depends linux-image-amd64 2>/dev/null | awk '/Depends: linux-image-[0-9]/ {print $2; exit}')
[ -n "$pkg" ] || { echo "no linux-image-amd64 package known to apt"; exit 77; }
stamp="$pkg $(cat "$here/init.sh" "$here/build_guest.sh" | sha256sum | cut -c1-16)"
if [ -f stamp ] && [ "$(cat stamp)" = "$stamp" ] && [ -f vmlinux ] && [ -f initramfs.gz ]; then exit 0; fi

rm -rf kernel root vmlinux initramfs.gz stamp
if ! ls deb/"$pkg"_*.deb >/dev/null 2>&1; then
  rm -rf deb && mkdir deb
  (cd deb && apt-get download -q "$pkg" >/dev/null 2>&1) || { echo "cannot download $pkg"; exit 77; }
fi
dpkg-deb -x deb/"$pkg"_*.deb kernel
version=$(ls kernel/lib/modules)
depmod -b kernel "$version"

# The xz payload of the compressed kernel is the ELF image QEMU boots by PVH.
offset=$(LC_ALL=C grep -obUaP '\xfd7zXZ\x00' "kernel/boot/vmlinuz-$version" | head -1 | cut -d: -f1)
tail -c +$((offset + 1)) "kernel/boot/vmlinuz-$version" | xz -dc > vmlinux 2>/dev/null || true
[ "$(head -c 4 vmlinux | od -An -c | tr -d ' ')" = "177ELF" ] || { echo "no ELF kernel in vmlinuz"; exit 1; }

mkdir -p root/bin root/dev root/proc root/sys root/mnt root/modules
cp /bin/busybox root/bin/busybox
cp "$here/init.sh" root/init
chmod +x root/init
# Modules in dependency order; crct10dif-pclmul fails under TCG.
: > root/modules/order
for m in xhci-pci usb-storage sd_mod vfat nls_cp437 nls_ascii nls_iso8859-1; do
  modprobe -d kernel -S "$version" --show-depends "$m" | awk '$1 == "insmod" {print $2}'
done | awk '!seen[$0]++' | grep -v crct10dif-pclmul | while read -r ko; do
  name=$(basename "$ko")
  [ -f "$ko" ] || ko="kernel$ko"  # modprobe names it under the base folder, or not
  case "$ko" in
    *.xz) xz -dc "$ko" > "root/modules/${name%.xz}"; name=${name%.xz} ;;
    *) cp "$ko" "root/modules/$name" ;;
  esac
  echo "$name" >> root/modules/order
done
(cd root && find . | cpio -o -H newc --quiet | gzip -1) > initramfs.gz
echo "$stamp" > stamp
