/*
 * Decodes and encodes the organisation's feature switches through one table that pairs each key
 * with its member pointer, so fromJson and toJson visit the same keys in the same order. Adding a
 * switch needs both a struct field and a row in kFields.
 */
#include "app/services/model/vandrel_organization_customized_features.h"

#include <utility>

namespace vandrel::services {

using namespace json_fields;

namespace {

using Features = VandrelOrganizationCustomizedFeatures;

// Keys in declaration order; each names the member of the same name.
const std::pair<const char*, std::optional<bool> Features::*> kFields[] = {
    { "enableSCORM", &Features::enableSCORM },
    { "maven", &Features::maven },
    { "publicSharing", &Features::publicSharing },
    { "enableText2Speech", &Features::enableText2Speech },
    { "enableRestrictedIP", &Features::enableRestrictedIP },
    { "enableQuiz", &Features::enableQuiz },
    { "enableAIQA", &Features::enableAIQA },
    { "enableMultiModalSOP", &Features::enableMultiModalSOP },
    { "enableAISummary", &Features::enableAISummary },
};

} // namespace

Features Features::fromJson(const Json& json)
{
    // The label is the key this object sits under in the organisation settings.
    expectObject(json, "customFeatures");
    Features features;
    for (const auto& [key, member] : kFields) {
        // Each row assigns through its member pointer, so a field with no row in kFields is never
        // read.
        features.*member = optionalBool(json, key);
    }
    return features;
}

Json Features::toJson(bool removeNull) const
{
    Json json = Json::object();
    for (const auto& [key, member] : kFields) {
        // removeNull is passed to every switch, and putOptionalBool decides how an empty one is
        // written.
        putOptionalBool(json, key, this->*member, removeNull);
    }
    return json;
}

} // namespace vandrel::services
