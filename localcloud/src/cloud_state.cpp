/*
 * Holds the emulated cloud's data and persists what clients create. The seed as loaded is kept
 * apart from the live seed, so patchSeed changes only the live copy and reset can return to the
 * loaded one. Records, object metadata and STS credentials live in memory. Every change to records
 * or objects is followed by save, which rewrites state.json through a temporary file, while object
 * bytes go to their own files under objects. load runs once from the constructor, and STS
 * credentials are never written, so they do not survive a restart.
 */
#include "cloud_state.h"

#include "crypto.h"

#include <chrono>
#include <ctime>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace localcloud {

namespace fs = std::filesystem;

namespace {

// The record lists that every state starts with, each as an empty array; load reads back only
// these names.
const char* const kRecordLists[] = { "workflows", "logs", "loginActivities", "passwordResets", "lastInteractions" };

Json emptyRecords()
{
    Json records = Json::object();
    for (const char* list : kRecordLists) {
        records[list] = Json::array();
    }
    return records;
}

void writeAtomically(const fs::path& path, const std::string& bytes)
{
    // Writes a sibling .tmp file and renames it over the target, so a reader sees either the old
    // file or the complete new one; the inner scope closes the stream before the rename.
    const fs::path temp = path.string() + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            throw std::runtime_error("cannot write " + temp.string());
        }
    }
    fs::rename(temp, path);
}

} // namespace

std::string nowRfc3339()
{
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    // Only the millisecond remainder: e.g. a millisecond count ending in 1234 gives 234, printed
    // as .234 after the seconds.
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm tm {};
    // Broken down in UTC, so the text always ends in Z with no offset.
    gmtime_r(&seconds, &tm);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1,
        tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(millis));
    return buffer;
}

std::int64_t epochSeconds()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Whole seconds in UTC with no fraction, unlike nowRfc3339.
std::string rfc3339(std::int64_t epoch)
{
    const std::time_t seconds = static_cast<std::time_t>(epoch);
    std::tm tm {};
    gmtime_r(&seconds, &tm);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buffer;
}

// Lowers ASCII letters only; every other byte, including the bytes of multibyte UTF-8 characters,
// stays as it is.
std::string toLower(std::string text)
{
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

CloudState::CloudState(fs::path dataDir, Json seed)
    : m_dataDir(std::move(dataDir))
    , m_originalSeed(std::move(seed))
    , m_seed(m_originalSeed)
    , m_records(emptyRecords())
{
    // The objects folder must exist before load checks the object files in it and before putObject
    // writes there.
    fs::create_directories(m_dataDir / "objects");
    load();
}

void CloudState::setBaseUrl(const std::string& baseUrl)
{
    m_baseUrl = baseUrl;
    // The placeholders are replaced in the kept seed itself, and the live seed is reset to that
    // seed, so any earlier patchSeed changes are dropped.
    substituteBase(m_originalSeed);
    m_seed = m_originalSeed;
}

void CloudState::substituteBase(Json& value) const
{
    if (value.is_string()) {
        std::string text = value.get<std::string>();
        for (std::size_t at = text.find("{base}"); at != std::string::npos; at = text.find("{base}", at)) {
            text.replace(at, 6, m_baseUrl);
            at += m_baseUrl.size();
        }
        value = text;
    } else if (value.is_structured()) {
        // Recurses into object members and array elements; numbers, booleans and null are left
        // alone.
        for (auto& child : value) {
            substituteBase(child);
        }
    }
}

void CloudState::patchSeed(const Json& patch)
{
    // The patch is applied to a copy, which replaces the live seed only after merge_patch returns.
    // Under JSON merge patch a null member deletes that member and an array replaces the old one
    // whole, so a patch with users swaps the entire users list.
    Json patched = m_seed;
    Json substituted = patch;
    // {base} in the patch's texts is expanded with the current base address, as in the seed.
    substituteBase(substituted);
    patched.merge_patch(substituted);
    m_seed = std::move(patched);
}

void CloudState::reset()
{
    m_seed = m_originalSeed;
    m_records = emptyRecords();
    // Object files are deleted with errors ignored, so a file that is already gone does not stop
    // the reset; save then writes the empty state.
    for (const auto& [key, object] : m_objects) {
        std::error_code ignored;
        fs::remove(m_dataDir / "objects" / object.file, ignored);
    }
    m_objects.clear();
    m_sts.clear();
    save();
}

const Json* CloudState::userByEmail(const std::string& email) const
{
    // Matching ignores ASCII case, so a query in upper case finds a user stored in lower case; the
    // first user in seed order wins.
    const std::string wanted = toLower(email);
    for (const auto& user : m_seed["users"]) {
        if (toLower(user.value("email", std::string())) == wanted) {
            return &user;
        }
    }
    return nullptr;
}

const Json* CloudState::userById(const std::string& id) const
{
    // Exact, case-sensitive comparison; a user without an id compares as the empty text.
    for (const auto& user : m_seed["users"]) {
        if (user.value("id", std::string()) == id) {
            return &user;
        }
    }
    return nullptr;
}

const Json* CloudState::organization(const std::string& id) const
{
    for (const auto& organization : m_seed["organizations"]) {
        if (organization.value("id", std::string()) == id) {
            return &organization;
        }
    }
    return nullptr;
}

Json CloudState::profileOf(const Json& user) const
{
    // The organization is looked up by the user's organization id; when the seed has no such
    // organization, organizationInfo falls back to that id, generation "1" and an empty name.
    const Json* org = organization(user["organization"].get<std::string>());
    Json profile;
    profile["id"] = user["id"];
    profile["displayName"] = user["displayName"];
    profile["email"] = user["email"];
    profile["organization"] = user["organization"];
    profile["organizationInfo"] = Json { { "id", org ? (*org)["id"] : user["organization"] },
        { "generation", org ? (*org)["generation"] : Json("1") }, { "name", org ? (*org)["name"] : Json("") } };
    // avatar is always present in the profile, and null when the user has none.
    profile["avatar"] = user.contains("avatar") ? user["avatar"] : Json(nullptr);
    profile["role"] = user["role"];
    return profile;
}

const StoredObject* CloudState::object(const std::string& bucket, const std::string& name) const
{
    const auto it = m_objects.find({ bucket, name });
    return it == m_objects.end() ? nullptr : &it->second;
}

const StoredObject& CloudState::putObject(
    const std::string& bucket, const std::string& name, const std::string& contentType, const std::string& bytes)
{
    // The object's name never becomes a path: files are named by a digest of bucket and name.
    StoredObject object;
    object.bucket = bucket;
    object.name = name;
    // An empty content type is stored as application/octet-stream.
    object.contentType = contentType.empty() ? "application/octet-stream" : contentType;
    object.size = bytes.size();
    object.md5Base64 = crypto::base64Encode(crypto::md5(bytes));
    // A fresh downloadToken is drawn on every put, replacing the previous one.
    object.downloadToken = crypto::uuid4();
    // The write time in microseconds since the epoch.
    object.generation
        = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
              .count();
    object.created = nowRfc3339();
    // 64 lowercase hex digits plus .bin. The same bucket and name always map to the same file, so
    // a new put overwrites the old bytes.
    object.file = crypto::toHex(crypto::sha256(bucket + '\n' + name)) + ".bin";
    // The bytes are written before the map changes, so a failed write throws with the old metadata
    // still in place.
    writeAtomically(m_dataDir / "objects" / object.file, bytes);
    m_objects[{ bucket, name }] = object;
    save();
    // The reference points into the map: a later put of the same name overwrites what it refers
    // to, and reset clears it.
    return m_objects[{ bucket, name }];
}

std::string CloudState::readObject(const StoredObject& object) const
{
    // A missing or unreadable file yields an empty text rather than an error.
    std::ifstream in(m_dataDir / "objects" / object.file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

const StsCredential& CloudState::issueSts(
    const std::string& organization, const std::string& userId, long lifetimeSeconds)
{
    StsCredential credential;
    // After the STS. prefix, 18 random bytes give a 24-character URL-safe key id. 30 bytes give a
    // 40-character secret, and 96 bytes give a 128-character standard-base64 token.
    credential.accessKeyId = "STS." + crypto::base64UrlEncode(crypto::randomBytes(18));
    credential.accessKeySecret = crypto::base64UrlEncode(crypto::randomBytes(30));
    credential.securityToken = crypto::base64Encode(crypto::randomBytes(96));
    // expiresAt is absolute: e.g. issued at second 1000 with a lifetime of 3600, it is 4600.
    credential.expiresAt = epochSeconds() + lifetimeSeconds;
    credential.organization = organization;
    credential.userId = userId;
    // Kept in memory only: no save follows, and reset clears them.
    return m_sts[credential.accessKeyId] = credential;
}

const StsCredential* CloudState::sts(const std::string& accessKeyId) const
{
    const auto it = m_sts.find(accessKeyId);
    return it == m_sts.end() ? nullptr : &it->second;
}

void CloudState::addWorkflow(Json workflow)
{
    addRecord("workflows", std::move(workflow));
}

void CloudState::addRecord(const std::string& list, Json record)
{
    // operator[] creates a list that is not one of the five, so any list name is stored and saved,
    // though load reads back only the five.
    m_records[list].push_back(std::move(record));
    save();
}

Json CloudState::snapshot() const
{
    // Unlike save, the listing gives each object's full file path and leaves out downloadToken and
    // generation.
    Json state = m_records;
    Json objects = Json::array();
    for (const auto& [key, object] : m_objects) {
        objects.push_back(Json { { "bucket", object.bucket }, { "name", object.name },
            { "contentType", object.contentType }, { "size", object.size }, { "md5Hash", object.md5Base64 },
            { "file", (m_dataDir / "objects" / object.file).string() }, { "created", object.created } });
    }
    state["objects"] = std::move(objects);
    return state;
}

void CloudState::save() const
{
    Json state = m_records;
    Json objects = Json::array();
    for (const auto& [key, object] : m_objects) {
        objects.push_back(
            Json { { "bucket", object.bucket }, { "name", object.name }, { "contentType", object.contentType },
                { "size", object.size }, { "md5Hash", object.md5Base64 }, { "downloadToken", object.downloadToken },
                { "generation", object.generation }, { "created", object.created }, { "file", object.file } });
    }
    state["objects"] = std::move(objects);
    // Stores the bare file names together with the tokens and generations, which load reads back;
    // the JSON is written with two-space indents.
    writeAtomically(m_dataDir / "state.json", state.dump(2));
}

void CloudState::load()
{
    std::ifstream in(m_dataDir / "state.json");
    // With no state file yet, the empty records set up by the constructor stay as they are.
    if (!in) {
        return;
    }
    // Parsed without exceptions. A damaged file stops construction rather than being replaced, so
    // an empty state is not saved over it.
    const Json state = Json::parse(in, nullptr, false);
    if (state.is_discarded() || !state.is_object()) {
        throw std::runtime_error("the data folder's state.json is damaged");
    }
    for (const char* list : kRecordLists) {
        // A list that is missing or not an array keeps its empty default.
        if (state.contains(list) && state[list].is_array()) {
            m_records[list] = state[list];
        }
    }
    // Missing fields fall back to empty text or zero.
    for (const auto& entry : state.value("objects", Json::array())) {
        StoredObject object;
        object.bucket = entry.value("bucket", std::string());
        object.name = entry.value("name", std::string());
        object.contentType = entry.value("contentType", std::string());
        object.size = entry.value("size", std::uint64_t { 0 });
        object.md5Base64 = entry.value("md5Hash", std::string());
        object.downloadToken = entry.value("downloadToken", std::string());
        object.generation = entry.value("generation", std::int64_t { 0 });
        object.created = entry.value("created", std::string());
        object.file = entry.value("file", std::string());
        // An entry whose file name holds a slash, or whose file does not exist in the objects
        // folder, is skipped, and it disappears from state.json at the next save.
        if (object.file.find('/') != std::string::npos || !fs::exists(m_dataDir / "objects" / object.file)) {
            continue;
        }
        m_objects[{ object.bucket, object.name }] = object;
    }
}

} // namespace localcloud
