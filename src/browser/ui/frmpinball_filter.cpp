// The filter and order controls and the apply command of the main window.

#include "core/appcontext.h"
#include "browser/filterkinds.h"
#include "browser/ui/frmpinball.h"
#include "browser/ui/treerows.h"
#include "catalogue/catalogdates.h"
#include "catalogue/cataloguedatabase.h"
#include "ui/prompts.h"

#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>

namespace ludora {

namespace {

// Only while the button can be pressed: a disabled button keeps the style's
// disabled look, pending or not.
const QString kHighlightedGo =
    QStringLiteral("QPushButton:enabled { background-color: #ffb400; color: #1a1a1a; font-weight: bold;"
                   " border: 1px solid #b37400; border-radius: 3px; padding: 3px 12px; }"
                   "QPushButton:enabled:hover { background-color: #ffc533; }"
                   "QPushButton:enabled:pressed { background-color: #e6a200; }"
                   "QPushButton:enabled:focus { border: 2px solid #1a1a1a; }");

} // namespace

const FilterKind* frmPinball::chosenKind() const
{
    return cboFilter->currentIndex() >= 0 ? findFilterKind(cboFilter->currentData().toString()) : nullptr;
}

bool frmPinball::valueFrameVisible() const
{
    return !fraFilter->isHidden();
}

void frmPinball::MarkSelectionChanged(bool flag)
{
    m_selectionChanged = flag;
    cmdGo->setProperty("pending", flag);
    updateGoLook();
}

void frmPinball::sizeToolbarForWidestLook()
{
    // Refresh Tree is as wide as its pending (bold) look from the start, and the
    // Order box as wide as its longest field: neither moves what stands beside it.
    cmdGo->ensurePolished();
    const int plain = cmdGo->sizeHint().width();
    cmdGo->setStyleSheet(kHighlightedGo);
    cmdGo->ensurePolished();
    const int pending = cmdGo->sizeHint().width();
    cmdGo->setStyleSheet(QString());
    cmdGo->setMinimumWidth(std::max(plain, pending));
    qsizetype longest = 0;
    for (const QString& field : orderFields())
        longest = std::max(longest, field.size());
    cboOrder->setMinimumContentsLength(int(longest));
}

void frmPinball::updateGoLook()
{
    // The pending look only on a button that can be pressed (the style sheet
    // keeps its bold font after the button is disabled, so it goes entirely).
    cmdGo->setStyleSheet(m_selectionChanged && cmdGo->isEnabled() ? kHighlightedGo : QString());
}

void frmPinball::reportFailure(const DbError& error)
{
    m_ctx.prompts->message(this, QString::number(error.number) + QStringLiteral(":") + error.description, caption(),
                           PromptIcon::Critical, PromptButtons::Ok);
}

void frmPinball::cboFilter_Click()
{
    cboFilterDet->setEditText(QString());
    const FilterKind* kind = chosenKind();
    if (kind && kind->takesValue()) {
        FillValueList();
    } else {
        fraFilter->hide();
        cmdOperator->hide();
        cboFilterDet->clear();
    }
    MarkSelectionChanged(true);
}

void frmPinball::FillValueList()
{
    const FilterKind* kind = chosenKind();
    if (!kind || !kind->takesValue())
        return;
    const QString text = cboFilterDet->currentText();
    cboFilterDet->clear();
    cboFilterDet->setEditText(text);

    DbError error;
    const auto column = tableColumnNamed(kind->key);
    const auto rows = column ? statements::distinctFilterValues(*m_ctx.catalogue, *column, &error)
                             : std::optional<QList<QVariant>>(QList<QVariant>());
    if (!rows) {
        m_ctx.prompts->message(this, error.description, caption(), PromptIcon::None, PromptButtons::Ok);
        return;
    }
    if (rows->isEmpty()) {
        m_ctx.prompts->message(this, QStringLiteral("The database contains no values for ") + kind->key, caption(),
                               PromptIcon::Information, PromptButtons::Ok);
        return;
    }
    QStringList items;
    items.reserve(rows->size());
    const bool isDate = kind->value == FilterKind::Value::Date;
    for (const QVariant& v : *rows)
        items.append(isDate ? generalDateText(v) : v.toString());
    cboFilterDet->addItems(items);
    cboFilterDet->setEditText(text);
    fraFilter->show();
    cmdOperator->show();
}

void frmPinball::cmdOperator_Click()
{
    ++m_operatorCounter;
    MarkSelectionChanged(true);
    cmdOperator->setText(operatorList().at(m_operatorCounter));
    if (m_operatorCounter == 4)
        m_operatorCounter = 0;
}

void frmPinball::lblDirection_Click()
{
    lblDirection->setText(lblDirection->text() == QLatin1String("Asc") ? QStringLiteral("Desc")
                                                                       : QStringLiteral("Asc"));
    MarkSelectionChanged(true);
}

bool frmPinball::validateValueBox()
{
    const FilterKind* kind = chosenKind();
    if (!kind)
        return true;
    const QString message = filterValidationMessage(*kind, cboFilterDet->currentText());
    if (message.isEmpty())
        return true;
    m_ctx.prompts->message(this, message, applicationTitle(), PromptIcon::None, PromptButtons::Ok);
    cboFilterDet->setFocus();
    if (QLineEdit* edit = cboFilterDet->lineEdit())
        edit->selectAll();
    return false;
}

bool frmPinball::closeCheckRefuses()
{
    return valueFrameVisible() && !validateValueBox();
}

void frmPinball::cmdGO_Click()
{
    ClearDetails();
    clearTree();

    // After the first scan of an empty catalogue no kind is chosen yet.
    if (!chosenKind())
        selectFilterKey(QStringLiteral("All"));

    if (valueFrameVisible() && !validateValueBox())
        return;

    const FilterKind* kind = chosenKind();
    const QString key = kind->key;
    const QString value = cboFilterDet->currentText();
    const QString op = cmdOperator->text();

    DbError error;
    const auto filter = tableFilter(key, value, op, &error);
    if (!filter) {
        reportFailure(error);
        return;
    }
    const auto any = statements::anyFilteredTable(*m_ctx.catalogue, *filter, &error);
    if (!any) {
        reportFailure(error);
        return;
    }
    if (!*any) {
        m_ctx.prompts->message(this, QStringLiteral("No matching records found"), caption(), PromptIcon::Information,
                               PromptButtons::Ok);
        setStatusPanel(1, QString());
        MarkSelectionChanged(false);
        return;
    }

    const auto order = tableOrder(cboOrder->currentText(), lblDirection->text(), &error);
    if (!order) {
        reportFailure(error);
        return;
    }
    // The rows go straight into the tree's compact form, never all held as values.
    TreeRows rows;
    const bool read = statements::forEachFilteredTable(
        *m_ctx.catalogue, *filter, *order, TreeRows::columns(),
        [&rows](const TableRecord& row) {
            rows.append(row);
            return true;
        },
        &error);
    if (!read) {
        reportFailure(error);
        return;
    }
    if (!rows.isEmpty()) {
        setStatusPanel(1, QString::number(rows.size()) + QStringLiteral(" Tables in list.  "));
        auto setApplied = [&] {
            m_appliedFilter = key;
            m_appliedValue = value;
            m_appliedOperator = op.isEmpty() ? QStringLiteral("=") : op;
        };
        setApplied();
        Refresh_Tree(rows, key);
        setApplied();
    }
    MarkSelectionChanged(false);
}

void frmPinball::RestoreFilter()
{
    const int index = cboFilter->findData(m_appliedFilter);
    if (index < 0) {
        // A filter key that names no kind (a hand-edited store): start with "All".
        if (m_restoreDepth > 0)
            return;
        m_appliedFilter = QStringLiteral("All");
        m_appliedValue.clear();
        m_appliedOperator = QStringLiteral("=");
        ++m_restoreDepth;
        RestoreFilter();
        cmdGO_Click();
        --m_restoreDepth;
        return;
    }
    cboFilter->setCurrentIndex(index);
    cboFilter->update();

    const FilterKind* kind = chosenKind();
    if (!kind->takesValue()) {
        fraFilter->hide();
        cmdOperator->hide();
        cmdOperator->setText(m_appliedOperator);
        cboFilterDet->clear();
        cboFilterDet->setEditText(QString());
        m_appliedValue.clear();
        m_appliedOperator = QStringLiteral("=");
        return;
    }
    FillValueList();
    cboFilterDet->setEditText(m_appliedValue);
    cboFilterDet->update();
}

} // namespace ludora
