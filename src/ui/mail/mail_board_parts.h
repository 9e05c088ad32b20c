#pragma once

class MailGameScreen;

// Mounts the anticipation editor and the endgame negotiation into the correspondence
// board's page: the board's presses and figures routed to them, the editor's numbers
// over the board, its dialogs, and the two panels in their places.
void mountMailBoardParts(MailGameScreen& screen);
