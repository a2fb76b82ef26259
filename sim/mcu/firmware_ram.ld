/* The firmware's RAM on the host: the link gathers the data and bss of the
   firmware's objects (every object library under src/, and the peripheral
   library) into sections of their own, so that a power-on can put them back
   as linked (firmware_ram.cpp). Added to the default script, not replacing
   it; a firmware library outside src/ must be named here too. */
SECTIONS
{
  .qv_firmware_data : ALIGN(64)
  {
    __qv_firmware_data_start = .;
    *src/CMakeFiles/*(.data .data.*)
    *libcm3.a:*(.data .data.*)
    . = ALIGN(64);
    __qv_firmware_data_end = .;
  }
}
INSERT AFTER .data;

SECTIONS
{
  .qv_firmware_bss (NOLOAD) : ALIGN(64)
  {
    __qv_firmware_bss_start = .;
    *src/CMakeFiles/*(.bss .bss.* COMMON)
    *libcm3.a:*(.bss .bss.* COMMON)
    . = ALIGN(64);
    __qv_firmware_bss_end = .;
  }
}
INSERT BEFORE .bss;
