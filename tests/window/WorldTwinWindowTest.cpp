// Two worlds the client holds as one never stand in the list: a name
// another world has in any letter case, given by Add, a rename, a
// duplicate or a paste, asks whether it replaces that world (merged as the
// client merges a redefinition) or the user chooses another name.

#include "ScriptDocument.h"
#include "WindowFixture.h"

#include <QClipboard>
#include <QGuiApplication>

using wevel::WorldKey;

namespace {

// Two worlds to collide with: "Aardwolf" is the name each case gives again in another letter case,
// and its character "alice" and password "secret" are what the checks below expect to survive a
// merge.
const std::string kTwins = "/addworld -Tdiku Aardwolf alice secret aard.example.org 4000\n"
                           "/addworld Beta beta.example.net 5000\n";

// Paste opens no editor, so for it the Back answer leaves nothing to find in the name field and
// that check is skipped.
enum class Via { Add, Rename, Duplicate, Paste };
enum class Choice { Replace, Back, NewNames };

// Worked example, RenameReplaces: Beta is renamed AARDWOLF and replaces Aardwolf, so the list is
// {"AARDWOLF"}, row 0 has Beta's host "beta.example.net", and the character "alice" comes from the
// replaced world.
struct TwinCase {
    const char* name;
    Via via;
    Choice answer;
    QStringList names;             // the list after
    std::string host;              // the host of the world at row 0 after
    std::string character;         // its character
};

class WorldTwinTest : public WindowTest, public ::testing::WithParamInterface<TwinCase> {
protected:
    QStringList names() const { return column(0); }
    // The button is found by its exact text, mnemonic ampersand included; when none matches, the
    // failure is recorded without stopping the test and the box is left unanswered.
    static void clickAnswer(QMessageBox* box, const QString& text)
    {
        for (QAbstractButton* button : box->buttons())
            if (button->text() == text) {
                QTest::mouseClick(button, Qt::LeftButton);
                return;
            }
        ADD_FAILURE() << "no answer " << text.toStdString() << " in: " << box->text().toStdString();
    }
};

TEST_P(WorldTwinTest, AskToReplaceTheWorldOrChooseAnotherName)
{
    const TwinCase& c = GetParam();
    writeScript(kTwins);
    open();
    // The paste question offers the plural label, so each case looks for the label its way shows.
    const QString replace = c.via == Via::Paste ? "&Replace the Worlds" : "&Replace the World";
    const Choice answer = c.answer;
    QStringList asked;
    QString details;
    // The informative text is kept before answering, so it can still be checked after the box has
    // gone.
    const auto answerIt = [&](QMessageBox* box) {
        details = box->informativeText();
        if (answer == Choice::Replace)
            clickAnswer(box, replace);
        else if (answer == Choice::NewNames)
            clickAnswer(box, "Paste under &New Names");
        else
            goBack(box);
    };
    bool backInName = false;
    // name and host are copied into the returned handler, because the handler runs inside inEditor
    // after this lambda has returned; an empty host leaves the host and port fields as the editor
    // filled them.
    const auto inTheEditor = [&](const QString& name, const QString& host) {
        return [&, name, host](QDialog* panel) {
            QApplication::setActiveWindow(panel);
            auto* field = widget<QLineEdit>("textWorldName");
            field->setText(name);
            if (!host.isEmpty()) {
                widget<QLineEdit>("textHost")->setText(host);
                widget<QLineEdit>("textPort")->setText("4001");
            }
            asked = answering({answerIt}, [&] { click("buttonWorldOK"); });
            // Read right after OK: going back must leave the panel open, with the name field
            // focused and its whole text selected.
            backInName = panel->isVisible() && panel->focusWidget() == field && field->selectedText() == name;
        };
    };
    switch (c.via) {
    case Via::Add:
        inEditor([&] { pressInWindow(table(), Qt::Key_N, Qt::ControlModifier); },
                 inTheEditor("aardwolf", "new.example.org"));
        break;
    case Via::Rename:
        selectRow(1);
        // Row 1 is Beta; giving it Aardwolf's name in capitals must ask even though only the
        // letter case differs.
        inEditor([&] { pressInWindow(table(), Qt::Key_Return); }, inTheEditor("AARDWOLF", {}));
        break;
    case Via::Duplicate:
        selectRow(0);
        inEditor([&] { pressInWindow(table(), Qt::Key_D, Qt::ControlModifier); }, inTheEditor("AARDWOLF", {}));
        break;
    case Via::Paste:
        selectRow(0);
        // Answered with new names, the pasted world becomes "aardwolf-2" and is listed between
        // Aardwolf and Beta.
        QGuiApplication::clipboard()->setText("/addworld aardwolf new.example.org 4001\n");
        asked = answering({answerIt}, [&] { pressInWindow(table(), Qt::Key_V, Qt::ControlModifier); });
        break;
    }
    // The assertion stops the test here if no box or more than one was answered, since the checks
    // below read the first entry.
    ASSERT_EQ(asked.size(), 1) << "asked once";
    // The question names the existing world in quotes, or, for a paste, speaks of what was pasted.
    EXPECT_TRUE(asked.first().contains("“Aardwolf”") || asked.first().contains("Pasted")) << asked.first().toStdString();
    // What replacing makes of it is shown before the choice, never the password.
    EXPECT_TRUE(details.contains("character “alice”")) << details.toStdString();
    EXPECT_FALSE(details.contains("secret")) << details.toStdString();
    if (answer == Choice::Back && c.via != Via::Paste) {
        EXPECT_TRUE(backInName) << "back in the editor, the name ready to be typed over";
    }
    EXPECT_EQ(names(), c.names);
    EXPECT_EQ(window->worlds().at(0).value(WorldKey::Host), c.host);
    EXPECT_EQ(window->worlds().at(0).value(WorldKey::Character), c.character);

    // The saved script holds, for the client, the worlds the list shows.
    printedBy([&] { click("buttonSave"); });
    ASSERT_EQ(terminated->size(), 1);
    // The saved file is parsed with the script reader, so the names and values compared are those
    // read back from the file, not those the table shows.
    const std::vector<wevel::WorldRecord> read = wevel::readScriptText(readFile(scriptPath())).worlds;
    QStringList readNames;
    for (const wevel::WorldRecord& w : read)
        readNames << QString::fromStdString(std::string(w.value(WorldKey::World)));
    EXPECT_EQ(readNames, c.names) << readFile(scriptPath());
    EXPECT_EQ(read.at(0).value(WorldKey::Host), c.host);
    // "secret" must be read back in every case, including a replace, where the replacing world
    // gave no password.
    EXPECT_EQ(read.at(0).value(WorldKey::Pass), "secret") << "the password stays, merged";
}

// Each case is named after its name field, so a failure names the way and the answer.
INSTANTIATE_TEST_SUITE_P(
    Cases, WorldTwinTest,
    ::testing::Values(
        TwinCase{"AddReplaces", Via::Add, Choice::Replace, {"aardwolf", "Beta"}, "new.example.org", "alice"},
        TwinCase{"AddGoesBack", Via::Add, Choice::Back, {"Aardwolf", "Beta"}, "aard.example.org", "alice"},
        TwinCase{"RenameReplaces", Via::Rename, Choice::Replace, {"AARDWOLF"}, "beta.example.net", "alice"},
        TwinCase{"RenameGoesBack", Via::Rename, Choice::Back, {"Aardwolf", "Beta"}, "aard.example.org", "alice"},
        TwinCase{"DuplicateReplaces", Via::Duplicate, Choice::Replace, {"AARDWOLF", "Beta"}, "aard.example.org",
                 "alice"},
        TwinCase{"DuplicateGoesBack", Via::Duplicate, Choice::Back, {"Aardwolf", "Beta"}, "aard.example.org", "alice"},
        TwinCase{"PasteReplaces", Via::Paste, Choice::Replace, {"aardwolf", "Beta"}, "new.example.org", "alice"},
        TwinCase{"PasteUnderNewNames", Via::Paste, Choice::NewNames, {"Aardwolf", "aardwolf-2", "Beta"},
                 "aard.example.org", "alice"},
        TwinCase{"PasteGoesBack", Via::Paste, Choice::Back, {"Aardwolf", "Beta"}, "aard.example.org", "alice"}),
    [](const ::testing::TestParamInfo<TwinCase>& info) { return std::string(info.param.name); });

} // namespace
