/*
 * Finds the file for a timeline: stem() makes the base name, file() tries numbered candidates, and
 * storedTimeline() tells what each one holds. The process's memory of files is asked first, and
 * JSON is parsed only when it has no answer. Nothing is created or reserved, so a free name stays
 * free until the caller writes it.
 */
#include "app/timeline/ProjectFileName.hpp"

#include <nlohmann/json.hpp>

#include "app/timeline/ProjectFileMemory.hpp"
#include "core/model/Utf8.hpp"
#include "platform/paths/Files.hpp"

namespace ProjectFileName {
namespace {

bool replaced(unsigned char c) { return c == '/' || c == ':' || c == '\\' || c < 0x20 || c == 0x7f; }

} // namespace

std::string stem(const std::optional<std::string>& timeline)
{
    const bool usable = timeline && !timeline->empty() && !platform::files::isOnlyDots(*timeline);
    const std::string name = usable ? *timeline : "Untitled";
    std::string result;
    for (std::size_t at = 0; at < name.size();) {
        const std::size_t length = utf8::sequenceLength(name, at);
        const std::string piece = length == 0 || (length == 1 && replaced(name[at])) ? "-" : name.substr(at, length);
        // Tests the whole character: with 199 bytes taken, a two-byte one would make 201, so the
        // stem ends at 199.
        if (result.size() + piece.size() > kMaxStemBytes)
            break;
        result += piece;
        // A length of 0 must still advance one byte, or the loop would never end.
        at += length == 0 ? 1 : length;
    }
    return result;
}

std::optional<std::string> storedTimeline(const std::filesystem::path& file, const std::string& timeline)
{
    std::error_code error;
    if (!std::filesystem::exists(file, error))
        return std::nullopt;
    if (auto known = ProjectFileMemory::recall(file))
        return known;
    std::string text;
    // Answering with the wanted name makes file() settle on this candidate instead of moving to
    // the next number.
    if (!platform::files::readWhole(file, text, error, platform::files::kMaxDocumentBytes))
        return timeline;
    // With exceptions off, malformed text gives a discarded value, which fails the object test
    // below.
    const nlohmann::json document = nlohmann::json::parse(text, nullptr, false);
    if (!document.is_object())
        return timeline;
    const auto name = document.find("timelineName");
    if (name == document.end() || name->is_null())
        return std::string();
    return name->is_string() ? name->get<std::string>() : timeline;
}

std::filesystem::path file(const std::filesystem::path& folder, const std::optional<std::string>& timeline)
{
    const std::string base = stem(timeline);
    const std::string wanted = timeline.value_or("");
    // Ends: every taken name is an existing file, and a folder holds finitely many.
    for (int n = 1;; ++n) {
        const std::filesystem::path candidate =
            folder / (n == 1 ? base + ".json" : base + " " + std::to_string(n) + ".json");
        const std::optional<std::string> stored = storedTimeline(candidate, wanted);
        // Compares full names, not stems: if "A-B.json" holds "A/B", a request for "A:B" goes on
        // to "A-B 2.json".
        if (!stored || *stored == wanted)
            return candidate;
    }
}

} // namespace ProjectFileName
