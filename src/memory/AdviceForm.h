#pragma once

#include <QDialog>
#include <QVector>

class QChart;
class QChartView;
class QLabel;
class QLineSeries;
class QPushButton;
class QValueAxis;

namespace Memory {

enum class TAdviceKind { SgaTarget, BufferCache, SharedPool, JavaPool, StreamsPool, PgaTarget };

// One row of an advice view: a size in megabytes, the estimate at that size and the size's
// factor of the current one.
struct TAdvicePoint
{
    double size = 0;
    double estimate = 0;
    double factor = 0;
};

struct TAdviceSizes
{
    double current = 0;     // megabytes; 0 when no row has the factor 1
    double recommended = 0; // megabytes; 0 when the advice has none
};

// The current size (the last row of factor exactly 1) and the recommended one: for the PGA
// the first row whose whole hit percentage beats every earlier row's, for the others the
// first row whose estimate is exactly 1. Rows are taken in the order given.
TAdviceSizes AdviceSizes(TAdviceKind kind, const QVector<TAdvicePoint> &points);

// One of the server's advice views as a line chart with the current size marked in blue and
// the recommended one in green; "Изменить" takes the recommended size.
class TAdviceForm : public QDialog
{
    Q_OBJECT

public:
    explicit TAdviceForm(TAdviceKind kind, QWidget *parent = nullptr);

    // Shows the advice; true when "Изменить" took the recommended size (in megabytes).
    static bool Execute(TAdviceKind kind, double &recommendedMb);

    double CurrentSize() const { return m_sizes.current; }
    double RecommendedSize() const { return m_sizes.recommended; }
    const QVector<TAdvicePoint> &Points() const { return m_points; }

    QChartView *chtAdvice() const { return m_view; }
    QLineSeries *Series() const { return m_series; }
    QLabel *lCurrent() const { return m_current; }
    QLabel *lRecommended() const { return m_recommended; }
    QPushButton *btnOK() const { return m_ok; }
    QPushButton *btnCancel() const { return m_cancel; }

private:
    void loadAdvice();
    void drawChart();
    void markSize(QLineSeries *line, double size);

    TAdviceKind m_kind;
    QVector<TAdvicePoint> m_points;
    TAdviceSizes m_sizes;
    QChart *m_chart;
    QChartView *m_view;
    QLineSeries *m_series;
    QLineSeries *m_currentLine;
    QLineSeries *m_recommendedLine;
    QValueAxis *m_axisX;
    QValueAxis *m_axisY;
    QLabel *m_current;
    QLabel *m_recommended;
    QPushButton *m_ok;
    QPushButton *m_cancel;
};

} // namespace Memory
