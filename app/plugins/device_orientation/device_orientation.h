/*
 * The display orientations the recorder tells apart, with unknown for an event that cannot be
 * read.
 */
#pragma once

namespace vandrel::app_plugins {

enum class DeviceOrientation { portraitUp, landscapeLeft, portraitDown, landscapeRight, unknown };

} // namespace vandrel::app_plugins
