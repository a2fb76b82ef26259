// The two words that tie an image to the firmware build it was linked
// against: the signature first in the image, the layout tag last.
asm(".section .protocol_type,\"a\"\n"
    ".balign 4\n"
    ".long _data_loadaddr\n"
    ".section .layout_tag,\"a\"\n"
    ".balign 4\n"
    ".long _ebss\n"
    ".text\n");
