#pragma once

// How a board takes its input: `pen` runs every press through the move-input guard,
// `touch` is the direct input of boards that allow it.
enum class InputMode { pen, touch };
