#pragma once

#include "app/services/api/activity_api.h"
#include "app/services/api/sign_api.h"
#include "app/services/guard/auto_logout.h"
#include "app/services/guard/ip_restriction.h"
#include "app/services/picker/video_picker.h"
#include "app/services/repository/profile_repository.h"

#include <vector>

namespace vandrel::home_test {

// Services home reaches, scripted: each records what it was asked and answers at once.

class QuietSignApi : public services::SignApi {
public:
    // Every sign request gets no URL back, whatever arguments it carries.
    QCoro::Task<std::optional<QString>> getSignUrl(QString, QString) override { co_return std::nullopt; }
};

class QuietActivityApi : public services::ActivityApi {
public:
    // Login activity always reports success and is not counted.
    QCoro::Task<std::optional<bool>> loginActivity(QString, QString, QString, QString, QString) override
    {
        co_return true;
    }
    QCoro::Task<std::optional<bool>> lastInteraction(QString) override
    {
        // Counted so a test can check how many last-interaction calls were made, for example
        // exactly one after start.
        ++lastInteractions;
        co_return true;
    }
    int lastInteractions = 0;
};

class RecordingAutoLogout : public services::AutoLogout {
public:
    QCoro::Task<void> initialize(QPointer<QObject>, LogoutAction, QString, QString) override
    {
        ++initializeCount;
        co_return;
    }
    // Statuses are appended in call order, so a test can compare a whole sequence (excludePage
    // then idle for one high-load round) or look only at the last entry.
    void setStatus(services::AutoLogoutStatus status) override { statuses.push_back(status); }
    // Background and foreground only count their calls and change no other state of this fake.
    void enterBackground() override { ++backgroundCount; }
    QCoro::Task<void> enterForeground() override
    {
        ++foregroundCount;
        co_return;
    }
    // This guard never reports expiry, whatever status it was given.
    bool isExpired() const override { return false; }

    std::vector<services::AutoLogoutStatus> statuses;
    int initializeCount = 0;
    int backgroundCount = 0;
    int foregroundCount = 0;
};

class RecordingIpRestriction : public services::IpRestriction {
public:
    // Initialize and resume both land on detect and pause lands on suspend, so status() reflects
    // only the most recent of these calls.
    void initialize(QPointer<QObject>) override { m_status = services::IpRestrictionStatus::detect; }
    void pause() override { m_status = services::IpRestrictionStatus::suspend; }
    void resume() override { m_status = services::IpRestrictionStatus::detect; }
    services::IpRestrictionStatus status() const override { return m_status; }

private:
    // Starts suspended until initialize or resume is called.
    services::IpRestrictionStatus m_status = services::IpRestrictionStatus::suspend;
};

class SettableProfileRepository : public services::ProfileRepository {
public:
    QCoro::Task<bool> initialize() override { co_return true; }
    QCoro::Task<void> dispose() override
    {
        // Dropping the user makes isInitialized() false and user() empty afterwards, which is what
        // logout checks read.
        current.reset();
        co_return;
    }
    // Initialized means that a user is set, not that initialize() has run.
    bool isInitialized() const override { return current.has_value(); }
    std::optional<services::VandrelUser> user() const override { return current; }
    // Read by high-load mode to decide whether uploads keep running; setHighLoadUploadEnable
    // writes this same field.
    bool isHighLoadUploadEnable() const override { return highLoadUpload; }
    bool isSaveGalleryEnable() const override { return true; }
    bool isNewVideoEditorEnable() const override { return true; }
    QCoro::Task<bool> setHighLoadUploadEnable(bool enable) override
    {
        highLoadUpload = enable;
        co_return true;
    }
    QCoro::Task<bool> setNewVideoEditorEnable(bool) override { co_return true; }

    std::optional<services::VandrelUser> current;
    bool highLoadUpload = false;
};

// Answers with the files it was given (none: the dialog was cancelled).
class ScriptedVideoPicker : public services::VideoPicker {
public:
    QCoro::Task<std::optional<QList<std::shared_ptr<services::VideoEntity>>>> pickVideos(int) override
    {
        // An unset list plays the cancelled dialog; an empty list that was set yields an empty
        // result instead of nullopt.
        if (!files) {
            co_return std::nullopt;
        }
        QList<std::shared_ptr<services::VideoEntity>> videos;
        for (const auto& file : *files) {
            // One entity per path, in list order; the count argument of pickVideos is ignored.
            videos.append(std::make_shared<services::VideoEntity>(false, file, services::VideoEntity::Services {}));
        }
        co_return videos;
    }
    std::optional<QStringList> files;
};

} // namespace vandrel::home_test
