// The turn: a left click chooses an own piece, a right click places it.
#pragma once

void turnController();
