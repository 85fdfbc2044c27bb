#include "core/model/Uuid.hpp"

#include <atomic>
#include <cstring>
#include <random>

#include <pthread.h>
#include <uuid/uuid.h>

namespace {

// Bumped in a forked child, so that it does not hand out its parent's ids.
std::atomic<unsigned> g_forkGeneration{0};

void countFork() { g_forkGeneration.fetch_add(1, std::memory_order_relaxed); }

// A per-thread generator seeded once from the system: asking the kernel for every id costs far
// more than the import that makes one id per clip.
class IdSource {
public:
    IdSource()
    {
        static const int registered = pthread_atfork(nullptr, nullptr, countFork);
        (void)registered;
        seed();
    }

    std::uint64_t next()
    {
        const unsigned generation = g_forkGeneration.load(std::memory_order_relaxed);
        if (generation != m_generation)
            seed();
        return m_engine();
    }

private:
    void seed()
    {
        m_generation = g_forkGeneration.load(std::memory_order_relaxed);
        std::random_device system;
        std::seed_seq sequence{system(), system(), system(), system(), system(), system(), system(), system()};
        m_engine.seed(sequence);
    }

    std::mt19937_64 m_engine;
    unsigned m_generation = 0;
};

} // namespace

Uuid Uuid::random()
{
    thread_local IdSource source;
    const std::uint64_t words[2] = {source.next(), source.next()};
    Uuid id;
    std::memcpy(id.bytes.data(), words, sizeof words);
    id.bytes[6] = std::uint8_t((id.bytes[6] & 0x0F) | 0x40); // version 4
    id.bytes[8] = std::uint8_t((id.bytes[8] & 0x3F) | 0x80); // RFC 4122 variant
    return id;
}

std::optional<Uuid> Uuid::parse(std::string_view text)
{
    if (text.size() != 36)
        return std::nullopt;
    const std::string copy(text); // uuid_parse needs a terminated string
    Uuid id;
    if (uuid_parse(copy.c_str(), id.bytes.data()) != 0)
        return std::nullopt;
    return id;
}

std::string Uuid::string() const
{
    char text[37] = {};
    uuid_unparse_upper(bytes.data(), text);
    return text;
}
