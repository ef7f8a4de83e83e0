#pragma once

#include "LineDiff.h"
#include "ScriptDocument.h"
#include "ScriptSettings.h"
#include "WorldRecord.h"

#include <optional>
#include <string>
#include <vector>

namespace wevel {

// What a Save would change in one file, line by line.
struct FileReview {
    std::string file;     // as the user knows it: "~/.wevelrc", "~/worlds.wvl"
    bool created = false; // there is no such file yet: every line is new
    std::vector<DiffHunk> hunks;
    std::size_t removed = 0;
    std::size_t added = 0;
};

// The files a Save of the window's changes writes, each compared with what
// it holds now: the script (first) and each loaded file whose bytes change,
// exactly the bytes the Save would write. With `templateText` (there is no
// script yet), the script made from that template, every line of it added.
// Nothing when the Save would change no file.
std::vector<FileReview> reviewSave(const ScriptDocument& doc, const ScriptSettings& now,
                                   const std::vector<WorldRecord>& worlds,
                                   const std::optional<std::string>& templateText = std::nullopt);

} // namespace wevel
