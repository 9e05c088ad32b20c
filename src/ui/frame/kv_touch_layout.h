#pragma once

// Larger, touch-sized buttons in the lobby and the game views while true. Start-up sets
// it to false and nothing sets it to true on the desktop.
inline bool kvTouchLayout = false;
