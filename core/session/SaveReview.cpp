/*
 * Builds the line-by-line preview of a Save. With a template, the script made from it is compared
 * against an empty text and marked created; otherwise each file from changedFiles is compared as
 * it stands with its edited bytes, and `compared` totals the removed and added lines across the
 * hunks.
 */
#include "SaveReview.h"

#include "ScriptWriter.h"

namespace wevel {

namespace {

FileReview compared(std::string file, std::string_view before, std::string_view after, bool created)
{
    FileReview review;
    review.file = std::move(file);
    review.created = created;
    review.hunks = diffLines(before, after);
    for (const DiffHunk& hunk : review.hunks)
        for (const DiffLine& line : hunk.lines) {
            // Each bool adds 1 or 0, so a kept line counts toward neither total.
            review.removed += line.kind == DiffLine::Kind::Removed;
            review.added += line.kind == DiffLine::Kind::Added;
        }
    return review;
}

} // namespace

std::vector<FileReview> reviewSave(const ScriptDocument& doc, const ScriptSettings& now,
                                   const std::vector<WorldRecord>& worlds, const std::optional<std::string>& templateText)
{
    constexpr std::string_view kScript = "~/.wevelrc";
    std::vector<FileReview> reviews;
    if (templateText) {
        reviews.push_back(compared(std::string(kScript), {}, fillTemplate(*templateText, now, worlds), true));
        return reviews;
    }
    for (std::uint32_t f : changedFiles(doc, now, worlds)) {
        // File number 0 is the script; number n is doc.loaded[n - 1].
        const std::string name = f == 0 ? std::string(kScript) : doc.loaded[f - 1].shown;
        FileReview review = compared(name, fileText(doc, f), editedFile(doc, f, now, worlds), false);
        // A file whose edited text equals its current text yields no hunks and is left out.
        if (!review.hunks.empty())
            reviews.push_back(std::move(review));
    }
    return reviews;
}

} // namespace wevel
