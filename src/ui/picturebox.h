#pragma once

#include <QImage>
#include <QWidget>

namespace ludora {

// A picture control that stretches its picture to its own current size, without
// keeping the aspect ratio, so a shown picture always fills its box as the
// window is now.
class PictureBox : public QWidget {
    Q_OBJECT
public:
    explicit PictureBox(QWidget* parent = nullptr);

    void setPicture(const QImage& picture);
    const QImage& picture() const { return m_picture; }
    bool hasPicture() const { return !m_picture.isNull(); }
    void clear();
    QSize sizeHint() const override { return {325, 295}; }
    QSize minimumSizeHint() const override { return {64, 48}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_picture;
};

} // namespace ludora
