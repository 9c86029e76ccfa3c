// The FM chip behind ports 0x388 (index and status) and 0x389 (data).
#pragma once

void fmPortWrite(int port, int value);
int fmPortRead();
