// SPDX-License-Identifier: MIT
// The benchmark's plot; see Benchmark.h. Drawn with Qt's painter on a
// picture: the frame times as points in the order drawn, a band per leg with
// its number, the median of the whole run as a line, and the axes in ms and
// frames.
#include <QFont>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "offscreen/Benchmark.h"

namespace {

// A round step for about `count` ticks over 0..range: 1, 2 or 5 times a power of ten.
double TickStep(double range, int count)
{
    const double raw = range / count;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double m : {1.0, 2.0, 5.0})
        if (raw <= m * power)
            return m * power;
    return 10 * power;
}

}  // namespace

QImage PlotFrameTimes(const TBenchmarkReport& report, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull())
        return image;
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QFont font = p.font();
    font.setPixelSize(std::clamp(height / 45, 9, 16));
    p.setFont(font);
    const int line = p.fontMetrics().height();

    const std::vector<double> all = AllFrameTimes(report);
    const QRect area(line * 4, line * 2, std::max(1, width - line * 5), std::max(1, height - line * 5));
    const double slowest = all.empty() ? 0 : *std::max_element(all.begin(), all.end());
    const double top = std::max(1.0, slowest * 1.05);
    const double frames = static_cast<double>(std::max<size_t>(all.size(), 1));
    auto x = [&](double frame) { return area.left() + area.width() * frame / frames; };
    auto y = [&](double ms) { return area.bottom() - area.height() * ms / top; };

    p.setPen(Qt::black);
    p.drawText(QRect(0, 0, width, line * 2), Qt::AlignCenter,
               QString("streetscene --benchmark: frame times, %1 %2x%3, %4")
                   .arg(QString::fromStdString(report.Mode))
                   .arg(report.Width)
                   .arg(report.Height)
                   .arg(QString::fromStdString(report.Renderer)));

    // Legs: alternate bands, numbered at the top.
    size_t first = 0;
    for (size_t i = 0; i < report.Legs.size(); ++i) {
        const size_t count = report.Legs[i].FrameMs.size();
        const QRectF band(QPointF(x(static_cast<double>(first)), area.top()),
                          QPointF(x(static_cast<double>(first + count)), area.bottom()));
        if (i % 2)
            p.fillRect(band, QColor(238, 238, 245));
        p.setPen(QColor(90, 90, 90));
        p.drawText(band.adjusted(0, 2, 0, 0), Qt::AlignHCenter | Qt::AlignTop, QString::number(i + 1));
        first += count;
    }

    // Axes and the ms scale.
    p.setPen(QColor(200, 200, 200));
    const double step = TickStep(top, 8);
    for (double ms = 0; ms <= top; ms += step) {
        p.drawLine(QPointF(area.left(), y(ms)), QPointF(area.right(), y(ms)));
        p.setPen(Qt::black);
        p.drawText(QRectF(0, y(ms) - line / 2.0, area.left() - 4, line), Qt::AlignRight | Qt::AlignVCenter,
                   QString::number(ms));
        p.setPen(QColor(200, 200, 200));
    }
    p.setPen(Qt::black);
    p.drawRect(area);
    p.drawText(QRect(area.left(), area.bottom() + 2, area.width(), line), Qt::AlignCenter,
               QString("frame (%1 in all); legs numbered as in the table").arg(all.size()));
    p.save();
    p.translate(line, area.center().y());
    p.rotate(-90);
    p.drawText(QRect(-area.height() / 2, -line, area.height(), line * 2), Qt::AlignCenter, "frame time (ms)");
    p.restore();

    // The frames.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 90, 200));
    const double radius = std::clamp(area.width() / frames / 2, 1.0, 3.0);
    for (size_t i = 0; i < all.size(); ++i)
        p.drawEllipse(QPointF(x(static_cast<double>(i) + 0.5), y(all[i])), radius, radius);

    // The median of the run.
    const double median = Median(all);
    p.setPen(QPen(QColor(210, 40, 40), 2));
    p.drawLine(QPointF(area.left(), y(median)), QPointF(area.right(), y(median)));
    p.drawText(QRectF(area.left() + 4, y(median) - line - 2, area.width() - 8, line), Qt::AlignRight,
               QString("median %1 ms").arg(median, 0, 'f', 1));
    return image;
}
