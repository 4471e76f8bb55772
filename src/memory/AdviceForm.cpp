#include "AdviceForm.h"

#include "core/MainDM.h"
#include "core/Modal.h"

#include <QChart>
#include <QChartView>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QScatterSeries>
#include <QValueAxis>
#include <QVBoxLayout>

#include <cmath>

namespace Memory {

namespace {

struct AdviceText
{
    const char *caption;
    const char *axisY;
    const char *axisX;
    const char *sql;
    const char *size;
    const char *estimate;
    const char *factor;
};

// In the order of TAdviceKind.
const AdviceText adviceTexts[] = {
    {"Совет установки размера SGA", "Коэффициент изменения DB Time", "Размер SGA (Мб)",
     " SELECT sga_size, sga_size_factor, estd_db_time_factor\n"
     "   FROM v$sga_target_advice",
     "sga_size", "estd_db_time_factor", "sga_size_factor"},
    {"Совет установки размера буферного кэша",
     "Коэффициент изменения числа операций физических чтений", "Размер буферного кэша (Мб)",
     "SELECT   size_for_estimate, size_factor, estd_physical_read_factor\n"
     "  FROM   v$db_cache_advice\n"
     " WHERE       name = 'DEFAULT'\n"
     "         AND advice_status = 'ON'\n"
     "         AND block_size = (SELECT   VALUE\n"
     "                             FROM   v$parameter\n"
     "                            WHERE   name = 'db_block_size')",
     "size_for_estimate", "estd_physical_read_factor", "size_factor"},
    {"Совет установки размера разделяемого пула", "Коэффициент изменения времени разбора",
     "Размер разделяемого пула (Мб)",
     "SELECT   shared_pool_size_for_estimate, estd_lc_time_saved_factor,\n"
     "         shared_pool_size_factor\n"
     "  FROM   v$shared_pool_advice",
     "shared_pool_size_for_estimate", "estd_lc_time_saved_factor", "shared_pool_size_factor"},
    {"Совет установки размера Java пула", "Коэффициент изменения времени разбора",
     "Размер Java пула (Мб)",
     "SELECT   java_pool_size_for_estimate, estd_lc_time_saved_factor,\n"
     "         java_pool_size_factor\n"
     "  FROM   v$java_pool_advice",
     "java_pool_size_for_estimate", "estd_lc_time_saved_factor", "java_pool_size_factor"},
    {"Совет установки размера Streams пула", "Коэффициент изменения времени сброса",
     "Размер Streams пула (Мб)",
     "SELECT   streams_pool_size_for_estimate, estd_spill_time,\n"
     "         streams_pool_size_factor\n"
     "  FROM   v$streams_pool_advice",
     "streams_pool_size_for_estimate", "estd_spill_time", "streams_pool_size_factor"},
    {"Совет установки размера PGA", "Процент эффективности", "Размер PGA (Мб)",
     " SELECT pga_target_for_estimate/1024/1024 pga_target_for_estimate,\n"
     "        pga_target_factor,estd_pga_cache_hit_percentage\n"
     "   FROM v$pga_target_advice",
     "pga_target_for_estimate", "estd_pga_cache_hit_percentage", "pga_target_factor"},
};

const AdviceText &textOf(TAdviceKind kind)
{
    return adviceTexts[int(kind)];
}

QString sizeText(double megabytes)
{
    return QString::number(megabytes) + QStringLiteral(" Мб");
}

QLabel *colourSquare(const QColor &colour, QWidget *parent)
{
    auto *square = new QLabel(parent);
    square->setFixedSize(12, 12);
    square->setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid gray;")
                              .arg(colour.name()));
    return square;
}

void fitAxis(QValueAxis *axis, double low, double high)
{
    // A level curve still gets a band to be drawn in.
    const double margin = high > low ? (high - low) * 0.05 : qMax(std::abs(high) * 0.05, 0.5);
    axis->setRange(low - margin, high + margin);
}

} // namespace

TAdviceSizes AdviceSizes(TAdviceKind kind, const QVector<TAdvicePoint> &points)
{
    TAdviceSizes sizes;
    double best = 0;
    for (const TAdvicePoint &point : points) {
        if (point.factor == 1)
            sizes.current = point.size;
        if (kind == TAdviceKind::PgaTarget) {
            const double hit = std::trunc(point.estimate);
            if (hit > best) {
                best = hit;
                sizes.recommended = point.size;
            }
        } else if (point.estimate == 1 && sizes.recommended == 0) {
            sizes.recommended = point.size;
        }
    }
    return sizes;
}

TAdviceForm::TAdviceForm(TAdviceKind kind, QWidget *parent)
    : QDialog(parent)
    , m_kind(kind)
    , m_chart(new QChart)
    , m_view(new QChartView(m_chart, this))
    , m_series(new QLineSeries)
    , m_currentLine(new QLineSeries)
    , m_recommendedLine(new QLineSeries)
    , m_axisX(new QValueAxis)
    , m_axisY(new QValueAxis)
    , m_current(new QLabel(this))
    , m_recommended(new QLabel(this))
    , m_ok(new QPushButton(QStringLiteral("Изменить"), this))
    , m_cancel(new QPushButton(QStringLiteral("Отмена"), this))
{
    const AdviceText &text = textOf(kind);
    setWindowTitle(QString::fromUtf8(text.caption));
    m_chart->legend()->hide();
    m_axisX->setTitleText(QString::fromUtf8(text.axisX));
    m_axisY->setTitleText(QString::fromUtf8(text.axisY));
    m_axisX->setLabelFormat(QStringLiteral("%.0f"));
    m_axisY->setLabelFormat(QStringLiteral("%.4g"));
    m_chart->addAxis(m_axisX, Qt::AlignBottom);
    m_chart->addAxis(m_axisY, Qt::AlignLeft);
    m_currentLine->setPen(QPen(Qt::blue, 1));
    m_recommendedLine->setPen(QPen(QColor(0, 160, 0), 1));
    m_series->setPen(QPen(QColor(200, 60, 0), 2));
    auto *markers = new QScatterSeries;
    markers->setMarkerShape(QScatterSeries::MarkerShapeRectangle);
    markers->setMarkerSize(4);
    markers->setColor(QColor(200, 60, 0));
    markers->setBorderColor(QColor(200, 60, 0));
    for (QXYSeries *series : {static_cast<QXYSeries *>(m_series), static_cast<QXYSeries *>(markers),
                              static_cast<QXYSeries *>(m_currentLine),
                              static_cast<QXYSeries *>(m_recommendedLine)}) {
        m_chart->addSeries(series);
        series->attachAxis(m_axisX);
        series->attachAxis(m_axisY);
    }
    m_view->setRenderHint(QPainter::Antialiasing);
    m_view->setMinimumSize(520, 340);
    resize(760, 560);

    auto *legend = new QHBoxLayout;
    legend->addWidget(colourSquare(Qt::blue, this));
    legend->addWidget(m_current);
    legend->addSpacing(24);
    legend->addWidget(colourSquare(QColor(0, 160, 0), this));
    legend->addWidget(m_recommended);
    legend->addStretch(1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_view, 1);
    layout->addLayout(legend);
    layout->addLayout(buttons);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    loadAdvice();
    for (const TAdvicePoint &point : std::as_const(m_points))
        markers->append(point.size, point.estimate);
    drawChart();
}

void TAdviceForm::loadAdvice()
{
    const AdviceText &text = textOf(m_kind);
    Oracle::ResultSet result;
    if (Core::MainDM->SelectRows(QString::fromUtf8(text.sql), result)) {
        const int size = result.columnIndex(QLatin1String(text.size));
        const int estimate = result.columnIndex(QLatin1String(text.estimate));
        const int factor = result.columnIndex(QLatin1String(text.factor));
        for (const auto &row : std::as_const(result.rows)) {
            if (size < 0 || estimate < 0 || factor < 0)
                break;
            m_points.append({row[size].toDouble(), row[estimate].toDouble(),
                             row[factor].toDouble()});
        }
    }
    m_sizes = AdviceSizes(m_kind, m_points);
    m_current->setText(QStringLiteral("Текущее значение: ") + sizeText(m_sizes.current));
    m_recommended->setText(QStringLiteral("Рекомендуемое значение: ") +
                           sizeText(m_sizes.recommended));
    m_ok->setEnabled(m_sizes.recommended > 0 && m_sizes.recommended != m_sizes.current);
}

void TAdviceForm::drawChart()
{
    if (m_points.isEmpty())
        return;
    double minX = m_points.first().size, maxX = minX;
    double minY = m_points.first().estimate, maxY = minY;
    for (const TAdvicePoint &point : std::as_const(m_points)) {
        m_series->append(point.size, point.estimate);
        minX = qMin(minX, point.size);
        maxX = qMax(maxX, point.size);
        minY = qMin(minY, point.estimate);
        maxY = qMax(maxY, point.estimate);
    }
    fitAxis(m_axisX, minX, maxX);
    fitAxis(m_axisY, minY, maxY);
    markSize(m_currentLine, m_sizes.current);
    markSize(m_recommendedLine, m_sizes.recommended);
}

// A vertical line across the plot area at the size.
void TAdviceForm::markSize(QLineSeries *line, double size)
{
    line->clear();
    if (size <= 0)
        return;
    line->append(size, m_axisY->min());
    line->append(size, m_axisY->max());
}

bool TAdviceForm::Execute(TAdviceKind kind, double &recommendedMb)
{
    TAdviceForm dialog(kind);
    if (Core::execModal(dialog) != QDialog::Accepted)
        return false;
    recommendedMb = dialog.RecommendedSize();
    return true;
}

} // namespace Memory
