// The king scan (check is not detected yet): it ends, as always, by drawing
// the status panel.
#include "rules/check.h"

#include "display/layout.h"

void scanKings() { drawStatusPanel(); }
