#pragma once

#include <QColor>
#include <QHeaderView>
#include <QString>
#include <QVector>

namespace finctb::grid {

// A flat two-row horizontal header: band captions on the upper row, each over the
// sections of its band and painted in the band's colour, and the column captions below.
// Clicks and resizing work on the lower row only.
class BandedHeader final : public QHeaderView
{
    Q_OBJECT

public:
    struct Band
    {
        QString caption;
        QColor color; // invalid: the default header colour
    };
    struct Section
    {
        int band = -1; // -1: under no band
        Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
        QColor color; // invalid: the default header colour
    };

    explicit BandedHeader(QWidget* parent = nullptr);

    void setBands(const QVector<Band>& bands, const QVector<Section>& sections);
    int bandRowHeight() const;
    // The viewport span of a band's sections: x and width (width 0 when it has none).
    QPair<int, int> bandSpan(int band) const;

    static QColor defaultColor();
    static QColor lineColor();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    bool inBandRow(const QMouseEvent* event) const;
    int rowHeight() const;
    void paintCell(QPainter& painter, const QRect& rect, const QColor& color, const QString& text,
                   Qt::Alignment alignment, int rightMargin = 0) const;

    QVector<Band> bands_;
    QVector<Section> sections_;
    bool pressedInBandRow_ = false;
};

} // namespace finctb::grid
