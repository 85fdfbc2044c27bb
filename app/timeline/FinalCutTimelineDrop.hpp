#pragma once
// What a drag of a Final Cut project carries: FCPXML bytes under one of Final Cut's data types, or
// file URLs (text/uri-list) of which one names an .fcpxml file or an .fcpxmld bundle.

#include <QStringList>
#include <filesystem>
#include <optional>
#include <string>

class QMimeData;

struct FinalCutTimelineDrop {
    enum class Kind { xml, file };

    Kind kind = Kind::xml;
    std::string xml;            // Kind::xml
    std::filesystem::path file; // Kind::file

    static FinalCutTimelineDrop fromXml(std::string bytes) { return {Kind::xml, std::move(bytes), {}}; }
    static FinalCutTimelineDrop fromFile(std::filesystem::path file) { return {Kind::file, {}, std::move(file)}; }

    // The versioned data types, newest first ("com.apple.finalcutpro.xml.v1-20" ... "-8").
    static const QStringList& versioned();
    static const char* generic();
    static const char* fileURLs();
    // The data types (versioned, then generic), in the order they are tried.
    static const QStringList& dataTypes();
    // The data types and the file-URL type: what a drop view registers for.
    static const QStringList& types();

    // A data type is offered, or else a file URL names a document.
    static bool accepts(const QMimeData& data);
    // The first local file URL that names a document.
    static std::optional<std::filesystem::path> timelineFile(const QMimeData& data);
    // The first non-empty data of the data types, else the timeline file, else nothing.
    static std::optional<FinalCutTimelineDrop> read(const QMimeData& data);
};
