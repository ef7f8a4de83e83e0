// A world link opens the window with the world editor filled in for that
// world: OK adds it to the list, and nothing is written before Save.

#include "WevelConfController.h"
#include "WorldEditor.h"
#include "WorldLink.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

const std::string kScript = "/visual on\n/addworld Alpha alpha.example.org 4000\n/addworld example e.example.org 1\n";

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(WorldLink, OpensTheEditorFilledInAndSavesNothing)
{
    char pattern[] = "/tmp/wevellink.XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::string home = pattern;
    const std::string script = home + "/.wevelrc";
    std::ofstream(script, std::ios::binary) << kScript;
    ::setenv("HOME", home.c_str(), 1);
    {
        WevelConfController window;
        window.show();
        QString name, host, port;
        bool secure = false;
        // Once the editor is up: what it shows, then OK as the user gives it.
        QTimer::singleShot(0, &window, [&] {
            auto* editor = window.findChild<WorldEditor*>();
            ASSERT_NE(editor, nullptr);
            name = editor->findChild<QLineEdit*>(QStringLiteral("textWorldName"))->text();
            host = editor->findChild<QLineEdit*>(QStringLiteral("textHost"))->text();
            port = editor->findChild<QLineEdit*>(QStringLiteral("textPort"))->text();
            secure = editor->findChild<QCheckBox*>(QStringLiteral("checkSecure"))->isChecked();
            window.onWorldOK();
        });
        window.addWorldFromLink(*wevel::readWorldLink("telnets://mud.example.org:4000"));
        // "example" is taken: the name made from the host is one of its own.
        EXPECT_EQ(name, QStringLiteral("example-2"));
        EXPECT_EQ(host, QStringLiteral("mud.example.org"));
        EXPECT_EQ(port, QStringLiteral("4000"));
        EXPECT_TRUE(secure);
        ASSERT_EQ(window.worlds().size(), 3u);
        EXPECT_EQ(window.worlds()[2].value(wevel::WorldKey::World), "example-2");
        EXPECT_EQ(readFile(script), kScript) << "nothing is saved before Save";
    }
    std::filesystem::remove_all(home);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
