#include "telemetry/XmlTree.h"

#include "telemetry/RideLimits.h"
#include "telemetry/RideText.h"
#include "telemetry/TelemetryLog.h"

#include <QStringConverter>


namespace gf::xml {

namespace {

// True when the prolog (before the root element) holds a document type declaration. The text is
// UTF-8 or another ASCII-compatible encoding by now.
bool declaresDtd(const QByteArray &text)
{
    std::string_view s(text.constData(), static_cast<std::size_t>(text.size()));
    if (s.starts_with("\xEF\xBB\xBF"))
        s.remove_prefix(3);
    for (;;) {
        s = trimmed(s);
        if (s.starts_with("<?")) {
            const std::size_t end = s.find("?>");
            if (end == std::string_view::npos)
                return false;
            s.remove_prefix(end + 2);
        } else if (s.starts_with("<!--")) {
            const std::size_t end = s.find("-->", 4);
            if (end == std::string_view::npos)
                return false;
            s.remove_prefix(end + 3);
        } else {
            return s.starts_with("<!DOCTYPE") || s.starts_with("<!doctype");
        }
    }
}

QString describe(const pugi::xml_parse_result &result)
{
    return QStringLiteral("%1 at byte %2").arg(QString::fromUtf8(result.description())).arg(result.offset);
}

} // namespace

bool Document::isOpenAtFault(const pugi::xml_node &node) const
{
    return !openAtFault.empty() && openAtFault.contains(node.internal_object());
}

std::unique_ptr<Document> load(QByteArray text)
{
    auto result = std::make_unique<Document>();

    // UTF-16 and UTF-32 files become UTF-8 first, so that the DTD check below sees their prolog.
    const auto encoding = QStringConverter::encodingForData(text, u'<');
    if (encoding && *encoding != QStringConverter::Utf8) {
        QStringDecoder decode(*encoding);
        const QString decoded = decode(text);
        text = decoded.toUtf8();
    }
    if (declaresDtd(text)) {
        result->refused = true;
        return result;
    }

    result->buffer = std::move(text);
    result->buffer.detach();
    // parse_default without parse_doctype: no DTD survives the check above, and none is stored.
    const unsigned options = pugi::parse_default;
    const pugi::xml_parse_result parsed = result->doc.load_buffer_inplace(
        result->buffer.data(), static_cast<std::size_t>(result->buffer.size()), options, pugi::encoding_auto);
    if (!parsed) {
        result->fault = describe(parsed);
        // The parser appends each element as it opens, so the open ones are the last path down.
        pugi::xml_node node = result->doc.last_child();
        while (node) {
            if (node.type() == pugi::node_element)
                result->openAtFault.insert(node.internal_object());
            node = node.last_child();
        }
    }
    return result;
}

std::vector<pugi::xml_node> recordElements(const Document &document, std::string_view name, const char *kind)
{
    std::vector<pugi::xml_node> records;
    if (document.refused) {
        qCWarning(lcGearframe, "%s file declares a DTD, which ride files never need; not reading it", kind);
        return records;
    }
    std::size_t cut = 0;
    forEachElement(document.doc, [&](const pugi::xml_node &e) {
        if (localName(e) != name)
            return;
        if (document.isOpenAtFault(e))
            ++cut;
        else
            records.push_back(e);
    });
    if (!document.fault.isEmpty()) {
        qCWarning(lcGearframe, "%s file is not well-formed XML (%s); keeping the %zu track points before the fault%s",
                  kind, qUtf8Printable(document.fault), records.size(),
                  cut ? ", leaving out the one it cut short" : "");
    }
    if (records.size() > MAX_RIDE_POINTS) {
        qCWarning(lcGearframe, "%s file holds %zu track points; reading the first %zu", kind, records.size(),
                  MAX_RIDE_POINTS);
        records.resize(MAX_RIDE_POINTS);
    }
    return records;
}

std::string_view localName(const pugi::xml_node &node)
{
    // One pass for both the length and the prefix: this runs for every element of a ride file.
    const char *name = node.name();
    const char *local = name;
    const char *c = name;
    for (; *c; ++c) {
        if (*c == ':')
            local = c + 1;
    }
    return std::string_view(local, static_cast<std::size_t>(c - local));
}

pugi::xml_node firstDescendant(const pugi::xml_node &root, std::string_view name)
{
    return findElement(root, [name](const pugi::xml_node &node) { return localName(node) == name; });
}

std::string_view text(const pugi::xml_node &node)
{
    return trimmed(node.text().get());
}

} // namespace gf::xml
