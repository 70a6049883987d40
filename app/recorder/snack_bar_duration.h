#pragma once

namespace vandrel::recorder {

// How long the recording screen shows a message: a few seconds, or until the user records or
// dismisses it (a message naming a long path needs the time to be read).
enum class SnackBarDuration { timed, untilDismissed };

} // namespace vandrel::recorder
