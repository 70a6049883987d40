#pragma once

namespace vandrel::platform {

// How large the recorded picture should be; `max` is the camera's largest format.
enum class ResolutionPreset { low, medium, high, veryHigh, ultraHigh, max };

enum class FlashMode { off, torch };

} // namespace vandrel::platform
