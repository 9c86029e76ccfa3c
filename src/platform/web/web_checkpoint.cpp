// The page's checkpoints: none yet; the page brings a game back from its
// journal alone.
#include "platform/host.h"

void hostProgramSettled() {}
