#include "pictures/ui/frmpicture.h"

#include "catalogue/pathparts.h"

#include "core/appcontext.h"
#include "pictures/ijl.h"
#include "pictures/ui/pictureview.h"
#include "ui/mainwindowapi.h"
#include "ui/prompts.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QShowEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace ludora {

namespace {

const QString kCaption = QStringLiteral("Ludora Capture");

// The status bar's kind icons: a small framed landscape, blue for JPEG files,
// green for bitmaps.
QPixmap kindIcon(const QColor& sky, qreal dpr)
{
    QPixmap pm(QSize(16, 16) * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(60, 60, 60), 1));
    p.setBrush(sky);
    p.drawRoundedRect(QRectF(1.5, 2.5, 13, 11), 1.5, 1.5);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 220, 80));
    p.drawEllipse(QPointF(11, 5.8), 1.6, 1.6);
    QPainterPath hills;
    hills.moveTo(2, 13);
    hills.lineTo(6, 7.5);
    hills.lineTo(9, 10.5);
    hills.lineTo(10.5, 9);
    hills.lineTo(14, 13);
    hills.closeSubpath();
    p.setBrush(QColor(40, 110, 50));
    p.drawPath(hills);
    return pm;
}

} // namespace

frmPicture::frmPicture(AppContext& ctx, MainWindowApi* main, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_main(main)
{
    setObjectName(QStringLiteral("frmPicture"));
    setWindowTitle(kCaption);

    m_menuBar = new QMenuBar(this);
    MENU_FILE = m_menuBar->addMenu(QStringLiteral("&File"));
    MENU_FILE->setObjectName(QStringLiteral("MENU_FILE"));
    mnuSet = MENU_FILE->addAction(QStringLiteral("Save and Set"), this, &frmPicture::mnuSet_Click);
    mnuSet->setObjectName(QStringLiteral("mnuSet"));
    mnuSet->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    MENU_SAVEAS = MENU_FILE->addAction(QStringLiteral("Save &Only.."), this, &frmPicture::MENU_SAVEAS_Click);
    MENU_SAVEAS->setObjectName(QStringLiteral("MENU_SAVEAS"));
    MENU_SAVEAS->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    mnuPaste = MENU_FILE->addAction(QStringLiteral("&Paste"), this, &frmPicture::mnuPaste_Click);
    mnuPaste->setObjectName(QStringLiteral("mnuPaste"));
    mnuPaste->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
    mnuPaste->setVisible(false); // the window pastes once, when it opens
    MENU_FILE->addSeparator();
    MENU_EXIT = MENU_FILE->addAction(QStringLiteral("E&xit"), this, &frmPicture::MENU_EXIT_Click);
    MENU_EXIT->setObjectName(QStringLiteral("MENU_EXIT"));

    MENU_SIZE = m_menuBar->addMenu(QStringLiteral("&Scale"));
    MENU_SIZE->setObjectName(QStringLiteral("MENU_SIZE"));
    // Radio-style entries: the chosen scale carries the mark.
    m_scales = new QActionGroup(this);
    m_scales->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
    const auto addScale = [this](QAction*& action, const char* name, const QString& text, Qt::Key key,
                                 void (frmPicture::*slot)()) {
        action = MENU_SIZE->addAction(text, this, slot);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(QKeySequence(Qt::CTRL | key));
        action->setCheckable(true);
        m_scales->addAction(action);
    };
    addScale(MENU_1, "MENU_1", QStringLiteral("1:&1"), Qt::Key_F1, &frmPicture::MENU_1_Click);
    addScale(MENU_2, "MENU_2", QStringLiteral("1:&2"), Qt::Key_F2, &frmPicture::MENU_2_Click);
    addScale(MENU_4, "MENU_4", QStringLiteral("1:&4"), Qt::Key_F4, &frmPicture::MENU_4_Click);
    addScale(MENU_8, "MENU_8", QStringLiteral("1:&8"), Qt::Key_F8, &frmPicture::MENU_8_Click);

    // The toolbar offers the window's commands again, for the mouse.
    ToolbarCtl = new QToolBar(this);
    ToolbarCtl->setObjectName(QStringLiteral("ToolbarCtl"));
    ToolbarCtl->setMovable(false);
    ToolbarCtl->setFloatable(false);
    ToolbarCtl->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ToolbarCtl->addAction(mnuSet);
    ToolbarCtl->addAction(MENU_SAVEAS);
    ToolbarCtl->addSeparator();
    ToolbarCtl->addAction(MENU_1);
    ToolbarCtl->addAction(MENU_2);
    ToolbarCtl->addAction(MENU_4);
    ToolbarCtl->addAction(MENU_8);

    view = new PictureView;
    view->setObjectName(QStringLiteral("view"));
    view->setFixedSize(320, 240);
    view->setPicture(&m_picture);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("viewScroll"));
    m_scroll->setWidget(view);
    m_scroll->setWidgetResizable(false);
    m_scroll->setAlignment(Qt::AlignCenter);
    m_scroll->setFocusPolicy(Qt::NoFocus); // the picture itself takes the focus (F2)
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_scroll->setFrameShape(QFrame::NoFrame);
    connect(view, &PictureView::f2Released, this, &frmPicture::mnuSet_Click);

    StatusCtl = new QStatusBar(this);
    StatusCtl->setObjectName(QStringLiteral("StatusCtl"));
    StatusCtl->setSizeGripEnabled(false);
    for (size_t i = 0; i < m_panels.size(); ++i) {
        m_panels[i] = new QLabel(StatusCtl);
        m_panels[i]->setObjectName(QStringLiteral("StatusCtlPanel%1").arg(i + 1));
        m_panels[i]->setContentsMargins(4, 0, 4, 0);
    }
    m_panels[0]->setFixedWidth(28);
    m_panels[1]->setMinimumWidth(90);
    StatusCtl->addWidget(m_panels[0]);
    StatusCtl->addWidget(m_panels[1], 1);

    const qreal dpr = devicePixelRatioF();
    IconJPG = kindIcon(QColor(110, 170, 235), dpr);
    IconBMP = kindIcon(QColor(170, 215, 150), dpr);

    // The picture area between the toolbar and the status bar takes the room;
    // fitToPicture() sizes the window to the picture.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(m_menuBar);
    layout->addWidget(ToolbarCtl);
    layout->addWidget(m_scroll, 1);
    layout->addWidget(StatusCtl);

    // Each opening starts afresh: scale 1:2, nothing to save yet.
    view->setToolTip(QStringLiteral("Empty"));
    m_scale = 2;
    m_checkedScale = 2;
    showCheckedScale();
    MENU_SAVEAS->setEnabled(false);
}

frmPicture::~frmPicture() = default;

PictureMessageSink frmPicture::messages()
{
    return [this](const PictureMessage& m) {
        if (m_ctx.prompts)
            m_ctx.prompts->message(this, m.text, m.title, m.warning ? PromptIcon::Warning : PromptIcon::None,
                                   PromptButtons::Ok);
    };
}

bool frmPicture::IsJPEGName(const QString& path)
{
    const QString last = path.section(QLatin1Char('.'), -1);
    return last.compare(QLatin1String("jpg"), Qt::CaseInsensitive) == 0
        || last.compare(QLatin1String("jpe"), Qt::CaseInsensitive) == 0
        || last.compare(QLatin1String("jpeg"), Qt::CaseInsensitive) == 0;
}

void frmPicture::Load_SS(const QString& sTable)
{
    mnuPaste_Click();
    m_tableName = sTable;
    if (!m_picture.isEmpty())
        showSizeTexts();
}

void frmPicture::mnuPaste_Click()
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    const QImage image = clipboard ? clipboard->image() : QImage();
    if (image.isNull())
        return;
    const QString bitmapFile = m_ctx.dataFile(QStringLiteral("temp.bmp"));
    if (!image.save(bitmapFile, "BMP")) {
        // A full disk or a read-only data folder; an old temp.bmp is never shown instead.
        QFile::remove(bitmapFile);
        if (m_ctx.prompts)
            m_ctx.prompts->message(this, QStringLiteral("Can't write the work file ") + bitmapFile, applicationTitle(),
                                   PromptIcon::Warning, PromptButtons::Ok);
        return;
    }
    if (!DisplayBitmapFile(bitmapFile))
        return;
    const QString jpegFile = m_ctx.dataFile(QStringLiteral("temp.jpg"));
    // Only a fresh temp.jpg is read back: an old one belongs to an earlier paste.
    if (IJL::WriteJPEGFile(m_picture, jpegFile, messages())) {
        m_currentFile = jpegFile;
        DisplayJPEGFile(m_currentFile);
    }
    QFile::remove(bitmapFile);
}

bool frmPicture::DisplayJPEGFile(const QString& path)
{
    return displayFile(path, true);
}

bool frmPicture::DisplayBitmapFile(const QString& path)
{
    return displayFile(path, false);
}

bool frmPicture::displayFile(const QString& path, bool jpeg)
{
    // Read into a picture of its own, so a failed read leaves the shown one.
    cDIBSection next;
    const bool read = jpeg ? IJL::ReadJPEGFile(next, path, m_scale, messages()) : next.Load(path, messages());
    if (!read)
        return false;
    m_picture = std::move(next);

    view->setFixedSize(m_picture.dib_width(), m_picture.dib_height());
    view->update();
    view->setToolTip(path);
    fitToPicture();

    MENU_SIZE->setEnabled(jpeg);
    for (QAction* a : {MENU_1, MENU_2, MENU_4, MENU_8})
        a->setEnabled(jpeg);
    if (jpeg)
        m_checkedScale = m_scale;
    showCheckedScale();
    m_panels[0]->setPixmap(jpeg ? IconJPG : IconBMP);
    m_panels[0]->setToolTip(jpeg ? QStringLiteral("JPEG file") : QStringLiteral("Bitmap file"));
    MENU_SAVEAS->setEnabled(true);
    return true;
}

QMargins frmPicture::windowFrameMargins() const
{
    // The window manager's frame: this window's own once shown, else the main
    // window's, which has the same kind of frame.
    const QWidget* framed = isVisible() ? static_cast<const QWidget*>(this) : parentWidget();
    if (framed)
        framed = framed->window();
    if (!framed || !framed->isVisible())
        return {};
    const QRect outer = framed->frameGeometry();
    const QRect inner = framed->geometry();
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
}

QRect frmPicture::availableArea() const
{
    const QScreen* s = isVisible() ? screen() : (parentWidget() ? parentWidget()->screen() : screen());
    if (!s)
        s = QGuiApplication::primaryScreen();
    return s ? s->availableGeometry() : QRect();
}

void frmPicture::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Now with the real heights of the menu bar, toolbar and status bar and
    // the window manager's frame.
    if (!event->spontaneous())
        fitToPicture();
}

void frmPicture::fitToPicture()
{
    ensurePolished();
    if (layout())
        layout()->activate();
    const QSize picture = view->size();
    // What the window needs around the picture area: menu bar, toolbar, status bar.
    const int chrome =
        m_menuBar->sizeHint().height() + ToolbarCtl->sizeHint().height() + StatusCtl->sizeHint().height();
    const int frame = 2 * m_scroll->frameWidth();
    QSize want(picture.width() + frame, picture.height() + frame + chrome);
    // Never narrower than the toolbar with all its commands: a small picture
    // sits in the middle of the room this leaves.
    want.setWidth(std::max({want.width(), ToolbarCtl->sizeHint().width(), m_menuBar->sizeHint().width()}));
    want = want.expandedTo(minimumSizeHint());

    const QRect area = availableArea();
    if (!area.isEmpty()) {
        const QMargins m = windowFrameMargins();
        const QSize room(area.width() - m.left() - m.right(), area.height() - m.top() - m.bottom());
        // A picture cut in one direction gets a scroll bar that takes room in the other.
        const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_scroll);
        const bool cutWide = want.width() > room.width();
        const bool cutHigh = want.height() > room.height();
        if (cutWide)
            want.rheight() += bar;
        if (cutHigh)
            want.rwidth() += bar;
        want = want.boundedTo(room);
        resize(want);
        if (isVisible()) {
            // Keep the whole frame on the screen's free area: move, the size already fits.
            QRect outer = frameGeometry();
            outer.moveLeft(
                std::clamp(outer.left(), area.left(), std::max(area.left(), area.right() - outer.width() + 1)));
            outer.moveTop(
                std::clamp(outer.top(), area.top(), std::max(area.top(), area.bottom() - outer.height() + 1)));
            move(outer.topLeft());
        }
    } else {
        resize(want);
    }
}

void frmPicture::showCheckedScale()
{
    MENU_1->setChecked(m_checkedScale == 1);
    MENU_2->setChecked(m_checkedScale == 2);
    MENU_4->setChecked(m_checkedScale == 4);
    MENU_8->setChecked(m_checkedScale == 8);
}

void frmPicture::showSizeTexts()
{
    const QString size =
        QString::number(m_picture.dib_width()) + QLatin1Char('X') + QString::number(m_picture.dib_height());
    m_panels[1]->setText(size);
    setWindowTitle(kCaption + QStringLiteral(" - ") + size);
}

void frmPicture::setScale(int scale)
{
    m_scale = scale;
    bool shown = false;
    if (!m_currentFile.isEmpty())
        shown = IsJPEGName(m_currentFile) ? DisplayJPEGFile(m_currentFile) : DisplayBitmapFile(m_currentFile);
    else
        m_checkedScale = scale; // nothing shown yet: the marks follow the choice
    if (shown)
        showSizeTexts();
    // A click toggles the entry by itself; the marks show the scale on screen.
    showCheckedScale();
}

QString frmPicture::SavePictureAs()
{
    if (!m_ctx.prompts)
        return {};
    // No folder remembered yet: the user's pictures folder, not wherever the program was started.
    QString start = m_ctx.lastPictureFolder;
    if (start.isEmpty())
        start = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (!m_tableName.isEmpty()) {
        // A display name such as "AC/DC" must not turn into a folder.
        QString name = m_tableName;
        name.replace(QLatin1Char('/'), QLatin1Char('-'));
        name.replace(QLatin1Char('\\'), QLatin1Char('-'));
        name += QStringLiteral(".jpg");
        start = start.isEmpty() ? name : QDir(start).filePath(name);
    }
    QString path = m_ctx.prompts->saveFile(this, QStringLiteral("Save As"), start,
                                           QStringLiteral("JPEG Files (*.jpg *.jpe *.jpeg)"));
    if (path.isEmpty())
        return {};
    // The default extension, with the replace question the dialog asked for the name as typed.
    if (QFileInfo(path).suffix().isEmpty()) {
        path += QStringLiteral(".jpg");
        if (QFileInfo::exists(path)
            && m_ctx.prompts->message(this, path + QStringLiteral(" already exists.\rDo you want to replace it?"),
                                      QStringLiteral("Save As"), PromptIcon::Warning, PromptButtons::YesNo)
                != PromptAnswer::Yes)
            return {};
    }
    if (!IJL::WriteJPEGFile(m_picture, path, messages()))
        return {};
    return path;
}

void frmPicture::mnuSet_Click()
{
    // Without a record on the main window's Details page there is nothing to set
    // the picture on: the file is saved alone, and the main window is left as it was.
    if (!m_main || m_main->detailText(0).isEmpty())
        return MENU_SAVEAS_Click();
    const QString path = SavePictureAs();
    if (path.isEmpty())
        return;
    if (m_main)
        m_main->setDetailText(7, path);
    m_ctx.lastPictureFolder = pathFolderPart(path);
    if (m_main) {
        if (QWidget* w = m_main->mainWidget())
            w->repaint();
        m_main->cmdChange_Click();
    }
    accept();
}

void frmPicture::MENU_SAVEAS_Click()
{
    const QString path = SavePictureAs();
    if (path.isEmpty())
        return;
    m_ctx.lastPictureFolder = pathFolderPart(path);
    accept();
}

void frmPicture::MENU_EXIT_Click()
{
    reject();
}

} // namespace ludora
