#pragma once
// The open project's stills: its index file, the two JPEG pictures of each still and the cache of
// the small ones. Each project (Final Cut timeline) has its own index in "Projects"; the pictures
// of every project lie side by side in the stills folder. Main thread only; file work is
// synchronous and its failures stay inside (logged where they lose something).

#include <QByteArray>
#include <QImage>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/library/Still.hpp"

class StillStore {
public:
    // Width limits and JPEG qualities of the two pictures.
    static constexpr int thumbnailWidth = 480;
    static constexpr double thumbnailQuality = 0.85;
    static constexpr int pictureWidth = 3840;
    static constexpr double pictureQuality = 0.92;
    // The largest index file read.
    static constexpr size_t maxIndexBytes = size_t(256) << 20;

    explicit StillStore(std::filesystem::path directory);
    // The application's store: "Stills" beside the Final Cut link folder, made on first use.
    static StillStore& shared();

    const std::filesystem::path& directory() const { return m_directory; }
    const std::vector<Still>& stills() const { return m_stills; }
    const std::optional<std::string>& project() const { return m_project; }

    // Makes that project's stills the open ones, moving an earlier version's single index to it
    // when the project has none.
    void open(const std::optional<std::string>& project);
    Still add(const Grade& grade, const std::string& clip, const std::optional<QImage>& picture);
    // The text is stored unchanged; an unknown id changes and writes nothing.
    void rename(const Uuid& id, const std::string& name);
    // Also rewrites the index when no still has the id.
    void remove(const Uuid& id);
    // The small picture, cached once read; none when missing or unreadable (tried again next time).
    std::optional<QImage> thumbnail(const Uuid& id);
    // The full picture, read each time; the small one when it cannot be read.
    std::optional<QImage> picture(const Uuid& id);

    std::filesystem::path indexURL() const;
    std::filesystem::path thumbnailURL(const Uuid& id) const;
    std::filesystem::path pictureURL(const Uuid& id) const;

    // The picture at most `width` pixels wide (never enlarged, at least 1 x 1), without alpha, as
    // JPEG data of that quality (0...1); none when it cannot be encoded.
    static std::optional<QByteArray> jpeg(const QImage& image, int width, double quality = thumbnailQuality);
    // The output size jpeg() gives a picture of `size`.
    static QSize jpegSize(QSize size, int width);

private:
    void save();
    void read(const std::filesystem::path& index);
    void writePicture(const std::filesystem::path& file, const QImage& picture, int width, double quality);

    std::filesystem::path m_directory;
    std::vector<Still> m_stills;
    std::map<Uuid, QImage> m_thumbnails;
    std::optional<std::string> m_project;
};
