// A script written by hand over the years (tests/data/handwritten.wevelrc:
// CR LF lines, a macro joined over three lines, an isize the pop-up does not
// list, a /visual on undone further down, an indented setting, comments,
// /def, /bind, /load, /hook and other variables) opened in the window and
// saved: what the client reads must not change.

#include "ExpectedSettings.h"
#include "WindowFixture.h"

#include "ScriptReader.h"

#include <QFile>
#include <sstream>
#include <vector>

namespace {

using wevel::SettingKey;
using wevel::WorldKey;

std::string fixture()
{
    std::string data;
    const int fd = ::open(WEVEL_TESTDATA_DIR "/handwritten.wevelrc", O_RDONLY);
    EXPECT_GE(fd, 0);
    char buf[4096];
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;)
        data.append(buf, static_cast<std::size_t>(n));
    ::close(fd);
    return data;
}

std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

class HandWrittenScriptTest : public WindowTest {
protected:
    // Opens the window on `script`, presses Save and gives what was written.
    std::string openAndSave(const std::string& script, const std::function<void()>& edit = {})
    {
        writeScript(script);
        open();
        if (edit)
            edit();
        printed = printedBy([&] { click("buttonSave"); });
        EXPECT_EQ(terminated->count(), 1) << status().toStdString();
        return readFile(scriptPath());
    }
    std::string printed;
};

TEST_F(HandWrittenScriptTest, ShowsWhatTheClientReads)
{
    writeScript(fixture());
    open();
    EXPECT_EQ(widget<QCheckBox>("checkUseVisual")->checkState(), Qt::Unchecked) << "/visual off comes last";
    EXPECT_EQ(widget<QCheckBox>("checkUseMore")->checkState(), Qt::Checked) << "the indented line counts";
    EXPECT_EQ(widget<QCheckBox>("checkAllowRedef")->checkState(), Qt::Unchecked);
    EXPECT_EQ(widget<QComboBox>("popupISize")->currentText(), "8");
    EXPECT_EQ(widget<QComboBox>("popupDefMatch")->currentText(), "regexp");
    EXPECT_EQ(widget<QLineEdit>("textScriptFolder")->text(), "~/tf lib");
    EXPECT_EQ(column(0), (QStringList{"default", "Plain", "Login", "Secure", "Mush", "Direct", "Tabbed", "Lonely"}));
    EXPECT_EQ(column(1), (QStringList{"tiny", "", "", "", "tiny mush", "", "lp", ""}));
    EXPECT_EQ(column(2), (QStringList{"bob", "", "carol", "frank", "dave", "", "erin", ""}));
    EXPECT_EQ(column(3), (QStringList{"", "plain.example.com", "login.example.net", "secure.example.org",
                                      "mush.example.org", "direct.example.net", "lp.example.net", ""}));
    EXPECT_EQ(column(4), (QStringList{"", "23", "2000", "4443", "4201", "7777", "3000", ""}));
    EXPECT_EQ(column(5), (QStringList{"", "", "", "secure", "", "direct, echo", "", ""})); // the options in words
    const auto& w = window->worlds();
    EXPECT_EQ(w.at(0).value(WorldKey::Pass), "pw");
    EXPECT_EQ(w.at(0).value(WorldKey::UseFile), "default.wvl");
    EXPECT_EQ(w.at(2).value(WorldKey::Pass), "pw");
    EXPECT_EQ(w.at(4).value(WorldKey::UseFile), "mush.tf");
    EXPECT_EQ(w.at(6).value(WorldKey::Pass), "pw6");
}

TEST_F(HandWrittenScriptTest, SavedUntouchedComesBackByteForByte)
{
    const std::string original = fixture();
    const std::string once = openAndSave(original);
    EXPECT_EQ(once, original);
    EXPECT_EQ(readFile(scriptPath() + ".bak"), original);
    // What the client runs with, announced as it is: nothing changes in a
    // client that read the script.
    EXPECT_EQ(printed, printedFor({{SettingKey::Visual, "off"},
                                   {SettingKey::ISize, "8"},
                                   {SettingKey::More, "on"},
                                   {SettingKey::Redef, "off"},
                                   {SettingKey::Matching, "regexp"},
                                   {SettingKey::Folder, "~/tf lib"}}));
}

TEST_F(HandWrittenScriptTest, EditingOneWorldChangesOnlyItsLine)
{
    const std::string untouched = fixture();
    const std::string edited = openAndSave(fixture(), [&] {
        selectRow(2);
        inEditor([&] { click("buttonEditWorld"); }, [&](QDialog*) {
            widget<QLineEdit>("textHost")->setText("new.example.net");
            click("buttonWorldOK");
        });
    });
    const std::vector<std::string> a = linesOf(untouched), b = linesOf(edited);
    ASSERT_EQ(a.size(), b.size());
    std::vector<std::size_t> differing;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
            differing.push_back(i);
    ASSERT_EQ(differing.size(), 1u);
    EXPECT_EQ(a[differing[0]], "/addworld Login carol pw login.example.net 2000");
    EXPECT_EQ(b[differing[0]], "/addworld Login carol pw new.example.net 2000");
}

} // namespace
