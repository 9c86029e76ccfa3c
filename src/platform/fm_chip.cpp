// The FM chip behind ports 0x388 and 0x389 (no sound yet: writes are taken
// and the status reads as an idle chip's).
#include "platform/fm_chip.h"

void fmPortWrite(int, int) {}

int fmPortRead() { return 0x06; }
