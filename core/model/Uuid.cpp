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
// more than the import that makes one id per clip. xoshiro256** keeps the thread's state at 32
// bytes: a shared library loaded into a host (the plug-in service) has little static TLS to spare.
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
        const std::uint64_t result = rotate(m_state[1] * 5, 7) * 9;
        const std::uint64_t t = m_state[1] << 17;
        m_state[2] ^= m_state[0];
        m_state[3] ^= m_state[1];
        m_state[1] ^= m_state[2];
        m_state[0] ^= m_state[3];
        m_state[2] ^= t;
        m_state[3] = rotate(m_state[3], 45);
        return result;
    }

private:
    void seed()
    {
        m_generation = g_forkGeneration.load(std::memory_order_relaxed);
        std::random_device system;
        for (std::uint64_t& word : m_state)
            word = (std::uint64_t(system()) << 32) | system();
        if ((m_state[0] | m_state[1] | m_state[2] | m_state[3]) == 0)
            m_state[0] = 1; // the one state the generator never leaves
    }

    static std::uint64_t rotate(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

    std::uint64_t m_state[4] = {};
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
