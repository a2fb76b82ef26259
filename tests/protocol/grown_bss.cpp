// Linked into a second build of the protocol tests: a larger .bss, the same
// code, as after a firmware change that only moved the RAM layout.
unsigned char grown_bss[4096];
