#include "history/ui/frmstatistics.h"

#include "core/appcontext.h"
#include "catalogue/dberror.h"
#include "ui/prompts.h"
#include "ui/screenfit.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QHorizontalBarSeries>
#include <QLabel>
#include <QLineSeries>
#include <QLocale>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QValueAxis>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace ludora {

namespace {

constexpr int kLabelChars = 22;

QString shortLabel(const QString& text)
{
    return text.size() > kLabelChars ? text.left(kLabelChars - 1) + QChar(0x2026) : text;
}

QString hoursText(qint64 seconds)
{
    return QLocale().toString(hoursOf(seconds), 'f', 1);
}

QChart* newChart(const QString& title)
{
    auto* chart = new QChart;
    chart->setTitle(title);
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->legend()->setVisible(false);
    chart->setMargins(QMargins(4, 4, 4, 4));
    return chart;
}

// A value axis from 0 with a round top. Counts (whole) step by whole numbers;
// hours get as many decimals as their steps need, so short times do not read
// "0.0" at every tick.
QValueAxis* valueAxis(double max, const QString& title, bool whole = false)
{
    auto* axis = new QValueAxis;
    axis->setTitleText(title);
    if (whole) {
        const double top = std::max(1.0, std::ceil(max * 1.1));
        double step = std::pow(10.0, std::floor(std::log10(std::max(1.0, top / 5))));
        for (const double factor : {1.0, 2.0, 5.0, 10.0})
            if (top / (step * factor) <= 6) {
                step *= factor;
                break;
            }
        axis->setRange(0, std::ceil(top / step) * step);
        axis->setTickType(QValueAxis::TicksDynamic);
        axis->setTickAnchor(0);
        axis->setTickInterval(step);
        axis->setLabelFormat(QStringLiteral("%.0f"));
        return axis;
    }
    axis->setRange(0, max > 0 ? max * 1.1 : 1.0);
    axis->applyNiceNumbers();
    const double interval = (axis->max() - axis->min()) / std::max(1, axis->tickCount() - 1);
    const int decimals = interval >= 1 ? 0 : std::min(3, int(std::ceil(-std::log10(interval) - 1e-9)));
    axis->setLabelFormat(QStringLiteral("%.%1f").arg(decimals));
    return axis;
}

// Bars of one value per label; horizontal bars list the first label at the top.
QChart* barChart(const QString& title, const QStringList& labels, const QList<double>& values, bool horizontal,
                 const QString& valueTitle)
{
    QChart* chart = newChart(title);
    auto* set = new QBarSet(valueTitle);
    QStringList categories;
    double max = 0;
    for (qsizetype i = 0; i < labels.size(); ++i) {
        const qsizetype at = horizontal ? labels.size() - 1 - i : i;
        *set << values[at];
        categories << shortLabel(labels[at]);
        max = std::max(max, values[at]);
    }
    QAbstractBarSeries* series = horizontal ? static_cast<QAbstractBarSeries*>(new QHorizontalBarSeries)
                                            : static_cast<QAbstractBarSeries*>(new QBarSeries);
    series->append(set);
    series->setBarWidth(0.7);
    chart->addSeries(series);
    auto* categoryAxis = new QBarCategoryAxis;
    categoryAxis->append(categories);
    if (horizontal && categories.size() > 10) {
        // Twenty names one under the other: a smaller type keeps each whole at the default size.
        QFont small = categoryAxis->labelsFont();
        small.setPointSizeF(small.pointSizeF() * 0.85);
        categoryAxis->setLabelsFont(small);
    }
    QValueAxis* axis = valueAxis(max, valueTitle, valueTitle != QLatin1String("Hours"));
    chart->addAxis(categoryAxis, horizontal ? Qt::AlignLeft : Qt::AlignBottom);
    chart->addAxis(axis, horizontal ? Qt::AlignBottom : Qt::AlignLeft);
    series->attachAxis(categoryAxis);
    series->attachAxis(axis);
    return chart;
}

QTableWidget* numbersTable(const QString& name, const QStringList& headers)
{
    auto* table = new QTableWidget(0, int(headers.size()));
    table->setObjectName(name);
    table->setHorizontalHeaderLabels(headers);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->verticalHeader()->setVisible(false);
    table->setWordWrap(false);
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 6);
    table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int c = 1; c < headers.size(); ++c)
        table->horizontalHeader()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    return table;
}

// The first column is a name, the others numbers, unless the last is a text too.
void addRow(QTableWidget* table, const QStringList& cells, bool lastIsText = false)
{
    const int row = table->rowCount();
    table->insertRow(row);
    for (int c = 0; c < cells.size(); ++c) {
        auto* item = new QTableWidgetItem(cells[c]);
        if (c > 0 && !(lastIsText && c == cells.size() - 1))
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        item->setToolTip(cells[c]);
        table->setItem(row, c, item);
    }
}

} // namespace

frmStatistics::frmStatistics(AppContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("frmStatistics"));
    setWindowTitle(QStringLiteral("Statistics"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    resizeWithinScreen(this, QSize(960, 620));

    auto* layout = new QVBoxLayout(this);
    lblTotals = new QLabel;
    lblTotals->setObjectName(QStringLiteral("lblTotals"));
    layout->addWidget(lblTotals);

    tabPages = new QTabWidget;
    tabPages->setObjectName(QStringLiteral("tabPages"));
    const QList<QPair<QString, QStringList>> pages = {
        {QStringLiteral("&Months"), {QStringLiteral("Month"), QStringLiteral("Plays"), QStringLiteral("Hours")}},
        {QStringLiteral("&Tables"), {QStringLiteral("Table"), QStringLiteral("Plays"), QStringLiteral("Time played")}},
        {QStringLiteral("Ma&kers"), {QStringLiteral("Maker"), QStringLiteral("Plays"), QStringLiteral("Hours")}},
        {QStringLiteral("&Decades"), {QStringLiteral("Decade"), QStringLiteral("Plays"), QStringLiteral("Hours")}},
        {QStringLiteral("&Failed Starts"),
         {QStringLiteral("Reason"), QStringLiteral("Starts"), QStringLiteral("Most often")}},
    };
    const QStringList names = {QStringLiteral("Months"), QStringLiteral("Tables"), QStringLiteral("Makers"),
                               QStringLiteral("Decades"), QStringLiteral("Failures")};
    for (qsizetype i = 0; i < pages.size(); ++i) {
        auto* splitter = new QSplitter(Qt::Horizontal);
        auto* view = new QChartView;
        view->setObjectName(QStringLiteral("chart") + names[i]);
        view->setRenderHint(QPainter::Antialiasing);
        view->setMinimumWidth(320);
        QTableWidget* table = numbersTable(QStringLiteral("table") + names[i], pages[i].second);
        table->setMinimumWidth(220);
        splitter->addWidget(view);
        splitter->addWidget(table);
        splitter->setStretchFactor(0, 3);
        splitter->setStretchFactor(1, 2);
        splitter->setSizes({3000, 2000});
        tabPages->addTab(splitter, pages[i].first);
        charts << view;
        tables << table;
    }
    layout->addWidget(tabPages, 1);

    auto* buttons = new QDialogButtonBox;
    QPushButton* close = buttons->addButton(QStringLiteral("&Close"), QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("cmdClose"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

bool frmStatistics::load()
{
    DbError error;
    std::optional<PlayStatistics> stats =
        m_ctx.catalogue ? readPlayStatistics(*m_ctx.catalogue, m_ctx.now().date(), &error) : std::nullopt;
    if (!stats) {
        if (m_ctx.prompts)
            m_ctx.prompts->message(parentWidget(), error.description, applicationTitle(), PromptIcon::Critical,
                                   PromptButtons::Ok);
        return false;
    }
    m_stats = std::move(*stats);
    fill();
    return true;
}

void frmStatistics::fill()
{
    const QLocale locale;
    lblTotals->setText(QStringLiteral("%1 plays, %2 hours played (%3), %4 failed starts")
                           .arg(locale.toString(m_stats.plays), hoursText(m_stats.seconds),
                                durationText(m_stats.seconds), locale.toString(m_stats.failed)));
    for (QTableWidget* t : tables)
        t->setRowCount(0);

    // Months: hours as bars, plays as a line on an axis of their own.
    {
        QStringList labels;
        auto* hours = new QBarSet(QStringLiteral("Hours"));
        auto* plays = new QLineSeries;
        plays->setName(QStringLiteral("Plays"));
        double maxHours = 0;
        qint64 maxPlays = 0;
        for (qsizetype i = 0; i < m_stats.months.size(); ++i) {
            const PlayStatistics::Month& m = m_stats.months[i];
            labels << locale.toString(m.month, QStringLiteral("MMM yy"));
            *hours << hoursOf(m.seconds);
            plays->append(double(i), double(m.plays));
            maxHours = std::max(maxHours, hoursOf(m.seconds));
            maxPlays = std::max(maxPlays, m.plays);
            addRow(tables[0],
                   {locale.toString(m.month, QStringLiteral("MMMM yyyy")), locale.toString(m.plays),
                    hoursText(m.seconds)});
        }
        QChart* chart = newChart(QStringLiteral("Hours and plays by month"));
        chart->legend()->setVisible(true);
        chart->legend()->setAlignment(Qt::AlignBottom);
        auto* bars = new QBarSeries;
        bars->append(hours);
        chart->addSeries(bars);
        chart->addSeries(plays);
        auto* monthAxis = new QBarCategoryAxis;
        monthAxis->append(labels);
        monthAxis->setLabelsAngle(-90);
        QValueAxis* hourAxis = valueAxis(maxHours, QStringLiteral("Hours"));
        QValueAxis* playAxis = valueAxis(double(maxPlays), QStringLiteral("Plays"), true);
        chart->addAxis(monthAxis, Qt::AlignBottom);
        chart->addAxis(hourAxis, Qt::AlignLeft);
        chart->addAxis(playAxis, Qt::AlignRight);
        bars->attachAxis(monthAxis);
        bars->attachAxis(hourAxis);
        plays->attachAxis(monthAxis);
        plays->attachAxis(playAxis);
        charts[0]->setChart(chart);
    }

    QStringList labels;
    QList<double> values;
    for (const history::TableTotals& t : m_stats.longest) {
        const QString name = t.displayName.isEmpty() ? QStringLiteral("(ID %1)").arg(t.tableId) : t.displayName;
        labels << name;
        values << hoursOf(t.seconds);
        addRow(tables[1], {name, locale.toString(t.plays), durationText(t.seconds)});
    }
    charts[1]->setChart(barChart(QStringLiteral("The %1 tables played longest").arg(PlayStatistics::kLongestTables),
                                 labels, values, true, QStringLiteral("Hours")));

    const auto groupPage = [&](int page, const QList<PlayStatistics::Group>& groups, const QString& title,
                               bool horizontal) {
        QStringList groupLabels;
        QList<double> groupValues;
        for (const PlayStatistics::Group& g : groups) {
            groupLabels << g.label;
            groupValues << hoursOf(g.seconds);
            addRow(tables[page], {g.label, locale.toString(g.plays), hoursText(g.seconds)});
        }
        charts[page]->setChart(barChart(title, groupLabels, groupValues, horizontal, QStringLiteral("Hours")));
    };
    groupPage(2, m_stats.byCompany, QStringLiteral("Time by maker"), true);
    groupPage(3, m_stats.byDecade, QStringLiteral("Time by decade of the machine"), false);

    labels.clear();
    values.clear();
    for (const PlayStatistics::FailureGroup& f : m_stats.failures) {
        labels << f.label;
        values << double(f.count);
        addRow(tables[4], {f.label, locale.toString(f.count), f.commonest}, true);
    }
    charts[4]->setChart(
        barChart(QStringLiteral("Failed starts by reason"), labels, values, true, QStringLiteral("Starts")));
    // The reasons are the long texts here.
    tables[4]->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    tables[4]->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
}

void showStatisticsWindow(AppContext& ctx, QWidget* owner)
{
    frmStatistics window(ctx, owner);
    if (window.load())
        window.exec();
}

} // namespace ludora
