#pragma once

#include "browser/ui/detailshost.h"

#include <QMap>
#include <QStatusBar>
#include <QString>
#include <QStringList>
#include <QTreeWidget>
#include <QWidget>
#include <functional>

namespace ludora::test {

// Stands in for the main window beside the details panel: answers with the
// selected node the test sets, and records what the panel asked of it (icons,
// locks, status panels, Go clicks) in `log` and the fields below. A test that
// shows the panel can hand it a real tree and status bar to lock and fill.
class FakeDetailsHost : public DetailsHost {
public:
    bool treeHasNodes() const override { return hasNodes; }
    // By the tag the test sets, as the window's tree tags its nodes.
    NodeKind selectedNodeKind() const override
    {
        if (tag.isEmpty())
            return NodeKind::None;
        if (tag == QLatin1String("X1"))
            return NodeKind::Root;
        return tag == QLatin1String("X") ? NodeKind::Detail : NodeKind::Table;
    }
    QString selectedNodeTag() const override { return tag; }
    QString selectedNodeText() const override { return text; }
    int selectedNodeIndex() const override { return index; }
    void setSelectedNodeIcon(const QString& key) override { icons << key; }
    void setSelectedNodeTag(const QString& t) override { tag = t; }
    void setBrowsingEnabled(bool enabled) override
    {
        browsing = enabled;
        log << QStringLiteral("browsing %1").arg(enabled);
        if (tree)
            tree->setEnabled(enabled);
    }
    void setStatusPanel(int panel, const QString& t) override
    {
        status[panel] = t;
        log << QStringLiteral("status %1").arg(panel);
        if (statusBar)
            statusBar->showMessage(t + QStringLiteral(" (panel %1)").arg(panel));
    }
    void setLastNodeIndex(int i) override { lastNode = i; }
    QString selectedFilterKey() const override { return filter; }
    void selectFilterKey(const QString& key) override { filter = key; }
    void cmdGO_Click() override
    {
        ++goClicks;
        if (onGo)
            onGo();
    }
    QString caption() const override { return captionText; }
    QWidget* hostWidget() override { return owner; }

    // What the host answers.
    bool hasNodes = true;
    QString tag;
    QString text;
    int index = 0;
    QString filter = QStringLiteral("All");
    QString captionText = QStringLiteral("Ludora -    v. 1.6 - RC 1");
    QWidget widget;
    QWidget* owner = &widget; // the dialogs' owner; null for none
    QTreeWidget* tree = nullptr; // locked and unlocked with browsing, when set
    QStatusBar* statusBar = nullptr; // shows the status panels, when set
    std::function<void()> onGo;

    // What the panel asked.
    bool browsing = true;
    int lastNode = 0;
    int goClicks = 0;
    QStringList icons;
    QMap<int, QString> status;
    QStringList log;
};

} // namespace ludora::test
