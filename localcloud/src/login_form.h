#pragma once

#include <string>
#include <utility>
#include <vector>

namespace localcloud {

// The identity providers' sign-in page: e-mail and password, with the request's own parameters
// carried along as hidden fields. Every text is HTML-escaped.
std::string loginFormPage(const std::string& title, const std::string& action,
    const std::vector<std::pair<std::string, std::string>>& hiddenFields, const std::string& error);

std::string htmlEscape(const std::string& text);

} // namespace localcloud
