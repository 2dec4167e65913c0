// GigE discovery: a round that finds nothing gets one more, never a third.
#include "DiscoveryRounds.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(DiscoveryRounds, AnEmptyRoundGetsExactlyOneMore)
{
    using Found = std::vector<std::string>;
    struct Case {
        std::vector<Found> answers;  // what each round would find
        Found expected;
        std::size_t rounds;
    };
    const Case cases[] = {
        {{{"cam"}, {"other"}}, {"cam"}, 1},
        {{{}, {"cam", "cam2"}, {"late"}}, {"cam", "cam2"}, 2},
        {{{}, {}, {"late"}}, {}, 2},
    };
    for (const Case& c : cases) {
        std::size_t rounds = 0;
        const Found found = DiscoverInRounds([&] { return c.answers[rounds++]; });
        EXPECT_EQ(found, c.expected);
        EXPECT_EQ(rounds, c.rounds);
    }
}
