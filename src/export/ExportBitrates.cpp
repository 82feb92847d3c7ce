#include "export/ExportBitrates.h"

namespace gf {

qint64 exportBitrate(const QString &quality)
{
    for (const ExportBitrate &entry : EXPORT_BITRATES) {
        if (quality == QLatin1String(entry.quality))
            return entry.bitsPerSecond;
    }
    return 0;
}

} // namespace gf
