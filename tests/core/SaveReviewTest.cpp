// What Review before Save shows: the lines a Save removes and adds, file by
// file, compared from the very bytes the Save writes.

#include "LineDiff.h"
#include "SaveReview.h"
#include "ScriptDocument.h"
#include "ScriptReader.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace wevel;

namespace {

using Kind = DiffLine::Kind;

// A review as text: "file" headers, then "-N text" / "+N text" for changed
// lines and " N text" for kept ones (old number), hunks apart by "...".
std::string shown(const std::vector<FileReview>& reviews)
{
    // Each file gets one header line, then its hunks in order.
    std::string out;
    for (const FileReview& review : reviews) {
        out += "file " + review.file + (review.created ? " (new)" : "") + "\n";
        for (std::size_t h = 0; h < review.hunks.size(); ++h) {
            // "..." goes only between hunks, never before the first.
            if (h > 0)
                out += "...\n";
            for (const DiffLine& line : review.hunks[h].lines) {
                const char sign = line.kind == Kind::Removed ? '-' : line.kind == Kind::Added ? '+' : ' ';
                // An added line has no old number, so its new number is shown; removed and kept
                // lines show their old number.
                const std::size_t number = line.kind == Kind::Added ? line.newNumber : line.oldNumber;
                out += sign + std::to_string(number) + " " + line.text + "\n";
            }
        }
    }
    return out;
}

// Files in memory, the home folder /home/p.
FileAccess filesIn(const std::map<std::string, std::string>& files)
{
    // The read lambda captures files by reference, so the map must outlive the returned
    // FileAccess. It never fails, reports a missing path through *missing, and gives every file an
    // empty stamp. Every path counts as writable and is its own identity.
    FileAccess a;
    a.home = "/home/p";
    a.startFolder = "/home/p";
    a.read = [&files](const std::string& path, std::string& text, FileStamp& stamp, bool* missing) -> FileResult {
        const auto it = files.find(path);
        *missing = it == files.end();
        if (it != files.end())
            text = it->second;
        stamp = FileStamp{};
        return std::nullopt;
    };
    a.writable = [](const std::string&) { return true; };
    a.identity = [](const std::string& path) { return path; };
    a.scriptPath = "/home/p/.wevelrc";
    return a;
}

const std::string kScript = "; my worlds\n"
                            "/visual on\n"
                            "/addworld A ha.example.org 1000\n"
                            "/addworld B hb.example.org 2000\n"
                            "/addworld C hc.example.org 3000\n"
                            "/load ~/more.wvl\n"
                            "/def x = y\n";
const std::string kMore = "/addworld D hd.example.org 4000\n"
                          "/addworld E he.example.org 5000\n";

struct ReviewCase {
    const char* name;
    std::function<void(ScriptSettings&, std::vector<WorldRecord>&)> change;
    std::string expected;
};

TEST(SaveReviewTest, EachChangeShowsItsLinesInItsFile)
{
    // The keys are full paths under /home/p, which the headers show as ~/.
    const std::map<std::string, std::string> files{{"/home/p/.wevelrc", kScript}, {"/home/p/more.wvl", kMore}};
    // Finds a world by name. A missing one throws, which fails only the case being run.
    const auto named = [](std::vector<WorldRecord>& worlds, std::string_view name) -> WorldRecord& {
        for (WorldRecord& w : worlds)
            if (w.value(WorldKey::World) == name)
                return w;
        throw std::runtime_error("no such world");
    };
    const ReviewCase cases[] = {
        {"no change", [](ScriptSettings&, std::vector<WorldRecord>&) {}, ""},
        {"one world edited",
         [&](ScriptSettings&, std::vector<WorldRecord>& w) { named(w, "B").set(WorldKey::Port, "2001"); },
         "file ~/.wevelrc\n"
         " 2 /visual on\n"
         " 3 /addworld A ha.example.org 1000\n"
         "-4 /addworld B hb.example.org 2000\n"
         "+4 /addworld B hb.example.org 2001\n"
         " 5 /addworld C hc.example.org 3000\n"
         " 6 /load ~/more.wvl\n"},
        {"a world deleted",
         [](ScriptSettings&, std::vector<WorldRecord>& w) { w.erase(w.begin()); },
         "file ~/.wevelrc\n"
         " 1 ; my worlds\n"
         " 2 /visual on\n"
         "-3 /addworld A ha.example.org 1000\n"
         " 4 /addworld B hb.example.org 2000\n"
         " 5 /addworld C hc.example.org 3000\n"},
        {"a world added after C",
         [](ScriptSettings&, std::vector<WorldRecord>& w) {
             // Index 3 is just after A, B and C. The new line is added as 6 and pushes the /load
             // down, which is still numbered 6 as an old line.
             w.insert(w.begin() + 3, makeEditorWorld("", "New", "", "", "hn.example.org", "6000"));
         },
         "file ~/.wevelrc\n"
         " 4 /addworld B hb.example.org 2000\n"
         " 5 /addworld C hc.example.org 3000\n"
         "+6 /addworld New hn.example.org 6000\n"
         " 6 /load ~/more.wvl\n"
         " 7 /def x = y\n"},
        {"a world of the loaded file edited, and a setting",
         [&](ScriptSettings& s, std::vector<WorldRecord>& w) {
             named(w, "E").set(WorldKey::Host, "e2.example.org");
             // Changes in two files give two headers, each file numbered from its own first line.
             s.setOn(SettingKey::Visual, false);
         },
         "file ~/.wevelrc\n"
         " 1 ; my worlds\n"
         "-2 /visual on\n"
         "+2 /visual off\n"
         " 3 /addworld A ha.example.org 1000\n"
         " 4 /addworld B hb.example.org 2000\n"
         "file ~/more.wvl\n"
         " 1 /addworld D hd.example.org 4000\n"
         "-2 /addworld E he.example.org 5000\n"
         "+2 /addworld E e2.example.org 5000\n"},
    };
    for (const ReviewCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh access and read for every case, so one case's changes never carry into the next.
        const FileAccess access = filesIn(files);
        ScriptRead read = readScriptText(kScript, &access);
        // Copies of the settings and worlds are changed, while read.doc keeps what was read, for
        // the comparison.
        ScriptSettings now = read.doc.settings;
        std::vector<WorldRecord> worlds = read.worlds;
        c.change(now, worlds);
        EXPECT_EQ(shown(reviewSave(read.doc, now, worlds)), c.expected);
    }
}

TEST(SaveReviewTest, AScriptMadeFromTheTemplateIsAllAdded)
{
    // The expected output shows %%VISUAL%% becoming "on" and %%WORLDLIST%% becoming the /addworld
    // lines.
    const std::string templ = "; top\n/visual %%VISUAL%%\n%%WORLDLIST%%";
    // Reading an empty script leaves nothing on disk to compare with, so the one file is shown as
    // new and every line as added.
    ScriptRead none = readScriptText("");
    std::vector<WorldRecord> worlds{makeEditorWorld("", "A", "", "", "ha.example.org", "1000")};
    const std::vector<FileReview> reviews = reviewSave(none.doc, none.doc.settings, worlds, templ);
    EXPECT_EQ(shown(reviews), "file ~/.wevelrc (new)\n"
                              "+1 ; top\n"
                              "+2 /visual on\n"
                              "+3 /addworld A ha.example.org 1000\n");
    ASSERT_EQ(reviews.size(), 1u);
    // The counts agree with the three "+" lines shown.
    EXPECT_EQ(reviews[0].added, 3u);
    EXPECT_EQ(reviews[0].removed, 0u);
}

TEST(LineDiffTest, TheSmallestChangeInLines)
{
    struct Case {
        const char* name;
        std::string before;
        std::string after;
        std::string expected; // as "-old" / "+new" / " old" with numbers, context 1
    };
    const Case cases[] = {
        {"equal", "a\nb\n", "a\nb\n", ""},
        {"both empty", "", "", ""},
        {"a line moved down", "a\nb\nc\nd\n", "b\nc\na\nd\n", "-1 a\n 2 b\n 3 c\n+3 a\n 4 d\n"},
        {"two changes far apart are two hunks", "1\n2\n3\n4\n5\n6\n7\n8\n", "x\n2\n3\n4\n5\n6\n7\ny\n",
         "-1 1\n+1 x\n 2 2\n...\n 7 7\n-8 8\n+8 y\n"},
        {"only the last line feed", "a\nb", "a\nb\n", " 1 a\n-2 b\n+2 b\n"},
        {"all lines gone", "a\nb\n", "", "-1 a\n-2 b\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One entry with an empty file name and no created flag, so shown gives a header line with
        // nothing else in it.
        std::vector<FileReview> one(1);
        one[0].hunks = diffLines(c.before, c.after, 1);
        std::string got = shown(one);
        // Drops that header line, leaving only the diff lines to compare.
        got.erase(0, got.find('\n') + 1);
        EXPECT_EQ(got, c.expected);
    }
}

// Changes at both ends of a long script: the part compared is then nearly
// the whole of it, and the hunks are still the three small ones. (Its time
// is measured by bench/review_bench.)
TEST(LineDiffTest, ChangesAtBothEndsOfALongScriptAreFoundLineByLine)
{
    // 5000 distinct lines, so every line can be matched once.
    std::string before;
    for (int i = 0; i < 5000; ++i)
        before += "/addworld W" + std::to_string(i) + " h" + std::to_string(i) + ".example.org " +
                  std::to_string(1000 + i) + "\n";
    std::string after = before;
    const std::string old = "/addworld W2500 h2500.example.org 3500\n";
    // Changes one port in the middle: one removed line and one added.
    after.replace(after.find(old), old.size(), "/addworld W2500 h2500.example.org 3501\n");
    // And a world deleted near the top, one added near the end: the part
    // compared is then nearly the whole script.
    const std::string first = "/addworld W10 h10.example.org 1010\n";
    after.erase(after.find(first), first.size());
    after += "/addworld New hn.example.org 9999\n";
    // The three separate changes, the deleted W10 line, the edited W2500 line and the appended New
    // line, give three hunks, two removed lines and two added ones.
    const std::vector<DiffHunk> hunks = diffLines(before, after);
    std::size_t removed = 0, added = 0;
    for (const DiffHunk& h : hunks)
        for (const DiffLine& l : h.lines) {
            removed += l.kind == Kind::Removed;
            added += l.kind == Kind::Added;
        }
    EXPECT_EQ(hunks.size(), 3u);
    EXPECT_EQ(removed, 2u);
    EXPECT_EQ(added, 2u);
}

} // namespace
