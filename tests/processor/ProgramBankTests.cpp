// The program bank on its own: a switch moves whole programs between the
// live values and the slots, also when threads switch at once.

#include <processor/ProgramBank.h>

#include <gtest/gtest.h>

#include <random>
#include <thread>
#include <vector>

namespace
{
    /** Every value of a program marked with its number, so that a program
        scattered over two slots shows. */
    void fillWith (ParameterStore& store, double mark)
    {
        for (int i = 0; i < ParameterTable::numParameters; ++i)
            store.set (i, mark);
    }

    ::testing::AssertionResult holdsOneProgram (const ParameterStore& store, double mark)
    {
        for (int i = 0; i < ParameterTable::numParameters; ++i)
            if (store.get (i) != mark)
                return ::testing::AssertionFailure() << "value " << i << " is " << store.get (i) << ", not " << mark;

        return ::testing::AssertionSuccess();
    }

    double markOf (int program) { return (program + 1) / 16.0; }
}

TEST (ProgramBank, ASwitchKeepsWhatEachProgramPlayed)
{
    ParameterStore live;
    CoefficientUpdater updater;
    ProgramBank bank (live, updater);

    fillWith (live, markOf (0));
    bank.request (3);
    EXPECT_EQ (bank.current(), 3);
    fillWith (live, markOf (3));

    bank.request (0);
    EXPECT_TRUE (holdsOneProgram (live, markOf (0)));
    bank.request (3);
    EXPECT_TRUE (holdsOneProgram (live, markOf (3)));
}

TEST (ProgramBank, ARequestWhileHeldIsMadeOnRelease)
{
    ParameterStore live;
    CoefficientUpdater updater;
    ProgramBank bank (live, updater);

    bank.hold();
    bank.request (5);   // another thread's request: left to the holder
    EXPECT_EQ (bank.current(), 0);
    EXPECT_TRUE (bank.release());
    EXPECT_EQ (bank.current(), 5);
    bank.hold();
    EXPECT_FALSE (bank.release());
}

TEST (ProgramBank, ThreadsSwitchingAtOnceNeverScatterAProgram)
{
    ParameterStore live;
    CoefficientUpdater updater;
    ProgramBank bank (live, updater);

    // Program p holds markOf (p) everywhere.
    for (int p = ProgramBank::numHostPrograms - 1; p >= 0; --p)
    {
        bank.request (p);
        fillWith (live, markOf (p));
    }

    std::vector<std::thread> threads;

    for (int t = 0; t < 3; ++t)
        threads.emplace_back ([&bank, t]
        {
            std::mt19937 rng ((unsigned) t);
            std::uniform_int_distribution<int> anyProgram (0, ProgramBank::numHostPrograms - 1);

            for (int n = 0; n < 2000; ++n)
                bank.request (anyProgram (rng));
        });

    for (auto& t : threads)
        t.join();

    // Every program, visited once more, is whole.
    for (int p = 0; p < ProgramBank::numHostPrograms; ++p)
    {
        bank.request (p);
        ASSERT_TRUE (holdsOneProgram (live, markOf (p))) << "program " << p;
    }
}
