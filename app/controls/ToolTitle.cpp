/*
 * Looks up the title for a tool id by a linear search through a fixed table, comparing both sides
 * in the same Unicode normal form.
 */
#include "app/controls/ToolTitle.hpp"

#include <QString>
#include <array>
#include <utility>

#include "core/model/Flow.hpp"

namespace {

// The size is written out, so it must match the rows: a missing row would leave null pointers,
// which canonical() cannot read.
const std::array<std::pair<const char*, const char*>, 14> kTitles{{
    {"Log Wheels", "Primaries"},
    {Flow::input, "CST IN"},
    {Flow::output, "CST OUT"},
    {"Exposição", "Exposure"},
    {"Balanço de branco", "White Balance"},
    {"Curvas", "Custom Curves"},
    {"Contraste e saturação", "Contrast and Saturation"},
    {"Vermelho", "Red"},
    {"Verde", "Green"},
    {"Azul", "Blue"},
    {"Corte direto", "Hard Clip"},
    {"Compressão suave", "Soft Compression"},
    {Flow::qualifier, "HSL Mask"},
    {Flow::window, "Shape Mask"},
}};

// Canonically equivalent spellings (a combining cedilla or the precomposed letter) compare equal.
QString canonical(std::string_view text)
{
    // The length is passed along because a string_view need not end in a null character.
    return QString::fromUtf8(text.data(), qsizetype(text.size())).normalized(QString::NormalizationForm_C);
}

} // namespace

std::string toolTitle(std::string_view tool)
{
    const QString key = canonical(tool);
    for (const auto& [id, title] : kTitles)
        if (key == canonical(id))
            return title;
    // Returns the caller's own bytes, not the normalised key.
    return std::string(tool);
}
