#pragma once

#include <QFrame>
#include <QImage>

namespace ludora {

// A picture control that stretches its picture to its own current size, without
// keeping the aspect ratio, so a shown picture always fills its box as the
// window is now. Without a picture it shows its placeholder text, if any.
class PictureBox : public QFrame {
    Q_OBJECT
public:
    explicit PictureBox(QWidget* parent = nullptr);

    void setPicture(const QImage& picture);
    const QImage& picture() const { return m_picture; }
    bool hasPicture() const { return !m_picture.isNull(); }
    void clear();
    // Shown centred, in the style's placeholder colour, while there is no picture.
    void setPlaceholderText(const QString& text);
    QString placeholderText() const { return m_placeholder; }
    QSize sizeHint() const override { return {325, 295}; }
    QSize minimumSizeHint() const override { return {64, 48}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_picture;
    QString m_placeholder;
};

} // namespace ludora
