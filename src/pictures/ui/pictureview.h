#pragma once

#include <QWidget>

namespace ludora {

class cDIBSection;

// The capture window's picture area: paints its picture unstretched at the
// top-left corner and reports F2 released while it has the focus.
class PictureView : public QWidget {
    Q_OBJECT
public:
    explicit PictureView(QWidget* parent = nullptr);

    void setPicture(const cDIBSection* picture);

Q_SIGNALS:
    void f2Released();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    const cDIBSection* m_picture = nullptr;
};

} // namespace ludora
