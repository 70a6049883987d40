#pragma once

#include <QString>

namespace vandrel::screens {

// The tile's image size: `large` is 72 logical pixels square.
enum class SingleThumbnailSize { large };

inline int imageSide(SingleThumbnailSize size)
{
    switch (size) {
    case SingleThumbnailSize::large:
        break;
    }
    return 72;
}

inline QString toString(SingleThumbnailSize size)
{
    switch (size) {
    case SingleThumbnailSize::large:
        break;
    }
    return QStringLiteral("SingleThumbnailSize.large");
}

} // namespace vandrel::screens
