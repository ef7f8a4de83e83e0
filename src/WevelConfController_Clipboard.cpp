// The world tools of the list: a world copied as its script line, world
// lines pasted as worlds, and the menu of a row. A section of
// WevelConfController kept in a file of its own.

#include "WevelConfController.h"

#include "ByteText.h"
#include "ScriptDocument.h"
#include "ScriptReader.h"
#include "ScriptWriter.h"
#include "WorldTableView.h"
#include "ui_WevelConfWindow.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <algorithm>

using ByteText::fromDisplay;
using ByteText::toDisplay;
using wevel::WorldKey;
using wevel::WorldRecord;

namespace {

// The lines as bytes, for a paste into this tool that keeps every byte,
// beside the text every other program reads.
const QString kLinesMimeType = QStringLiteral("application/x-wevelconf-world-lines");

} // namespace

void WevelConfController::setUpWorldTools()
{
    // Keys of the table alone: in a field, Ctrl+C and Ctrl+V copy and paste text.
    const auto tableAction = [this](const char* name, const QString& text, const QKeySequence& key) {
        auto* action = new QAction(text, this);
        action->setObjectName(QLatin1String(name));
        action->setShortcut(key);
        action->setShortcutContext(Qt::WidgetShortcut);
        ui->tableWorlds->addAction(action);
        return action;
    };
    actionCopyWorld_ = tableAction("actionCopyWorld", tr("&Copy"), QKeySequence::Copy);
    actionCopyWorld_->setToolTip(tr("Copy the world as its line of the script, without its password (Ctrl+C)"));
    actionCopyWithPassword_ =
        tableAction("actionCopyWorldWithPassword", tr("Copy with &Password"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    actionCopyWithPassword_->setToolTip(
        tr("Copy the world as its line of the script, its password included (Ctrl+Shift+C)"));
    actionPasteWorld_ = tableAction("actionPasteWorld", tr("P&aste"), QKeySequence::Paste);
    actionPasteWorld_->setToolTip(tr("Add the worlds of the world lines on the clipboard (Ctrl+V)"));
    connect(actionCopyWorld_, &QAction::triggered, this, [this] { copyWorlds(false); });
    connect(actionCopyWithPassword_, &QAction::triggered, this, [this] { copyWorlds(true); });
    connect(actionPasteWorld_, &QAction::triggered, this, &WevelConfController::pasteWorlds);

    ui->tableWorlds->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ui->tableWorlds, &QWidget::customContextMenuRequested, this, &WevelConfController::showWorldMenu);
}

void WevelConfController::copyWorlds(bool withPassword)
{
    std::string lines;
    const QModelIndexList rows = ui->tableWorlds->selectionModel()->selectedRows();
    std::vector<int> chosen;
    for (const QModelIndex& index : rows)
        chosen.push_back(model_->sourceRow(index.row()));
    std::sort(chosen.begin(), chosen.end());
    for (int row : chosen)
        lines += wevel::sharedWorldLine(session_.worlds()[static_cast<std::size_t>(row)], withPassword);
    if (lines.empty())
        return;
    auto* data = new QMimeData;
    data->setText(toDisplay(lines));
    data->setData(kLinesMimeType, QByteArray(lines.data(), static_cast<qsizetype>(lines.size())));
    QGuiApplication::clipboard()->setMimeData(data);
}

void WevelConfController::pasteWorlds()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data)
        return;
    std::string text;
    if (data->hasFormat(kLinesMimeType)) {
        const QByteArray bytes = data->data(kLinesMimeType);
        text.assign(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    } else {
        text = fromDisplay(data->text());
    }
    // Read as the client reads a script: its world lines, in any of the
    // forms it takes, and nothing else of it.
    std::vector<WorldRecord> pasted = wevel::readScriptText(std::move(text)).worlds;
    if (pasted.empty()) {
        showStatus(tr("Nothing pasted: the clipboard holds no world line the client would read, such as "
                      "\"/addworld Name host.example.org 4000\"."),
                   ui->tableWorlds, [this, before = session_.changeCount()] { return session_.changeCount() == before; });
        return;
    }
    // New worlds, after the selected one (or at the end), each under a name
    // no other world has, so that none redefines another.
    const int selected = selectedRow();
    const int at = selected >= 0 ? selected + 1 : numberOfRowsInTableView();
    std::vector<WorldRecord> before; // the pasted worlds named so far
    for (WorldRecord& world : pasted) {
        world.setSource(WorldRecord::kNoSource);
        const auto named = [&](const WorldRecord& w) {
            return wevel::equalsIgnoreCase(w.value(WorldKey::World), world.value(WorldKey::World));
        };
        const bool clash = std::any_of(session_.worlds().begin(), session_.worlds().end(), named)
                           || std::any_of(before.begin(), before.end(), named);
        // The default world is one whatever its case: a pasted one redefines it.
        if (clash && !wevel::isDefaultWorldName(world.value(WorldKey::World)))
            world.set(WorldKey::World, unusedWorldName(world.value(WorldKey::World), before));
        before.push_back(world);
    }
    session_.addWorlds(static_cast<std::size_t>(at), std::move(pasted), wevel::SessionStep::Origin::Paste);
}

void WevelConfController::showWorldMenu(const QPoint& position)
{
    // The row under the pointer is the one the menu acts on.
    const QModelIndex index = ui->tableWorlds->indexAt(position);
    if (index.isValid() && !ui->tableWorlds->selectionModel()->isRowSelected(index.row(), {}))
        showRow(model_->sourceRow(index.row()));
    auto* menu = new QMenu(ui->tableWorlds);
    menu->setObjectName(QStringLiteral("menuWorld"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const bool selected = selectedRow() >= 0;
    QAction* edit = menu->addAction(tr("&Edit…"), this, &WevelConfController::editWorld);
    edit->setShortcut(QKeySequence(Qt::Key_Return));
    edit->setEnabled(selected);
    menu->addAction(ui->actionDuplicateWorld);
    menu->addAction(ui->actionDeleteWorld);
    menu->addSeparator();
    for (QAction* action : {actionCopyWorld_, actionCopyWithPassword_})
        action->setEnabled(selected);
    menu->addAction(actionCopyWorld_);
    menu->addAction(actionCopyWithPassword_);
    menu->addAction(actionPasteWorld_);
    menu->addSeparator();
    menu->addAction(ui->actionMoveUp);
    menu->addAction(ui->actionMoveDown);
    menu->popup(ui->tableWorlds->viewport()->mapToGlobal(position));
}
