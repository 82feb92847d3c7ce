#include "overlay/Shadow.h"

#include <QImage>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace gf {

namespace {

// Three box blurs in a row approximate a Gaussian to within a few percent; these are their
// widths (odd) for standard deviation sigma, after Kutskir's "fastest Gaussian blur".
std::array<int, 3> boxWidthsForGauss(double sigma)
{
    constexpr int n = 3;
    const double ideal = std::sqrt(12.0 * sigma * sigma / n + 1);
    int lower = int(std::floor(ideal));
    if (lower % 2 == 0)
        --lower;
    const int upper = lower + 2;
    const double mIdeal = (12.0 * sigma * sigma - n * lower * lower - 4.0 * n * lower - 3.0 * n) / (-4.0 * lower - 4);
    const int m = int(std::lround(mIdeal));
    std::array<int, 3> widths{};
    for (int i = 0; i < n; ++i)
        widths[i] = i < m ? lower : upper;
    return widths;
}

// One box of radius r along rows, zero outside the buffer.
void boxBlurRows(const std::vector<float> &in, std::vector<float> &out, int w, int h, int r)
{
    const float norm = 1.0f / float(2 * r + 1);
    for (int y = 0; y < h; ++y) {
        const float *src = in.data() + std::size_t(y) * w;
        float *dst = out.data() + std::size_t(y) * w;
        float sum = 0;
        for (int x = 0; x < std::min(r, w); ++x)
            sum += src[x];
        for (int x = 0; x < w; ++x) {
            if (x + r < w)
                sum += src[x + r];
            if (x - r - 1 >= 0)
                sum -= src[x - r - 1];
            dst[x] = sum * norm;
        }
    }
}

// One box of radius r along columns; walks rows with a running sum per column so that memory is
// read in order.
void boxBlurColumns(const std::vector<float> &in, std::vector<float> &out, int w, int h, int r)
{
    const float norm = 1.0f / float(2 * r + 1);
    std::vector<float> sum(std::size_t(w), 0.0f);
    for (int y = 0; y < std::min(r, h); ++y) {
        const float *src = in.data() + std::size_t(y) * w;
        for (int x = 0; x < w; ++x)
            sum[x] += src[x];
    }
    for (int y = 0; y < h; ++y) {
        if (y + r < h) {
            const float *add = in.data() + std::size_t(y + r) * w;
            for (int x = 0; x < w; ++x)
                sum[x] += add[x];
        }
        if (y - r - 1 >= 0) {
            const float *sub = in.data() + std::size_t(y - r - 1) * w;
            for (int x = 0; x < w; ++x)
                sum[x] -= sub[x];
        }
        float *dst = out.data() + std::size_t(y) * w;
        for (int x = 0; x < w; ++x)
            dst[x] = sum[x] * norm;
    }
}

void gaussianBlur(std::vector<float> &buffer, int w, int h, double sigma)
{
    if (sigma < 0.2)
        return; // narrower than a pixel: nothing to see
    std::vector<float> scratch(buffer.size());
    for (const int width : boxWidthsForGauss(sigma)) {
        const int r = (width - 1) / 2;
        if (r < 1)
            continue;
        boxBlurRows(buffer, scratch, w, h, r);
        boxBlurColumns(scratch, buffer, w, h, r);
    }
}

// Working resolution divisor: rendering the mask at 1/d and scaling the blurred result back up
// costs a d-pixel box and a bilinear tent, variance d²/4, which the Gaussian absorbs once it is
// several pixels wide.
int reductionFor(double sigma)
{
    if (sigma < 6)
        return 1;
    return std::clamp(int(sigma / 3), 1, 4);
}

} // namespace

ShadowLayer renderShadow(const QPainter &painter, const QRectF &bounds, const QColor &color, qreal blur,
                         const std::function<void(QPainter &)> &paint, QPointF offset)
{
    const bool hasShadow = color.alpha() > 0 && (blur > 0 || !offset.isNull());
    if (!hasShadow || !bounds.isValid() || !painter.device())
        return {};

    const double sigma = std::max<qreal>(blur, 0) / 2;
    const QTransform toDevice = painter.combinedTransform();
    const QRectF deviceBounds = toDevice.mapRect(bounds);
    const double pad = std::ceil(3 * sigma) + 2;
    QRectF region = deviceBounds.adjusted(-pad, -pad, pad, pad);
    // Only the part that can land on the device matters; keep the blur's reach around it.
    const QRectF visible = QRectF(0, 0, painter.device()->width(), painter.device()->height())
                               .translated(-offset)
                               .adjusted(-pad, -pad, pad, pad);
    region = region.intersected(visible);
    if (region.isEmpty())
        return {};

    const int d = reductionFor(sigma);
    const double left = std::floor(region.left() / d) * d;
    const double top = std::floor(region.top() / d) * d;
    const int maskW = int(std::ceil((region.right() - left) / d));
    const int maskH = int(std::ceil((region.bottom() - top) / d));
    if (maskW <= 0 || maskH <= 0)
        return {};

    QImage mask(maskW, maskH, QImage::Format_Alpha8);
    mask.fill(0);
    // Same resolution as the target, so that fonts given in points come out the same size.
    mask.setDotsPerMeterX(qRound(painter.device()->logicalDpiX() / 0.0254));
    mask.setDotsPerMeterY(qRound(painter.device()->logicalDpiY() / 0.0254));
    {
        QPainter maskPainter(&mask);
        maskPainter.setRenderHints(painter.renderHints());
        maskPainter.setTransform(toDevice * QTransform::fromTranslate(-left, -top) * QTransform::fromScale(1.0 / d, 1.0 / d));
        paint(maskPainter);
    }

    std::vector<float> alpha(std::size_t(maskW) * maskH);
    for (int y = 0; y < maskH; ++y) {
        const uchar *line = mask.constScanLine(y);
        std::copy(line, line + maskW, alpha.begin() + std::ptrdiff_t(y) * maskW);
    }
    const double reducedSigma = std::sqrt(std::max(0.0, sigma * sigma - d * d / 4.0)) / d;
    gaussianBlur(alpha, maskW, maskH, reducedSigma);

    ShadowLayer layer{QImage(maskW, maskH, QImage::Format_ARGB32_Premultiplied),
                      QRectF(left + offset.x(), top + offset.y(), double(maskW) * d, double(maskH) * d)};
    const double ca = color.alphaF() * 255.0;
    const double cr = color.redF() * color.alphaF() * 255.0;
    const double cg = color.greenF() * color.alphaF() * 255.0;
    const double cb = color.blueF() * color.alphaF() * 255.0;
    for (int y = 0; y < maskH; ++y) {
        auto *out = reinterpret_cast<QRgb *>(layer.image.scanLine(y));
        const float *a = alpha.data() + std::size_t(y) * maskW;
        for (int x = 0; x < maskW; ++x) {
            const double v = std::clamp(double(a[x]), 0.0, 255.0) / 255.0;
            out[x] = qRgba(int(cr * v + 0.5), int(cg * v + 0.5), int(cb * v + 0.5), int(ca * v + 0.5));
        }
    }
    return layer;
}

void paintShadow(QPainter &painter, const ShadowLayer &shadow)
{
    if (shadow.isNull())
        return;
    painter.save();
    painter.resetTransform();
    if (QRectF(shadow.target.topLeft().toPoint(), shadow.image.size()) == shadow.target) {
        painter.drawImage(shadow.target.topLeft().toPoint(), shadow.image);
    } else {
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.drawImage(shadow.target, shadow.image);
    }
    painter.restore();
}

void paintWithShadow(QPainter &painter, const QRectF &bounds, const QColor &color, qreal blur,
                     const std::function<void(QPainter &)> &paint, QPointF offset)
{
    paintShadow(painter, renderShadow(painter, bounds, color, blur, paint, offset));
    paint(painter);
}

} // namespace gf
