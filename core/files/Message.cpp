/*
 * Builds user messages. The marked English text goes through the translator set with
 * setMessageTranslator, which is held in an atomic so that setting and reading it from different
 * threads do not race. The pattern's %1 to %9 then take args.
 */
#include "Message.h"

#include <atomic>

namespace wevel {

namespace {
std::atomic<MessageTranslator> g_translator{nullptr};
} // namespace

void setMessageTranslator(MessageTranslator translator)
{
    g_translator.store(translator);
}

std::string message(const char* text, std::initializer_list<std::string_view> args)
{
    const MessageTranslator translator = g_translator.load();
    const std::string pattern = translator ? translator(text) : std::string(text);
    // %1 to %9, each replaced once where it stands; a value that holds "%2"
    // is not read again.
    std::string out;
    out.reserve(pattern.size());
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == '%' && i + 1 < pattern.size() && pattern[i + 1] >= '1' && pattern[i + 1] <= '9') {
            const auto n = static_cast<std::size_t>(pattern[i + 1] - '1');
            // A marker past the args given, such as %3 with two args, is copied as it stands.
            if (n < args.size()) {
                out.append(*(args.begin() + n));
                ++i;
                continue;
            }
        }
        out.push_back(c);
    }
    return out;
}

} // namespace wevel
