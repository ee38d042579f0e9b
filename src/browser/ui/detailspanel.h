#pragma once

#include <QLabel>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <array>
#include <functional>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace ludora {

struct AppContext;
struct DbError;
class DetailsHost;
class PictureBox;

// The details panel of the main window: the shown table's pictures, its
// catalogue details and rules text on the five pages of DetTab, and the editor
// of that row (edit state, Save, Cancel, Delete, rules, picture choosers,
// Toggle Favorites). It reads and writes the catalogue through ctx.catalogue and
// reaches the tree, status bar and filter through the host.
class DetailsPanel : public QWidget {
    Q_OBJECT
public:
    // Puts the screenshot stored inside a table file into the box; false when
    // the file has none or cannot be read.
    using ScreenshotLoader = std::function<bool(const QString& fileName, PictureBox* box)>;

    DetailsPanel(AppContext& ctx, DetailsHost& host, QWidget* parent = nullptr);
    ~DetailsPanel() override;

    // Made here, placed by the main window: the notes preview under the tree and
    // the "Record Changed!" alert.
    QLabel* commentsLabel() const { return lblComments; }
    QLabel* alertPanel() const { return pnlAlert; }

    void setScreenshotLoader(ScreenshotLoader loader);

    // The edit state: true after a change until Save, Cancel or Delete.
    bool isDirty() const { return m_dirty; }
    // LoadingFlag: the panel is being filled; changes do not count as edits.
    bool isLoading() const { return m_loading; }

    // txtDet(0..12) by position. Setting a box counts as an edit.
    QString detailText(int index) const;
    void setDetailText(int index, const QString& text);

    // The notes preview of the row with that file name (empty when none).
    QString NotesPreview(const QString& fileName) const;

    // The controls, under the names the rest of the program and the tests use.
    QTabWidget* DetTab = nullptr;
    std::array<QWidget*, 13> txtDet{}; // QLineEdit, except 9 and 12 (QPlainTextEdit)
    std::array<QLabel*, 11> Label2{}; // captions 1..10 (0 unused)
    std::array<QLabel*, 3> Di{}; // caption 2 "Name" (0 and 1 unused)
    QCheckBox* chkPinMame = nullptr;
    QCheckBox* chkFavorite = nullptr;
    QPushButton* cmdChange = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdDelete = nullptr;
    QPushButton* Command2 = nullptr;
    QPushButton* Command3 = nullptr;
    QPushButton* Command4 = nullptr;
    QPushButton* cmdReadInfo = nullptr;
    QPushButton* cmdReadRule = nullptr;
    QPushButton* cmdSaveRules = nullptr;
    QPushButton* cmdCancelRules = nullptr;
    PictureBox* imgShot = nullptr;
    PictureBox* imgFlyer = nullptr;
    PictureBox* imgRules = nullptr;

public Q_SLOTS:
    void ClearDetails();
    void ShowDetails(const QString& fileName);
    // lblComments := the notes preview of that table.
    void showNotesPreview(const QString& fileName);
    void SetEditMode(bool dirty);

    void cmdChange_Click();
    void cmdCancel_Click();
    void cmdDelete_Click();
    void cmdReadRule_Click();
    void cmdSaveRules_Click();
    void Command2_Click();
    void Command3_Click();
    void Command4_Click();
    void mnuAddit_Click();

Q_SIGNALS:
    // "View Table Info from VPT": the main window opens the table information window.
    void readInfoRequested();
    // The edit state was entered (true) or left (false).
    void editModeChanged(bool dirty);

private:
    void buildPicturePages();
    QWidget* buildDetailsPage();
    QWidget* buildRulesPage();
    QLineEdit* lineBox(int index);
    QPlainTextEdit* textBox(int index);
    QLabel* caption(const QString& text, QWidget* buddy);
    void setBox(int index, const QString& text);
    void onEdited();
    void choosePicture(int index, const QString& title);
    // Shows a refused write in the application's words; the boxes keep what was typed.
    void reportRefused(const DbError& error);
    // False with a message when the text of the box is not a record key.
    bool shownId(qint64* id) const;
    // What txtDet(0..12) hold, for the record editor.
    std::array<QString, 13> boxTexts() const;
    void setCommentsText(const QString& text);
    // The table to fill the panel from again after Save or Cancel: the selected
    // table node, or the shown row's file when a detail line is selected.
    QString refillFileName() const;

    AppContext& m_ctx;
    DetailsHost& m_host;
    ScreenshotLoader m_loadScreenshot;
    QPointer<QLabel> lblComments;
    QPointer<QLabel> pnlAlert;
    std::array<bool, 13> m_crlf{}; // multi-line box was filled with CR LF text
    std::array<QString, 13> m_loadedText{};
    QString
        m_shownFileName; // what the panel was last filled for   // a multi-line box's text exactly as it was put there
    bool m_loading = false;
    bool m_dirty = false;
    bool m_hostReady = false;
};

} // namespace ludora
