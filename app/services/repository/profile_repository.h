#pragma once

#include "app/services/model/vandrel_user.h"

#include <QCoroTask>

#include <optional>

namespace vandrel::services {

// The signed-in user's profile and three switches, for one sign-in.
class ProfileRepository {
public:
    virtual ~ProfileRepository() = default;

    virtual QCoro::Task<bool> initialize() = 0;
    virtual QCoro::Task<void> dispose() = 0;
    virtual bool isInitialized() const = 0;

    virtual std::optional<VandrelUser> user() const = 0;
    // Keep uploading while a high-load screen is open.
    virtual bool isHighLoadUploadEnable() const = 0;
    // Copy recordings into the gallery folder.
    virtual bool isSaveGalleryEnable() const = 0;
    // Use the timeline editor instead of the trim editor.
    virtual bool isNewVideoEditorEnable() const = 0;
    // Sets the switch and stores it; the answer is the store's.
    virtual QCoro::Task<bool> setHighLoadUploadEnable(bool enable) = 0;
    virtual QCoro::Task<bool> setNewVideoEditorEnable(bool enable) = 0;
};

} // namespace vandrel::services
