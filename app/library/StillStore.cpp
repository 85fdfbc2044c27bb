/*
 * Keeps the open project's stills in memory and mirrors them to disk. open picks the index file by
 * project name and fills m_stills from it; add, rename and remove change that list and then save,
 * which rewrites the whole index. Pictures are filed by still id alone, so neither a rename nor a
 * change of project touches them, and the cache of small pictures stays valid across projects.
 * Until open is called, the list is empty and the index name is the untitled one.
 */
#include "app/library/StillStore.hpp"

#include <QBuffer>
#include <QColorSpace>
#include <QImageWriter>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <system_error>

#include "app/shell/Diagnostics.hpp"
#include "core/link/GradeCheck.hpp"
#include "core/link/LinkFolder.hpp"
#include "platform/paths/Files.hpp"
#include "platform/paths/Paths.hpp"

namespace {

constexpr const char* kProjectsFolder = "Projects";
constexpr const char* kLegacyIndex = "stills.json";
constexpr const char* kUntitled = "Untitled";
// A JPEG of 3840 pixels' width stays far below this.
constexpr size_t kMaxPictureBytes = size_t(64) << 20;

std::optional<QImage> readImage(const std::filesystem::path& file)
{
    std::string bytes;
    std::error_code error;
    if (!platform::files::readWhole(file, bytes, error, kMaxPictureBytes))
        return std::nullopt;
    QImage image;
    if (!image.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), int(bytes.size()), "JPG"))
        return std::nullopt;
    return image;
}

// The index's stills whose grades pass the project reader's checks; the others are named in `refused`.
std::vector<Still> acceptedStills(const json::Value& array, std::vector<std::string>& refused)
{
    std::vector<Still> stills;
    // Whatever decode throws passes on to read, which gives up the whole index; a grade out of
    // range costs only its own still.
    for (Still& still : json::decode<std::vector<Still>>(array)) {
        if (GradeCheck::accepts(still.grade))
            stills.push_back(std::move(still));
        else
            refused.push_back(still.name + " (" + still.id.string() + ")");
    }
    return stills;
}

std::string joined(const std::vector<std::string>& texts)
{
    std::string result;
    for (const std::string& text : texts)
        result += (result.empty() ? "" : ", ") + text;
    return result;
}

} // namespace

StillStore::StillStore(std::filesystem::path directory) : m_directory(std::move(directory)) { }

StillStore& StillStore::shared()
{
    static StillStore store(FinalCutLink::base().parent_path() / "Stills");
    return store;
}

std::filesystem::path StillStore::indexURL() const
{
    // No project, an empty name and a name of nothing but dots share "Untitled.json". In other
    // names the separators become dashes, which keeps the name a single path component: "Scene
    // 1/2: A" gives "Scene 1-2- A.json".
    const bool usable = m_project && !m_project->empty() && !platform::files::isOnlyDots(*m_project);
    std::string name = usable ? *m_project : kUntitled;
    std::replace_if(
        name.begin(), name.end(), [](char c) { return c == '/' || c == ':' || c == '\\'; }, '-');
    return m_directory / kProjectsFolder / (name + ".json");
}

std::filesystem::path StillStore::thumbnailURL(const Uuid& id) const { return m_directory / (id.string() + ".jpg"); }

std::filesystem::path StillStore::pictureURL(const Uuid& id) const { return m_directory / (id.string() + "-full.jpg"); }

void StillStore::open(const std::optional<std::string>& project)
{
    m_project = project;
    const std::filesystem::path index = indexURL();
    std::error_code ignored;
    const std::filesystem::path legacy = m_directory / kLegacyIndex;
    // m_project is already set, as indexURL depends on it. The move takes the old index away, so
    // it goes to the first project opened without an index of its own, and later ones start empty.
    if (!std::filesystem::exists(index, ignored) && std::filesystem::exists(legacy, ignored)) {
        platform::paths::createPrivateFolder(index.parent_path(), ignored);
        platform::files::moveWithoutReplacing(legacy, index, ignored);
    }
    m_stills.clear();
    if (std::filesystem::exists(index, ignored))
        read(index);
}

void StillStore::read(const std::filesystem::path& index)
{
    std::string bytes;
    std::error_code error;
    std::vector<std::string> refused;
    try {
        if (!platform::files::readWhole(index, bytes, error, maxIndexBytes))
            throw std::system_error(error);
        m_stills = acceptedStills(json::parse(bytes), refused);
    } catch (const std::exception& failure) {
        // An index that cannot be read, parsed or decoded is set aside and the project opens
        // empty. Nothing is saved here, so a new index appears only with the next change.
        m_stills.clear();
        Diagnostics::setAside(index, failure.what());
        return;
    }
    if (refused.empty())
        return;
    // The file keeps the refused stills aside; the fresh index holds the others.
    Diagnostics::setAside(index, "grades out of range in " + joined(refused));
    save();
}

Still StillStore::add(const Grade& grade, const std::string& clip, const std::optional<QImage>& picture)
{
    Still still;
    still.id = Uuid::random();
    // The number comes from the open project's list alone, so two projects can both have a "Still
    // 1"; the random id is what keeps their picture files apart. The creation time is the default
    // that Still gives itself.
    still.number = nextStillNumber(m_stills);
    still.name = "Still " + std::to_string(still.number);
    still.clip = clip;
    still.grade = grade;
    std::error_code ignored;
    platform::paths::createPrivateFolder(m_directory, ignored);
    // The pictures are written before the index names the still. Without a picture, or when
    // writing one fails, the still is added all the same and thumbnail finds none for it.
    if (picture) {
        writePicture(thumbnailURL(still.id), *picture, thumbnailWidth, thumbnailQuality);
        writePicture(pictureURL(still.id), *picture, pictureWidth, pictureQuality);
    }
    m_stills.push_back(still);
    save();
    return still;
}

void StillStore::writePicture(const std::filesystem::path& file, const QImage& picture, int width, double quality)
{
    if (const auto data = jpeg(picture, width, quality)) {
        std::error_code ignored;
        platform::files::writeAtomically(file, std::string_view(data->constData(), size_t(data->size())), ignored);
    }
}

void StillStore::rename(const Uuid& id, const std::string& name)
{
    const auto found = std::find_if(m_stills.begin(), m_stills.end(), [&](const Still& s) { return s.id == id; });
    if (found == m_stills.end())
        return;
    found->name = name;
    save();
}

void StillStore::remove(const Uuid& id)
{
    std::erase_if(m_stills, [&](const Still& still) { return still.id == id; });
    m_thumbnails.erase(id);
    std::error_code ignored;
    std::filesystem::remove(thumbnailURL(id), ignored);
    std::filesystem::remove(pictureURL(id), ignored);
    save();
}

std::optional<QImage> StillStore::thumbnail(const Uuid& id)
{
    if (const auto cached = m_thumbnails.find(id); cached != m_thumbnails.end())
        return cached->second;
    auto image = readImage(thumbnailURL(id));
    if (image)
        m_thumbnails[id] = *image;
    return image;
}

std::optional<QImage> StillStore::picture(const Uuid& id)
{
    // Full pictures stay out of the cache: one of 3840 x 2160 pixels at four bytes each takes
    // about 33 MB.
    if (auto image = readImage(pictureURL(id)))
        return image;
    return thumbnail(id);
}

void StillStore::save()
{
    const std::filesystem::path index = indexURL();
    std::error_code error;
    // A failure to make the folder is not tested here, as the write then fails and reports it.
    // After a failed save the list in memory keeps its change, and the next save that succeeds
    // writes it too.
    platform::paths::createPrivateFolder(index.parent_path(), error);
    std::string failure;
    try {
        if (!platform::files::writeAtomically(index, json::pretty(json::encode(m_stills)), error))
            failure = error.message();
    } catch (const std::exception& encoding) {
        failure = encoding.what();
    }
    if (!failure.empty())
        Diagnostics::log("Error: could not save " + index.string() + " (" + failure + ")");
}

QSize StillStore::jpegSize(QSize size, int width)
{
    // The cap of 1 prevents enlarging: at width 480, 1920 x 1080 gives 480 x 270 and 320 x 180
    // stays as it is. A 10000 x 10 strip would get height 0.48, cut to 0, so the floor of 1
    // applies. The width of size must not be 0; jpeg refuses null images beforehand.
    const double scale = std::min(double(width) / double(size.width()), 1.0);
    return {std::max(int(scale * size.width()), 1), std::max(int(scale * size.height()), 1)};
}

std::optional<QByteArray> StillStore::jpeg(const QImage& image, int width, double quality)
{
    if (image.isNull() || width <= 0)
        return std::nullopt;
    // The format has no alpha, so transparent parts of the picture come out black. The colour
    // space is carried over as a tag, sRGB when the picture has none.
    QImage output(jpegSize(image.size(), width), QImage::Format_RGB32);
    output.setColorSpace(image.colorSpace().isValid() ? image.colorSpace() : QColorSpace(QColorSpace::SRgb));
    output.fill(Qt::black);
    {
        // The block ends the painter before the writer reads the image.
        QPainter painter(&output);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRect(QPoint(0, 0), output.size()), image);
    }
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpg");
    writer.setQuality(int(std::lround(quality * 100)));
    if (!writer.write(output) || data.isEmpty())
        return std::nullopt;
    return data;
}
