/*
 * Builds the identity providers' sign-in page as one HTML string. loginFormPage writes a fixed
 * document with an optional error paragraph, the hidden fields and the e-mail and password inputs,
 * and passes every caller-supplied text through htmlEscape first.
 */
#include "login_form.h"

namespace localcloud {

// Replaces the five characters that can end a text node or a quoted attribute with entities, so
// a"<b becomes a&quot;&lt;b. Every other byte, UTF-8 included, is copied unchanged.
std::string htmlEscape(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out.push_back(c);
        }
    }
    return out;
}

std::string loginFormPage(const std::string& title, const std::string& action,
    const std::vector<std::pair<std::string, std::string>>& hiddenFields, const std::string& error)
{
    std::string html = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + htmlEscape(title)
        + "</title></head><body>\n<h1>" + htmlEscape(title) + "</h1>\n";
    if (!error.empty()) {
        html += "<p id=\"error\" style=\"color:#b00\">" + htmlEscape(error) + "</p>\n";
    }
    // The action is escaped as well, because it sits inside a double-quoted attribute.
    html += "<form id=\"login\" method=\"post\" action=\"" + htmlEscape(action) + "\">\n";
    for (const auto& [name, value] : hiddenFields) {
        html += "<input type=\"hidden\" name=\"" + htmlEscape(name) + "\" value=\"" + htmlEscape(value) + "\">\n";
    }
    html += "<label>E-mail <input id=\"email\" type=\"email\" name=\"email\" autofocus></label><br>\n"
            "<label>Password <input id=\"password\" type=\"password\" name=\"password\"></label><br>\n"
            "<button id=\"submit\" type=\"submit\">Sign in</button>\n</form>\n</body></html>\n";
    return html;
}

} // namespace localcloud
