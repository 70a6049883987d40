#pragma once

#include "app/services/api/restful_log_api.h"
#include "app/services/api/restful_profile_api.h"
#include "app/services/api/restful_workflow_api.h"
#include "app/services/auth/authing_authhandler.h"
#include "app/services/auth/firebase_authhandler.h"
#include "app/services/config/app_config.h"
#include "app/services/config/flavor_configuration.h"
#include "app/services/logger/elastic_cloud_logger.h"
#include "app/services/media/ffmpeg_media_processor_windows.h"
#include "app/services/repository/temporary_profile_repository.h"
#include "app/services/storage/secure_local_storage.h"
#include "app/services/upload/ali_cloud_filestore.h"
#include "app/services/upload/cloud_filestore.h"
#include "app/services/upload/firebase_cloud_filestore.h"
#include "app/services/upload/manual_task_executor.h"
#include "app/services/upload/permanent_task_repository.h"
#include "platform/cloud/firebase_app.h"
#include "tests/support/await_task.h"

#include <QCoroTask>

#include <memory>
#include <stdexcept>

namespace vandrel::test_support {

// The real error logger, counting the reports asked for and those whose send has ended, so that a
// test knows when every report is out without waiting on the clock.
class CountingCloudLogger : public services::CloudLogger {
public:
    explicit CountingCloudLogger(std::shared_ptr<services::CloudLogger> logger)
        : m_logger(std::move(logger))
    {
    }

    QCoro::Task<std::optional<bool>> addErrorLog(
        std::optional<QString> message, services::CloudLoggerErrorType type) override
    {
        ++m_asked;
        const auto logger = m_logger;
        const auto answered = m_answered;
        const auto answer = co_await logger->addErrorLog(std::move(message), type);
        ++*answered;
        co_return answer;
    }

    int asked() const { return m_asked; }
    int answered() const { return *m_answered; }

private:
    std::shared_ptr<services::CloudLogger> m_logger;
    int m_asked = 0;
    // Shared with the sends under way, which may outlive the logger.
    std::shared_ptr<int> m_answered = std::make_shared<int>(0);
};

// The upload road wired as the application wires it, from real parts, for one region. Built the
// same way by the test and by the helper process that stands for a restarted program.
struct UploadRoadStack {
    std::shared_ptr<services::AppConfig> config;
    std::shared_ptr<platform::cloud::FirebaseApp> app;
    std::shared_ptr<services::LocalStorage> storage;
    std::shared_ptr<services::AuthHandler> auth;
    std::shared_ptr<services::TemporaryProfileRepository> profile;
    std::shared_ptr<services::MediaProcessor> media;
    std::shared_ptr<services::CloudFilestore> files;
    std::shared_ptr<CountingCloudLogger> logger;
    std::shared_ptr<services::WorkflowApi> workflows;
    std::shared_ptr<services::PermanentTaskRepository> queue;
    std::shared_ptr<services::ManualTaskExecutor> executor;

    // The flavour's configuration from configPath (hosts pointed at a localcloud); the local store,
    // session, profile and queue initialised (a stored session is restored).
    static std::unique_ptr<UploadRoadStack> build(const QString& flavor, const QString& configPath)
    {
        using namespace services;
        auto stack = std::make_unique<UploadRoadStack>();
        stack->config = std::make_shared<AppConfig>(flavor);
        stack->config->setConfiguration(FlavorConfiguration::load(configPath));
        const auto& values = stack->config->configuration();
        stack->storage = SecureLocalStorage::create(*stack->config);
        if (stack->config->appCountry() == AppCountry::Global) {
            platform::cloud::FirebaseOptions options;
            options.apiKey = values.text("cloudPlatform.apiKey");
            options.appId = values.text("cloudPlatform.appId");
            options.messagingSenderId = values.text("cloudPlatform.messagingSenderId");
            options.projectId = values.text("cloudPlatform.projectId");
            options.databaseURL = values.text("cloudPlatform.databaseURL");
            options.storageBucket = values.text("cloudPlatform.storageBucket");
            options.emulatorHost = values.text("cloudPlatform.emulatorHost");
            stack->app = std::make_shared<platform::cloud::FirebaseApp>(options);
            stack->auth = std::make_shared<FirebaseAuthhandler>(stack->storage, stack->app);
        } else {
            stack->auth = std::make_shared<AuthingAuthhandler>(stack->config, stack->storage);
        }
        stack->profile = std::make_shared<TemporaryProfileRepository>(
            stack->storage, stack->auth, std::make_shared<RestfulProfileApi>(stack->config));
        stack->media = std::make_shared<FFmpegMediaProcessorWindows>();
        if (stack->app) {
            stack->files = std::make_shared<FirebaseCloudFilestore>(stack->app);
        } else {
            stack->files = std::make_shared<AliCloudFilestore>(stack->config, stack->auth, stack->profile);
        }
        stack->logger = std::make_shared<CountingCloudLogger>(std::make_shared<ElasticCloudLogger>(
            stack->auth, std::make_shared<RestfulLogApi>(stack->config), stack->config, 4000));
        stack->workflows = std::make_shared<RestfulWorkflowApi>(stack->config);
        stack->queue = std::make_shared<PermanentTaskRepository>(stack->storage);
        stack->executor = std::make_shared<ManualTaskExecutor>(
            stack->auth, stack->files, stack->logger, stack->media, stack->profile, stack->queue, stack->workflows);
        vandrel::test_support::awaitTask(stack->auth->initialize(), "initialize");
        return stack;
    }

    // Signs in (when not restored) and loads the profile and the queue, as home's start does.
    void signIn(const QString& email, const QString& password)
    {
        if (!auth->isSignedIn()) {
            const auto result = vandrel::test_support::awaitTask(
                auth->signInWithEmailAndPassword(email, password), "signInWithEmailAndPassword");
            if (result != services::AuthHandlerSignInResult::success) {
                throw std::runtime_error("sign-in failed");
            }
        }
        open();
    }
    void open()
    {
        if (!vandrel::test_support::awaitTask(profile->initialize(), "initialize")) {
            throw std::runtime_error("profile not loaded");
        }
        vandrel::test_support::awaitTask(queue->initialize(), "initialize");
    }
};

} // namespace vandrel::test_support
