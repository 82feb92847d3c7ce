#pragma once

#include <QString>

namespace gf {

// The numbers and names the export panel shows and uses.

// "500 KB" below 1048576 bytes (no decimals), else "11.8 MB".
QString formatFileSize(qint64 bytes);

// Length d of the clip the panel's texts speak of: the source's duration in "full", L in
// "current-20s", 20 in the peak modes.
double exportClipLength(const QString &mode, double sourceDuration, double windowLength);

// d × (2, 8, 15, 30 or 50 Mbit/s by quality; 8 for any other) ÷ 8, rounded: the "~{n} MB" figure.
long long estimateExportMegabytes(double clipLength, const QString &quality);

// "gearframe-export.mp4" in "full", else "gearframe-export-{mode}.mp4".
QString exportFileName(const QString &mode);

// The clip-length field: the whole number of its leading digits, 20 when unreadable or 0,
// clamped to 5 … 300.
int parseClipLengthEntry(const QString &entry);

} // namespace gf
