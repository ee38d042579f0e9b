#pragma once

#include <QWidget>

class QFrame;
class QLabel;
class QProgressBar;

namespace ludora {

// The BusyWindow: a small modeless "Please Wait..." window shown while a table is
// launched or the bulk update runs.
class frmSplash : public QWidget {
    Q_OBJECT
public:
    explicit frmSplash(QWidget* owner = nullptr);

    void setStatus(const QString& caption); // lblStat
    QString status() const;
    void setStatusHighlighted(bool on);
    // The count of a long pass; hidden until first called.
    void setProgress(int done, int total);
    // Shows the window and lets it paint at once.
    void showAndPaint();

    QFrame* Frame1 = nullptr;
    QLabel* lblStat = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* lblCompanyProduct = nullptr;
    QProgressBar* prgBusy = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
};

} // namespace ludora
