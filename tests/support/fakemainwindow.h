#pragma once

#include "ui/mainwindowapi.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <array>
#include <functional>

namespace ludora::test {

// Stands in for the main window in tests of the other windows: records what
// they asked of it and holds the thirteen detail boxes.
class FakeMainWindow : public MainWindowApi {
public:
    FakeMainWindow() { m_widget.setWindowTitle(QStringLiteral("Ludora -    v. 1.6 - RC 1")); }

    QWidget* mainWidget() override { return &m_widget; }
    QString caption() const override { return m_widget.windowTitle(); }
    void cmdGO_Click() override { ++goClicks; }
    void UpdateFromVPT(int showProgress) override { updateFromVptCalls.append(showProgress); }
    QString detailText(int index) const override { return details.at(size_t(index)); }
    void setDetailText(int index, const QString& text) override { details.at(size_t(index)) = text; }
    void cmdChange_Click() override
    {
        ++changeClicks;
        if (onChange)
            onChange();
    }
    void cmdSaveRules_Click() override { ++saveRulesClicks; }
    void showSimulatorSettings() override { ++settingsShown; }

    std::array<QString, 13> details{};
    int goClicks = 0;
    QList<int> updateFromVptCalls;
    int changeClicks = 0;
    int saveRulesClicks = 0;
    int settingsShown = 0;
    std::function<void()> onChange; // e.g. to write the boxes like the real Save would

private:
    QWidget m_widget;
};

} // namespace ludora::test
