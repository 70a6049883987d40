#pragma once

#include "app/services/model/app_error.h"

#include <QString>

#include <optional>

namespace vandrel::services {

enum class UpdateStatus { prepare, downloadFile, openFile, error };

// What the mandatory update publishes to its dialog while it runs.
struct UpdateProgress {
    UpdateStatus status = UpdateStatus::prepare;
    qint64 received = 0;
    qint64 total = 0;
    std::optional<AppError> error;
    // The archive's address for a manual download; set only with an error.
    std::optional<QString> url;

    static UpdateProgress prepare() { return {}; }
    static UpdateProgress downloadFile(qint64 received, qint64 total)
    {
        return { UpdateStatus::downloadFile, received, total, std::nullopt, std::nullopt };
    }
    static UpdateProgress openFile() { return { UpdateStatus::openFile, 0, 0, std::nullopt, std::nullopt }; }
    // The "error" factory; a C++ member cannot share the name of the field.
    static UpdateProgress errorOf(const QString& url, const AppError& error)
    {
        return { UpdateStatus::error, 0, 0, error, url };
    }
};

} // namespace vandrel::services
