#pragma once

#include "ScriptSettings.h"
#include "WorldRecord.h"

#include <cstddef>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wevel {

// --- Text operations the reader is built on; all work on bytes. ---

// Bounds of one line: where it starts, where its content ends (its
// terminator begins) and where the next line begins. LF, CR and CR LF each
// end a line; the last line may end at the end of the text.
struct LineBounds {
    std::size_t start;
    std::size_t contentEnd;
    std::size_t end;
};

// Walks the lines of a text in order. It remembers the next LF and the next
// CR it found, so every byte is scanned once even when a script mixes
// terminators or uses CR alone.
class LineScanner {
public:
    explicit LineScanner(std::string_view text) : text_(text) {}
    bool atEnd() const { return pos_ >= text_.size(); }

    // Inline: it runs once a line, and a script may have millions.
    LineBounds next()
    {
        const std::size_t start = pos_;
        const std::size_t lf = find('\n', nextLf_);
        const std::size_t cr = find('\r', nextCr_);
        const std::size_t n = text_.size();
        LineBounds b{start, n, n};
        if (cr < lf) {
            b = {start, cr, (cr + 1 == lf) ? lf + 1 : cr + 1};
        } else if (lf < n) {
            b = {start, lf, lf + 1};
        }
        pos_ = b.end;
        return b;
    }

private:
    std::size_t find(char c, std::size_t& cache)
    {
        bool& known = (c == '\n') ? lfKnown_ : crKnown_;
        if (!known || cache < pos_) {
            const void* hit = std::memchr(text_.data() + pos_, c, text_.size() - pos_);
            cache = hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - text_.data()) : text_.size();
            known = true;
        }
        return cache;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    std::size_t nextLf_ = 0; // valid while >= pos_
    std::size_t nextCr_ = 0;
    bool lfKnown_ = false;
    bool crKnown_ = false;
};

// The number of LF bytes in `text`.
std::size_t countLineFeeds(std::string_view text);

// The bounds of the line that starts at `start`.
LineBounds lineBoundsAt(std::string_view text, std::size_t start);

// A blank, as the client cuts words: a space or a tab.
inline bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// `text` without its leading blanks.
std::string_view skipBlanks(std::string_view text);

// The client joins a line that ends in "\" to the next one; "%\" at the end
// keeps the backslash and ends the line there.
bool continuesOnNextLine(std::string_view content);

// One command as the client reads it: physical lines joined where they end
// in "\". `text` is what the client reads (each following line's leading
// blanks stripped, the backslashes taken out). `raw` is the command's bytes
// as they stand in the file, line ends included, so that a line the tool
// does not manage is written back exactly. `open` says the last line still
// asks to be joined when the file ends: the client is left waiting for the
// rest of the command, so the tool neither reads it as a setting or a world
// nor writes anything of its own after it.
struct ScriptLine {
    std::string_view text;
    std::string_view raw;
    bool open = false;
};

// Calls f(ScriptLine) for every command of `text`, in file order.
template <class F>
void forEachScriptLine(std::string_view text, F&& f)
{
    LineScanner lines(text);
    std::string joined;
    while (!lines.atEnd()) {
        const LineBounds b = lines.next();
        const std::string_view content = text.substr(b.start, b.contentEnd - b.start);
        if (!continuesOnNextLine(content)) {
            f(ScriptLine{content, text.substr(b.start, b.end - b.start)});
            continue;
        }
        if (lines.atEnd()) {
            f(ScriptLine{content, text.substr(b.start, b.end - b.start), true});
            continue;
        }
        // Rare: build the joined command aside.
        joined.assign(content.substr(0, content.size() - 1));
        for (;;) {
            const LineBounds n = lines.next();
            const std::string_view stripped = skipBlanks(text.substr(n.start, n.contentEnd - n.start));
            const bool more = continuesOnNextLine(stripped);
            if (more && !lines.atEnd()) {
                joined.append(stripped.substr(0, stripped.size() - 1));
                continue;
            }
            joined.append(stripped);
            f(ScriptLine{joined, text.substr(b.start, n.end - b.start), more});
            break;
        }
    }
}

// Equal apart from the case of ASCII letters; other bytes compare exactly.
bool equalsIgnoreCase(std::string_view a, std::string_view b);

// --- Commands ---

// Receives what the reader finds in the script, one call per line.
class ScriptSink {
public:
    virtual ~ScriptSink() = default;
    // `strType` is absent when the line has no type flag; `strProxy` holds
    // the line's other flag words as written, joined by single blanks.
    virtual void addWorldRecord(std::string_view strWorld, std::optional<std::string_view> strType,
                                std::string_view strChar, std::string_view strPass,
                                std::string_view strHost, std::string_view strPort,
                                std::string_view strProxy, std::string_view strFile) = 0;
    virtual void setScriptFolder(std::string_view folder) = 0;
    virtual void setSwitch(Switch which, bool on) = 0;
    // `title` is a value the client accepts, in the form Save writes it; it
    // may be one the pop-up does not list.
    virtual void selectChoice(Choice which, std::string_view title) = 0;
    // A line the tool does not manage, as it stands in the file: a joined
    // command whole, with the line end of each of its lines.
    virtual void keepLine(std::string_view raw) = 0;
};

// Interprets one command (leading blanks allowed). True when it is a line
// the tool manages (a setting or a world line the client accepts), which
// has then been handed to `sink`; false for every other line.
bool parseCommand(std::string_view strCmd, ScriptSink& sink);

// One command of a script: handed to `sink` as a setting or a world, or
// kept as it stands.
void readScriptLine(const ScriptLine& line, ScriptSink& sink);

// Appends a kept line to `keptLines`, ended by a line feed when the file
// gave it no line end (the last line of a file).
void appendKeptLine(std::string& keptLines, std::string_view raw);

// Reads a whole script: every line in file order, managed or kept.
void readScript(std::string_view text, ScriptSink& sink);

// Reads a whole script like readScript, but gathers the lines the tool does
// not manage in `text` itself instead of handing them to the sink: when it
// returns, `text` holds exactly what keepLine would have been given, each
// with its line end. They are a part of the text in the same order, so they
// are moved down over the lines read before them; a script of tens of
// megabytes of macros is then not copied into fresh memory a second time.
void readScriptKeepingInPlace(std::string& text, ScriptSink& sink);

// The reading of a value the client accepts for a setting, or nothing when
// the client refuses it: "on"/"off"/"1"/"0" for a switch, a whole number
// from 1 for isize, a matching style or its number.
std::optional<bool> switchValue(std::string_view value);
std::optional<std::string> isizeValue(std::string_view value);
std::optional<std::string> matchingValue(std::string_view value);

// A sink that keeps everything: the settings, the world list and the lines
// the tool does not manage, each with its line end.
class ScriptContents : public ScriptSink {
public:
    ScriptSettings settings;
    std::vector<WorldRecord> worlds;
    std::string keptLines;

    void addWorldRecord(std::string_view strWorld, std::optional<std::string_view> strType,
                        std::string_view strChar, std::string_view strPass,
                        std::string_view strHost, std::string_view strPort,
                        std::string_view strProxy, std::string_view strFile) override;
    void setScriptFolder(std::string_view folder) override;
    void setSwitch(Switch which, bool on) override;
    void selectChoice(Choice which, std::string_view title) override;
    void keepLine(std::string_view raw) override;
};

// Appends to `worlds`, built in place, the world record of the values a
// world line gives, the type absent when the line has none.
void addReadWorld(std::vector<WorldRecord>& worlds, std::string_view strWorld,
                  std::optional<std::string_view> strType, std::string_view strChar, std::string_view strPass,
                  std::string_view strHost, std::string_view strPort, std::string_view strProxy,
                  std::string_view strFile);

// Reserves room, once, for as many worlds as `text` has line feeds (and at
// most one per ten bytes): regrowing the list while reading would copy it
// while the script is still held. A script whose lines end in CR alone gets
// no room and the list grows as it is read. Room never used is never
// touched, so it takes no memory.
void reserveWorlds(std::vector<WorldRecord>& worlds, std::string_view text);

// Reads `text` into a ScriptContents starting from the default settings.
// When `templateText` is given, the lines a Save from that template wrote
// of its own (its comments) are not taken for the user's.
ScriptContents loadScript(std::string_view text, std::string_view templateText = {});

// The same for a text the caller hands over; its room becomes the kept lines.
ScriptContents loadScriptText(std::string text, std::string_view templateText = {});

} // namespace wevel
