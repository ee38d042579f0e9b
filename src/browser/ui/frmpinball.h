#pragma once

#include "ui/mainwindowapi.h"

#include <QMainWindow>

namespace ludora {

struct AppContext;

// The main window.
class frmPinball : public QMainWindow, public MainWindowApi {
    Q_OBJECT
public:
    explicit frmPinball(AppContext& ctx, QWidget* parent = nullptr);
    ~frmPinball() override;

    void load();

    QWidget* mainWidget() override { return this; }
    QString caption() const override { return windowTitle(); }
    void cmdGO_Click() override {}
    void UpdateFromVPT(int) override {}
    QString detailText(int) const override { return {}; }
    void setDetailText(int, const QString&) override {}
    void cmdChange_Click() override {}
    void cmdSaveRules_Click() override {}
    void showSimulatorSettings() override {}

private:
    AppContext& m_ctx;
};

} // namespace ludora
