#include "app/shell/DiagnosticsLog.hpp"

#include <charconv>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/paths/Files.hpp"
#include "platform/paths/Paths.hpp"

namespace Diagnostics {
namespace {

constexpr mode_t kLogMode = 0600;

struct CivilTime {
    std::int64_t year = 1970;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// Days since 1970-01-01 to a proleptic Gregorian date (H. Hinnant's civil_from_days); pure
// arithmetic, so it is safe inside a signal handler.
CivilTime civil(std::time_t moment)
{
    const std::int64_t seconds = std::int64_t(moment);
    std::int64_t days = seconds / 86400;
    std::int64_t rest = seconds % 86400;
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t dayOfEra = days - era * 146097;
    const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t shifted = (5 * dayOfYear + 2) / 153;
    CivilTime t;
    t.day = int(dayOfYear - (153 * shifted + 2) / 5 + 1);
    t.month = int(shifted < 10 ? shifted + 3 : shifted - 9);
    t.year = yearOfEra + era * 400 + (t.month <= 2 ? 1 : 0);
    t.hour = int(rest / 3600);
    t.minute = int(rest / 60 % 60);
    t.second = int(rest % 60);
    return t;
}

// Appends digits of value padded with zeros to width; returns the new end.
char* appendNumber(char* out, char* end, std::int64_t value, int width)
{
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value < 0 ? -value : value);
    const int length = int(result.ptr - digits);
    if (value < 0 && out < end)
        *out++ = '-';
    for (int pad = width - length; pad > 0 && out < end; --pad)
        *out++ = '0';
    for (int i = 0; i < length && out < end; ++i)
        *out++ = digits[i];
    return out;
}

char* appendChar(char* out, char* end, char c)
{
    if (out < end)
        *out++ = c;
    return out;
}

} // namespace

size_t formatTimestamp(std::time_t moment, long offset, char (&out)[kTimestampCapacity])
{
    const CivilTime t = civil(moment + offset);
    char* p = out;
    char* const end = out + kTimestampCapacity - 1;
    p = appendNumber(p, end, t.year, 4);
    p = appendChar(p, end, '-');
    p = appendNumber(p, end, t.month, 2);
    p = appendChar(p, end, '-');
    p = appendNumber(p, end, t.day, 2);
    p = appendChar(p, end, 'T');
    p = appendNumber(p, end, t.hour, 2);
    p = appendChar(p, end, ':');
    p = appendNumber(p, end, t.minute, 2);
    p = appendChar(p, end, ':');
    p = appendNumber(p, end, t.second, 2);
    if (offset == 0) {
        p = appendChar(p, end, 'Z');
    } else {
        const long magnitude = offset < 0 ? -offset : offset;
        p = appendChar(p, end, offset < 0 ? '-' : '+');
        p = appendNumber(p, end, magnitude / 3600, 2);
        p = appendChar(p, end, ':');
        p = appendNumber(p, end, magnitude / 60 % 60, 2);
    }
    *p = '\0';
    return size_t(p - out);
}

long localOffset(std::time_t moment)
{
    std::tm local{};
    if (!::localtime_r(&moment, &local))
        return 0;
    return local.tm_gmtoff;
}

std::string timestamp(std::time_t moment)
{
    char text[kTimestampCapacity];
    const size_t length = formatTimestamp(moment, localOffset(moment), text);
    return std::string(text, length);
}

std::string compactTimestamp(std::time_t moment)
{
    const std::string full = timestamp(moment); // yyyy-MM-ddTHH:mm:ss...
    std::string compact;
    for (const char c : std::string_view(full).substr(0, full.find('T') + 9))
        if (c != '-' && c != ':')
            compact += c;
    return compact;
}

bool writeLine(const std::filesystem::path& folder, std::string_view message)
{
    std::error_code ignored;
    platform::paths::createPrivateFolder(folder, ignored);
    const std::filesystem::path current = folder / kLogName;
    struct stat info { };
    if (::stat(current.c_str(), &info) == 0 && std::uintmax_t(info.st_size) > kRotationSize) {
        const std::filesystem::path older = folder / kOlderLogName;
        ::unlink(older.c_str());
        ::rename(current.c_str(), older.c_str());
    }

    std::string line = timestamp(std::time(nullptr));
    line += "  ";
    line += message;
    line += '\n';

    bool created = false;
    int fd = ::open(current.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0) {
        fd = ::open(current.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, kLogMode);
        created = fd >= 0;
    }
    if (fd < 0)
        return false;
    platform::files::writeAll(fd, line);
    ::close(fd);
    return created;
}

} // namespace Diagnostics
