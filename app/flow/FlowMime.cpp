/*
 * Packs a tool payload as UTF-8 bytes for a drag and reads string items back, giving none for null
 * data.
 */
#include "app/flow/FlowMime.hpp"

namespace flow_mime {

std::unique_ptr<QMimeData> toolData(const QString& payload)
{
    auto data = std::make_unique<QMimeData>();
    data->setData(toolType, payload.toUtf8());
    return data;
}

std::optional<QString> text(const QMimeData* data, const QString& type)
{
    if (!data || !data->hasFormat(type))
        return std::nullopt;
    return QString::fromUtf8(data->data(type));
}

} // namespace flow_mime
