// The end of a game: the game-over dialogue after Esc and the play-again answer.
#pragma once

void gameOverDialogue();
void checkPlayAgain();
