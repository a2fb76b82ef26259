#!/bin/busybox sh
# The guest's whole life: load the USB storage modules, wait for the disk,
# mount it, list and read the default files, write one, unmount, power off.
# Every result is a line starting "GUEST:" on the serial console.
/bin/busybox --install -s /bin
mount -t proc proc /proc
mount -t sysfs sys /sys
mount -t devtmpfs dev /dev
for m in $(cat /modules/order); do
  case "$m" in
    usb-storage.ko) insmod /modules/$m delay_use=0 ;;
    *) insmod /modules/$m ;;
  esac
done
i=0
while [ ! -e /sys/block/sda ] && [ $i -lt 200 ]; do sleep 0.05; i=$((i + 1)); done
if [ ! -e /sys/block/sda ]; then echo "GUEST: no disk"; poweroff -f; fi
echo "GUEST: disk $(cat /sys/block/sda/queue/logical_block_size) $(cat /sys/block/sda/size)"
if mount -t vfat /dev/sda /mnt; then
  echo "GUEST: mounted"
  echo "GUEST: root $(ls /mnt | tr '\n' ' ')"
  echo "GUEST: models $(ls /mnt/models | wc -l)"
  echo "GUEST: tx.ini $(md5sum < /mnt/tx.ini | cut -d' ' -f1)"
  echo "GUEST: model1.ini $(md5sum < /mnt/models/model1.ini | cut -d' ' -f1)"
  echo "GUEST: read $(cat /mnt/protocol/* /mnt/media/* 2>/dev/null | wc -c)"
  i=0; : > /mnt/guest.txt
  while [ $i -lt 200 ]; do echo "written by the guest, line $i" >> /mnt/guest.txt; i=$((i + 1)); done
  sync
  echo "GUEST: wrote $(md5sum < /mnt/guest.txt | cut -d' ' -f1)"
  umount /mnt && echo "GUEST: unmounted"
else
  echo "GUEST: mount failed"
fi
poweroff -f
