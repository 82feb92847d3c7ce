#include "video/NameOrder.h"

#include <QCollator>

#include <algorithm>

namespace gf {

namespace {

// Qt's collator compares plain code points for the C locale and ignores numeric mode there; a
// machine left at LANG=C.UTF-8 would then sort clip10 before clip2. Such a user has chosen no
// language, so the neutral English rules stand in.
QLocale collationLocale()
{
    const QLocale locale;
    return locale.language() == QLocale::C ? QLocale(QLocale::English) : locale;
}

// QCollator is not safe to share across threads, and building one per comparison is slow; one per
// thread and mode, rebuilt when the default locale changes, keeps both right.
QCollator &collator(bool numeric)
{
    thread_local QCollator natural;
    thread_local QCollator plain;
    QCollator &c = numeric ? natural : plain;
    const QLocale locale = collationLocale();
    if (c.locale() != locale || c.numericMode() != numeric) {
        c = QCollator(locale);
        c.setNumericMode(numeric);
    }
    return c;
}

} // namespace

int naturalNameOrder(const VideoClip &a, const VideoClip &b)
{
    return collator(true).compare(a.name, b.name);
}

int plainNameOrder(const VideoClip &a, const VideoClip &b)
{
    return collator(false).compare(a.name, b.name);
}

QList<VideoClip> sortedByNaturalName(QList<VideoClip> clips)
{
    std::stable_sort(clips.begin(), clips.end(),
                     [](const VideoClip &a, const VideoClip &b) { return naturalNameOrder(a, b) < 0; });
    return clips;
}

QList<VideoClip> sortedByPlainName(QList<VideoClip> clips)
{
    std::stable_sort(clips.begin(), clips.end(),
                     [](const VideoClip &a, const VideoClip &b) { return plainNameOrder(a, b) < 0; });
    return clips;
}

} // namespace gf
