/*
 * Draws random ids in one loop, in four threads and on both sides of a fork, and checks that they
 * differ. In the first two tests a set finds duplicates: a repeated id leaves it smaller than the
 * number drawn. The fork test sends the child's id back through a pipe.
 */
#include <array>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/model/Uuid.hpp"

namespace {

// The size is checked first, so the fixed positions exist when read. Position 19 must be 8, 9 or
// an upper-case A or B.
bool isVersion4Text(const std::string& text)
{
    return text.size() == 36 && text[8] == '-' && text[13] == '-' && text[18] == '-' && text[23] == '-' &&
        text[14] == '4' && std::string("89AB").find(text[19]) != std::string::npos;
}

TEST(Uuid, RandomIdsAreDistinctVersion4Text)
{
    std::set<Uuid> seen;
    for (int i = 0; i < 20000; ++i) {
        const Uuid id = Uuid::random();
        const std::string text = id.string();
        ASSERT_TRUE(isVersion4Text(text)) << text;
        EXPECT_EQ(Uuid::parse(text), id);
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 20000u);
}

TEST(Uuid, ThreadsMakeDistinctIds)
{
    constexpr int kThreads = 4;
    constexpr int kEach = 5000;
    std::array<std::vector<Uuid>, kThreads> made;
    std::vector<std::thread> threads;
    // Each thread appends to its own vector, so no lock is needed.
    for (auto& ids : made)
        threads.emplace_back([&ids] {
            for (int i = 0; i < kEach; ++i)
                ids.push_back(Uuid::random());
        });
    for (auto& thread : threads)
        thread.join();
    std::set<Uuid> seen;
    for (const auto& ids : made)
        seen.insert(ids.begin(), ids.end());
    EXPECT_EQ(seen.size(), size_t(kThreads * kEach));
}

TEST(Uuid, ForkedChildDoesNotRepeatItsParentsIds)
{
    Uuid::random(); // the parent's source is seeded before the fork
    int fds[2] = {};
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const Uuid id = Uuid::random();
        const bool written = write(fds[1], id.bytes.data(), id.bytes.size()) == ssize_t(id.bytes.size());
        _exit(written ? 0 : 1);
    }
    // If the parent kept its write end open, read would block forever after a child that exited
    // without writing.
    close(fds[1]);
    Uuid fromChild;
    const ssize_t got = read(fds[0], fromChild.bytes.data(), fromChild.bytes.size());
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_EQ(got, ssize_t(fromChild.bytes.size()));
    EXPECT_NE(fromChild, Uuid::random());
}

} // namespace
