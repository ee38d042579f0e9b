#pragma once

#include "pictures/cdibsection.h"
#include "pictures/picturemessage.h"

#include <QDialog>
#include <QPixmap>
#include <array>

class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QMenuBar;
class QScrollArea;
class QStatusBar;
class QToolBar;

namespace ludora {

struct AppContext;
class MainWindowApi;
class PictureView;

// The capture window: pastes the clipboard picture once through temp.bmp and
// temp.jpg in the data folder, shows it at 1:1, 1:2, 1:4 or 1:8, and saves it
// as a JPEG file, on request also as the shown table's picture (ImageFile).
class frmPicture : public QDialog {
    Q_OBJECT
public:
    frmPicture(AppContext& ctx, MainWindowApi* main, QWidget* parent = nullptr);
    ~frmPicture() override;

    // Does a path name a JPEG file: its last "." piece is jpg, jpe or jpeg (any case).
    static bool IsJPEGName(const QString& path);

    // Reads a file into the picture and fits the window to it; false (with the
    // codec's message) leaves the window as it was.
    bool DisplayJPEGFile(const QString& path);
    bool DisplayBitmapFile(const QString& path);
    // The save dialog and the JPEG write of the picture as shown. The saved
    // path, or empty text when cancelled or when the file could not be written.
    QString SavePictureAs();

    const cDIBSection& picture() const { return m_picture; }
    int scale() const { return m_scale; }
    QString currentFile() const { return m_currentFile; }
    QString tableName() const { return m_tableName; }

public Q_SLOTS:
    // Pastes the clipboard picture for the table of that display name.
    void Load_SS(const QString& sTable);
    void mnuPaste_Click();
    void mnuSet_Click(); // Save and Set: Ctrl+S, F2 over the picture
    void MENU_SAVEAS_Click(); // Save Only: Ctrl+A
    void MENU_EXIT_Click();
    void MENU_1_Click() { setScale(1); }
    void MENU_2_Click() { setScale(2); }
    void MENU_4_Click() { setScale(4); }
    void MENU_8_Click() { setScale(8); }
    void setScale(int scale);

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool displayFile(const QString& path, bool jpeg);
    void showCheckedScale();
    void showSizeTexts();
    // Sizes the window to show the whole picture, as far as the screen's free
    // area allows (scroll bars show the rest), and keeps the window on it.
    void fitToPicture();
    QRect availableArea() const;
    QMargins windowFrameMargins() const;
    PictureMessageSink messages();

    AppContext& m_ctx;
    MainWindowApi* m_main;

    QString m_currentFile;
    int m_scale = 2;
    int m_checkedScale = 2;
    cDIBSection m_picture;
    QString m_tableName;

    QMenuBar* m_menuBar = nullptr;
    QMenu* MENU_FILE = nullptr;
    QAction* mnuSet = nullptr;
    QAction* MENU_SAVEAS = nullptr;
    QAction* mnuPaste = nullptr;
    QAction* MENU_EXIT = nullptr;
    QMenu* MENU_SIZE = nullptr;
    QAction* MENU_1 = nullptr;
    QAction* MENU_2 = nullptr;
    QAction* MENU_4 = nullptr;
    QAction* MENU_8 = nullptr;
    QActionGroup* m_scales = nullptr; // the four scales: one is chosen
    QToolBar* ToolbarCtl = nullptr;
    QScrollArea* m_scroll = nullptr; // holds view, centred; scrolls a picture larger than the screen
    PictureView* view = nullptr;
    QStatusBar* StatusCtl = nullptr;
    std::array<QLabel*, 2> m_panels{}; // status panels 1 (kind icon) and 2 (size)
    QPixmap IconJPG;
    QPixmap IconBMP;
};

} // namespace ludora
