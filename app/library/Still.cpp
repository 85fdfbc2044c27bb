/*
 * Picks the number of a new still and carries stills to and from JSON. encode and decode use the
 * same six keys, and the creation time passes between them as text: format writes the form that
 * parse accepts, so changing one means changing the other. Decoding throws at the first bad value
 * and gives no partial still.
 */
#include "app/library/Still.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <set>

namespace {

constexpr size_t kDateLength = 20; // yyyy-MM-ddTHH:mm:ssZ

// The digits at [start, start + count) as a number; none when any is not a digit.
std::optional<int> digits(std::string_view text, size_t start, size_t count)
{
    int value = 0;
    const char* first = text.data() + start;
    const auto [end, error] = std::from_chars(first, first + count, value);
    // from_chars stops quietly at the first character that is no digit, so "1a" yields 1 with end
    // short of the field, and it takes a leading minus, so "-5" would count as a number. Both are
    // turned away here.
    if (error != std::errc() || end != first + count || *first == '-' || *first == '+')
        return std::nullopt;
    return value;
}

} // namespace

int nextStillNumber(const std::vector<Still>& stills)
{
    // Gaps are left alone while the highest can still grow: 1, 2 and 5 give 6. With no stills the
    // highest stays 0 and the result is 1.
    int highest = 0;
    for (const Still& still : stills)
        highest = std::max(highest, still.number);
    if (highest < kLastStillNumber)
        return highest + 1;
    std::set<int> taken;
    for (const Still& still : stills)
        taken.insert(still.number);
    // Reached only when a still holds kLastStillNumber. With 1, 2, 4 and that number taken, the
    // search stops at 3.
    int number = kFirstStillNumber;
    while (taken.count(number) != 0)
        ++number;
    return number;
}

namespace still_date {

std::string format(std::chrono::sys_seconds moment)
{
    // floor rounds towards the past, so the rest is never negative: one second before 1970 gives
    // 1969-12-31 and 23:59:59.
    const auto day = std::chrono::floor<std::chrono::days>(moment);
    const std::chrono::year_month_day date(day);
    const std::chrono::hh_mm_ss time(moment - day);
    std::array<char, 32> text{};
    std::snprintf(text.data(), text.size(), "%04d-%02u-%02uT%02d:%02d:%02dZ", int(date.year()), unsigned(date.month()),
                  unsigned(date.day()), int(time.hours().count()), int(time.minutes().count()),
                  int(time.seconds().count()));
    return text.data();
}

std::optional<std::chrono::sys_seconds> parse(std::string_view text)
{
    // The length is tested first, which makes the fixed positions after it valid to index.
    if (text.size() != kDateLength || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
        text[16] != ':' || text[19] != 'Z')
        return std::nullopt;
    const auto year = digits(text, 0, 4);
    const auto month = digits(text, 5, 2);
    const auto day = digits(text, 8, 2);
    const auto hours = digits(text, 11, 2);
    const auto minutes = digits(text, 14, 2);
    const auto seconds = digits(text, 17, 2);
    if (!year || !month || !day || !hours || !minutes || !seconds || *hours > 23 || *minutes > 59 || *seconds > 59)
        return std::nullopt;
    const std::chrono::year_month_day date{std::chrono::year(*year), std::chrono::month(unsigned(*month)),
                                           std::chrono::day(unsigned(*day))};
    // The parts can all be well formed and the day still not exist: 2026-02-30 fails here.
    if (!date.ok())
        return std::nullopt;
    return std::chrono::sys_days(date) + std::chrono::hours(*hours) + std::chrono::minutes(*minutes) +
        std::chrono::seconds(*seconds);
}

} // namespace still_date

json::Value json::Coding<Still>::encode(const Still& still)
{
    ObjectWriter writer;
    writer.required("id", still.id)
        .required("number", still.number)
        .required("name", still.name)
        .required("clip", still.clip)
        .required("created", still_date::format(still.created))
        .required("grade", still.grade);
    return writer.take();
}

Still json::Coding<Still>::decode(const Value& value)
{
    const ObjectReader reader(value);
    Still still;
    still.id = reader.required<Uuid>("id");
    still.number = reader.required<int>("number");
    // Only the lower end needs a test, as kLastStillNumber is the largest int.
    if (still.number < kFirstStillNumber)
        throw DecodingError::corrupted("still number " + std::to_string(still.number) + " out of range");
    still.name = reader.required<std::string>("name");
    still.clip = reader.required<std::string>("clip");
    const auto created = still_date::parse(reader.required<std::string>("created"));
    if (!created)
        throw DecodingError::corrupted("Expected date string to be ISO8601-formatted.");
    still.created = *created;
    still.grade = reader.required<Grade>("grade");
    return still;
}
