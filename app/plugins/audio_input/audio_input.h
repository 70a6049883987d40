/*
 * Describes one audio input of the recorder by name and type, and joins both into one text.
 */
#pragma once

#include <QString>

namespace vandrel::app_plugins {

struct AudioInput {
    QString name;
    QString type;

    QString toString() const { return QStringLiteral("name:") + name + QStringLiteral(",_type:") + type; }
};

} // namespace vandrel::app_plugins
