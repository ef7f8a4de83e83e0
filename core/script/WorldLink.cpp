#include "WorldLink.h"

#include "WorldOptions.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace wevel {

namespace {

bool startsWithIgnoringCase(std::string_view text, std::string_view start)
{
    // The size test comes first, so std::equal never reads past the end of `text`; letters are
    // compared after tolower.
    return text.size() >= start.size()
           && std::equal(start.begin(), start.end(), text.begin(), [](char a, char b) {
                  return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
              });
}

} // namespace

std::optional<WorldLink> readWorldLink(std::string_view text)
{
    WorldLink link;
    std::string_view rest;
    if (startsWithIgnoringCase(text, "telnets://")) {
        link.secure = true;
        rest = text.substr(10);
    } else if (startsWithIgnoringCase(text, "telnet://")) {
        rest = text.substr(9);
    } else {
        return std::nullopt;
    }
    if (const std::size_t slash = rest.find('/'); slash != std::string_view::npos)
        rest = rest.substr(0, slash);
    if (const std::size_t at = rest.rfind('@'); at != std::string_view::npos)
        rest = rest.substr(at + 1);
    if (!rest.empty() && rest.front() == '[') {
        // An IPv6 address in brackets, its colons its own.
        const std::size_t close = rest.find(']');
        if (close == std::string_view::npos)
            return std::nullopt;
        link.host = rest.substr(1, close - 1);
        rest = rest.substr(close + 1);
        if (!rest.empty() && rest.front() == ':')
            link.port = rest.substr(1);
        else if (!rest.empty())
            return std::nullopt;
    } else if (const std::size_t colon = rest.rfind(':'); colon != std::string_view::npos) {
        // The last colon splits, so "example.org:4000" gives port "4000"; an empty port, as in
        // "host:", becomes 23 below.
        link.host = rest.substr(0, colon);
        link.port = rest.substr(colon + 1);
    } else {
        link.host = rest;
    }
    if (link.port.empty())
        link.port = "23";
    if (link.host.empty())
        return std::nullopt;
    return link;
}

std::string worldNameFromHost(std::string_view host)
{
    std::vector<std::string_view> parts;
    // The loop runs once more after the last dot, so "a." gives "a" and "", and "" gives one empty
    // part: `parts` is never empty when front() is taken.
    for (std::size_t at = 0; at <= host.size();) {
        const std::size_t dot = std::min(host.find('.', at), host.size());
        parts.push_back(host.substr(at, dot - at));
        at = dot + 1;
    }
    std::string_view chosen = parts.front();
    for (std::string_view p : parts)
        if (!p.empty() && p != "www" && p != "mud" && p != "play") {
            chosen = p;
            break;
        }
    std::string name;
    for (char c : chosen)
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_')
            name.push_back(c);
    // A name beginning with "-" would be read as an option.
    name.erase(0, name.find_first_not_of('-'));
    return name.empty() ? std::string("world") : name;
}

WorldRecord worldFromLink(const WorldLink& link, std::string_view name)
{
    WorldOptions options;
    options.secure = link.secure;
    return editedWorld(std::nullopt, {}, makeEditorWorld({}, name, {}, {}, link.host, link.port), options, {});
}

} // namespace wevel
