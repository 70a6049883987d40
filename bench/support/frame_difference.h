#pragma once

// How far a cut's result is from its selection, counted on a clip whose frames carry their numbers.

#include "tests/support/frame_numbered_clip.h"

#include <QList>
#include <QSet>
#include <QString>

namespace vandrel::bench {

// Frames of the result that the selection deleted, and kept frames the result lacks.
struct FrameDifference {
    int extra = 0;
    int missing = 0;
};

inline FrameDifference differenceOf(const QString& path, const QList<int>& expected)
{
    const auto frames = test_support::readFrameNumbers(path);
    const QSet<int> got(frames.begin(), frames.end());
    const QSet<int> wanted(expected.begin(), expected.end());
    FrameDifference difference;
    for (const int frame : got) {
        difference.extra += wanted.contains(frame) ? 0 : 1;
    }
    for (const int frame : wanted) {
        difference.missing += got.contains(frame) ? 0 : 1;
    }
    return difference;
}

} // namespace vandrel::bench
