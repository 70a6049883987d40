#pragma once

#include "request_input.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace localcloud {

// An object kept by either storage emulation; the bytes live in their own file in the data folder.
struct StoredObject {
    std::string bucket;
    std::string name;
    std::string contentType;
    std::uint64_t size = 0;
    std::string md5Base64;
    std::string downloadToken;
    std::int64_t generation = 0;
    std::string created; // RFC 3339
    std::string file; // file name inside the objects folder
};

// Temporary object-storage credentials handed out by the admin host.
struct StsCredential {
    std::string accessKeyId;
    std::string accessKeySecret;
    std::string securityToken;
    std::int64_t expiresAt = 0; // seconds since the epoch
    std::string organization;
    std::string userId;
};

// Everything the emulated cloud knows: the seed (organisation, users, workspaces, documents) and what
// clients created (objects, workflows, logs, activity reports). Not thread-safe: the router runs one
// handler at a time. Created records are written to the data folder after every change.
class CloudState {
public:
    CloudState(std::filesystem::path dataDir, Json seed);

    // The address clients reach us at; "{base}" in seed texts stands for it.
    void setBaseUrl(const std::string& baseUrl);
    const std::string& baseUrl() const { return m_baseUrl; }
    const std::filesystem::path& dataDir() const { return m_dataDir; }

    const Json& seed() const { return m_seed; }
    // Applies a JSON merge patch to the live seed (tests change settings or users this way).
    void patchSeed(const Json& patch);
    // Back to the seed as loaded, with every created record and object removed.
    void reset();

    const Json* userByEmail(const std::string& email) const;
    const Json* userById(const std::string& id) const;
    const Json* organization(const std::string& id) const;
    // The profile document of a user as the api host returns it.
    Json profileOf(const Json& user) const;

    const StoredObject* object(const std::string& bucket, const std::string& name) const;
    const StoredObject& putObject(
        const std::string& bucket, const std::string& name, const std::string& contentType, const std::string& bytes);
    std::string readObject(const StoredObject& object) const;

    const StsCredential& issueSts(const std::string& organization, const std::string& userId, long lifetimeSeconds);
    const StsCredential* sts(const std::string& accessKeyId) const;

    void addWorkflow(Json workflow);
    void addRecord(const std::string& list, Json record);
    const Json& records() const { return m_records; }
    Json snapshot() const;

private:
    void substituteBase(Json& value) const;
    void save() const;
    void load();

    std::filesystem::path m_dataDir;
    Json m_originalSeed;
    Json m_seed;
    std::string m_baseUrl;
    std::map<std::pair<std::string, std::string>, StoredObject> m_objects;
    std::map<std::string, StsCredential> m_sts;
    // "workflows", "logs", "loginActivities", "passwordResets", "lastInteractions"
    Json m_records;
};

std::string nowRfc3339();
std::string rfc3339(std::int64_t epochSeconds);
std::int64_t epochSeconds();
std::string toLower(std::string text);

} // namespace localcloud
