#pragma once
// The drag types the flow panel accepts: library tools and stills, each a plain string item.

#include <QMimeData>
#include <QString>
#include <memory>
#include <optional>

namespace flow_mime {

// A tool library payload: "lut-file:<path>", "cst", "log-wheels", "basic" or a tool id.
inline const QString toolType = QStringLiteral("com.quorinpro.flow-tool");
// A still's id as UUID text.
inline const QString stillType = QStringLiteral("com.quorinpro.still");

std::unique_ptr<QMimeData> toolData(const QString& payload);
// The string item of a type; none when the data does not carry the type.
std::optional<QString> text(const QMimeData* data, const QString& type);

} // namespace flow_mime
