// The rule that sizes the team, fed readings by hand: single readings with
// a known answer, and whole runs against two models of how the scheduler
// shares the cores, in which a team must settle on the free cores within a
// few readings and then stay.
#include "shared/team.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

struct RuleCase {
    const char *what;
    double other, own, idle; // CPUs
    int team, most;
    int wanted;
};

const RuleCase RULE_CASES[] = {
    {"idle machine keeps the whole team", 0.05, 4.0, 0.0, 4, 4, 4},
    {"a little other work is no reason to shrink", 0.35, 3.9, 0.0, 4, 4, 4},
    {"a busy program that got its core", 0.98, 3.0, 0.0, 4, 4, 3},
    {"a busy program sharing a core with the team", 0.48, 3.5, 0.0, 4, 4, 3},
    {"two busy programs that got their cores", 2.02, 2.0, 0.0, 2, 4, 2},
    {"a team that shrank too far grows back", 2.0, 1.0, 1.0, 1, 4, 2},
    {"the team has left them their cores", 1.0, 3.0, 0.0, 3, 4, 3},
    {"the busy program has stopped", 0.05, 3.0, 0.95, 3, 4, 4},
    {"some of the other work has stopped", 1.1, 2.0, 0.9, 2, 4, 3},
    {"much of the other work has stopped", 0.1, 1.0, 2.9, 1, 4, 4},
    {"other work above the last boundary", 1.45, 3.0, 0.0, 3, 4, 2},
    {"other work just under the grow boundary", 0.25, 3.0, 0.75, 3, 4, 3},
    {"render threads that sleep leave idle cores, not contention", 0.2, 2.5, 1.3, 4, 4, 4},
    {"never below one thread", 15.0, 0.5, 0.0, 2, 15, 1},
    {"never above the CPUs it may use", 0.0, 4.0, 11.0, 4, 4, 4},
    {"a team above the CPUs it may use comes down", 0.0, 4.0, 0.0, 8, 4, 4},
    {"one CPU", 0.9, 0.1, 0.0, 1, 1, 1},
};

TEST(TeamRule, SingleReadings)
{
    for (const RuleCase &c : RULE_CASES) {
        SCOPED_TRACE(c.what);
        LoadReading r;
        r.seconds = READING_SECONDS;
        r.otherCpus = c.other;
        r.ownCpus = c.own;
        r.idleCpus = c.idle;
        EXPECT_EQ(decideTeam(r, c.team, c.most), c.wanted);
    }
    EXPECT_EQ(decideTeam(LoadReading(), 3, 4), 3) << "no reading, no change";
}

// What a reading shows with `team` render threads and `busy` busy programs
// on `cpus` cores. In the fair model every runnable thread gets the same
// share of the cores; in the other the busy programs get whole cores first
// (they are in a scheduling group of their own, or the render threads sleep
// at the end of each parallel region and give their cores away).
enum Model { FAIR_SHARES, OTHERS_FIRST };

LoadReading modelReading(Model model, int team, int busy, int cpus)
{
    LoadReading r;
    r.seconds = READING_SECONDS;
    if (model == FAIR_SHARES) {
        const double share = std::min(1.0, static_cast<double>(cpus) / (team + busy));
        r.otherCpus = busy * share;
        r.ownCpus = team * share;
    } else {
        r.otherCpus = std::min(busy, cpus - 1);
        r.ownCpus = std::min(static_cast<double>(team), cpus - r.otherCpus);
    }
    r.idleCpus = std::max(0.0, cpus - r.otherCpus - r.ownCpus);
    return r;
}

// Readings the team may take to settle after the load changes: well within
// a second at READING_SECONDS apart.
const int SETTLE_READINGS = 4;

TEST(TeamRule, SettlesOnTheFreeCoresAndStays)
{
    for (Model model : {FAIR_SHARES, OTHERS_FIRST}) {
        for (int cpus : {1, 2, 4, 15}) {
            for (int busy = 0; busy < cpus; busy++) {
                SCOPED_TRACE(testing::Message() << (model == FAIR_SHARES ? "fair shares" : "others first") << ", "
                                                << busy << " busy on " << cpus << " CPUs");
                const int free = std::max(1, cpus - busy);
                int team = cpus;
                for (int k = 0; k < SETTLE_READINGS; k++)
                    team = decideTeam(modelReading(model, team, busy, cpus), team, cpus);
                EXPECT_EQ(team, free) << "after " << SETTLE_READINGS << " readings";
                for (int k = 0; k < 10; k++) {
                    team = decideTeam(modelReading(model, team, busy, cpus), team, cpus);
                    ASSERT_EQ(team, free) << "reading " << k << " after settling";
                }
                // The busy programs stop: the whole team comes back.
                for (int k = 0; k < 2; k++)
                    team = decideTeam(modelReading(model, team, 0, cpus), team, cpus);
                EXPECT_EQ(team, cpus);
            }
        }
    }
}

// Bursty other work that hovers about a boundary (the X server drawing the
// viewer's frames, say) must not make the team flap from reading to reading.
TEST(TeamRule, WorkAboutABoundaryDoesNotFlap)
{
    const double noisy[] = {0.35, 0.45, 0.3, 0.5, 0.42, 0.38, 0.55, 0.25, 0.44, 0.4};
    int team = 15, changes = 0;
    for (int round = 0; round < 3; round++) {
        for (double other : noisy) {
            LoadReading r;
            r.seconds = READING_SECONDS;
            r.otherCpus = other;
            r.ownCpus = team - (team == 15 ? 0.1 : 0.0);
            r.idleCpus = std::max(0.0, 15 - team - other);
            const int next = decideTeam(r, team, 15);
            changes += next != team;
            team = next;
        }
    }
    EXPECT_LE(changes, 1) << "ends with a team of " << team;
}

} // namespace
