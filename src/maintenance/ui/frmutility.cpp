#include "maintenance/ui/frmutility.h"

#include "core/appcontext.h"
#include "catalogue/dberror.h"
#include "maintenance/resetpaths.h"
#include "ui/mainwindowapi.h"
#include "ui/prompts.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace ludora {

namespace {

struct TypeOption {
    const char* caption;
    PathType type;
};

constexpr std::array<TypeOption, 4> kTypes{{
    {"Tables (File Names)", PathType::Table},
    {"Picture", PathType::Picture},
    {"Flyers", PathType::Flyer},
    {"Rules", PathType::Rules},
}};

} // namespace

frmUtility::frmUtility(AppContext& ctx, MainWindowApi* main, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_main(main)
{
    setObjectName(QStringLiteral("frmUtility"));
    setWindowTitle(QStringLiteral("Global Path Change"));

    auto* typeBox = new QGroupBox(QStringLiteral("Path type"), this);
    typeBox->setObjectName(QStringLiteral("fraType"));
    auto* typeLayout = new QVBoxLayout(typeBox);
    auto* group = new QButtonGroup(this);
    for (size_t i = 0; i < optType.size(); ++i) {
        optType[i] = new QRadioButton(QString::fromLatin1(kTypes[i].caption), typeBox);
        optType[i]->setObjectName(QStringLiteral("optType%1").arg(i));
        optType[i]->setProperty("tag", pathTypeTag(kTypes[i].type));
        group->addButton(optType[i], int(i));
        typeLayout->addWidget(optType[i]);
    }
    optType[0]->setChecked(true);

    lblExisting = new QLabel(QStringLiteral("Existing Path"), this);
    lblExisting->setObjectName(QStringLiteral("lblExisting"));
    txtExisting = new QLineEdit(this);
    txtExisting->setObjectName(QStringLiteral("txtExisting"));
    txtExisting->setMinimumWidth(340);
    lblExisting->setBuddy(txtExisting);
    lblNew = new QLabel(QStringLiteral("New Path"), this);
    lblNew->setObjectName(QStringLiteral("lblNew"));
    txtNew = new QLineEdit(this);
    txtNew->setObjectName(QStringLiteral("txtNew"));
    lblNew->setBuddy(txtNew);

    auto* form = new QFormLayout;
    form->addRow(lblExisting, txtExisting);
    form->addRow(lblNew, txtNew);

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    CancelButton->setAutoDefault(false);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(OKButton, QDialogButtonBox::AcceptRole);
    buttons->addButton(CancelButton, QDialogButtonBox::RejectRole);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(typeBox);
    layout->addLayout(form);
    layout->addStretch(1);
    layout->addWidget(buttons);

    connect(OKButton, &QPushButton::clicked, this, &frmUtility::OKButton_Click);
    connect(CancelButton, &QPushButton::clicked, this, &frmUtility::CancelButton_Click);
    txtExisting->setFocus();
}

QString frmUtility::selectedTag() const
{
    for (QRadioButton* b : optType)
        if (b->isChecked())
            return b->property("tag").toString();
    return pathTypeTag(PathType::Table);
}

void frmUtility::OKButton_Click()
{
    if (txtExisting->text().trimmed().isEmpty() || txtNew->text().trimmed().isEmpty()) {
        if (m_ctx.prompts)
            m_ctx.prompts->message(this, QStringLiteral("Both EXISTING and NEW paths are required!"), windowTitle(),
                                   PromptIcon::Warning, PromptButtons::Ok);
        accept();
        return;
    }

    DbError error;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto result =
        ResetPaths(*m_ctx.catalogue, *pathTypeFromTag(selectedTag()), txtExisting->text(), txtNew->text(), &error);
    QApplication::restoreOverrideCursor();
    if (!result) {
        if (m_ctx.prompts)
            m_ctx.prompts->message(this, error.description, applicationTitle(), PromptIcon::Critical,
                                   PromptButtons::Ok);
    } else {
        if (!result->catalogueEmpty && m_ctx.prompts)
            m_ctx.prompts->message(this, QStringLiteral("Paths Changed"), QStringLiteral("Reset Paths"),
                                   PromptIcon::Information, PromptButtons::Ok);
        if (m_main)
            m_main->cmdGO_Click();
    }
    accept();
}

void frmUtility::CancelButton_Click()
{
    reject();
}

} // namespace ludora
