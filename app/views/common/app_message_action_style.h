#pragma once

namespace vandrel::screens {

// Decides a message-dialog button's colour, accessibility label, place and answer.
enum class AppMessageActionStyle { cancel, destructive, normal };

} // namespace vandrel::screens
