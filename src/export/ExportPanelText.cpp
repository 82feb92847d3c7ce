/*
 * Turns export settings into the sizes, lengths and file names the export panel shows, and reads
 * the panel's clip-length field.
 */
#include "export/ExportPanelText.h"

#include "telemetry/Units.h"

#include <algorithm>

namespace gf {

QString formatFileSize(qint64 bytes)
{
    // 512000 bytes gives "500 KB"; 12400000 bytes is 11.83 MiB, shown as "11.8 MB".
    if (bytes < 1048576)
        return QString::number(bytes / 1024.0, 'f', 0) + QStringLiteral(" KB");
    return formatFixed(bytes / 1048576.0, 1) + QStringLiteral(" MB");
}

double exportClipLength(const QString &mode, double sourceDuration, double windowLength)
{
    if (mode == QLatin1String("full"))
        return sourceDuration;
    if (mode == QLatin1String("current-20s"))
        return windowLength;
    return 20;
}

long long estimateExportMegabytes(double clipLength, const QString &quality)
{
    double megabits = 8;
    if (quality == QLatin1String("low"))
        megabits = 2;
    else if (quality == QLatin1String("high"))
        megabits = 15;
    else if (quality == QLatin1String("hd"))
        megabits = 30;
    else if (quality == QLatin1String("ultra"))
        megabits = 50;
    // A 20 s clip at "high" gives 20 × 15 ÷ 8 = 37.5, which rounds to 38.
    return static_cast<long long>(roundHalfUp(clipLength * megabits / 8));
}

QString exportFileName(const QString &mode)
{
    if (mode == QLatin1String("full"))
        return QStringLiteral("gearframe-export.mp4");
    return QStringLiteral("gearframe-export-%1.mp4").arg(mode);
}

int parseClipLengthEntry(const QString &entry)
{
    const QString trimmed = entry.trimmed();
    qsizetype digits = 0;
    // Only ASCII digits count, and at most nine are read so the value fits. "45s" gives 45,
    // "1234567890" reads 123456789 and clamps to 300, "3" becomes 5, and text without leading
    // digits fails to parse and gives 20.
    while (digits < trimmed.size() && trimmed.at(digits).isDigit() && trimmed.at(digits).unicode() < 128)
        ++digits;
    bool ok = false;
    const long long value = trimmed.left(std::min<qsizetype>(digits, 9)).toLongLong(&ok);
    if (!ok || value == 0)
        return 20;
    return int(std::clamp<long long>(value, 5, 300));
}

} // namespace gf
