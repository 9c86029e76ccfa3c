// The GIF title pictures (not drawn yet: start-up goes on without them).
#include "display/title_pictures.h"

void showTitlePicture(const std::string&, int, int, int) {}
