// Host work off the interface thread: the order of jobs, where their answers run, what the
// runner finishes when it goes; and the data-store lock that one process holds for its run.

#include "host/host_runner.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <atomic>
#include <vector>

#include "host/host.h"

namespace cellora {
namespace {

TEST(WorkerRunner, RunsJobsInOrderAwayFromTheInterfaceThreadAndAnswersOnIt) {
    std::vector<int> worked;
    std::vector<int> answered;
    std::atomic<bool> offThread{true};
    bool answersOnMain = true;
    {
        WorkerRunner runner;
        for (int i = 0; i < 5; ++i) {
            runner.post(
                [&, i] {
                    if (QThread::currentThread() == QCoreApplication::instance()->thread())
                        offThread = false;
                    worked.push_back(i);  // one job at a time: no lock needed
                },
                [&, i] {
                    answersOnMain = answersOnMain && QThread::currentThread() ==
                                                         QCoreApplication::instance()->thread();
                    answered.push_back(i);
                });
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return answered.size() == 5; }, 5000));
    }
    EXPECT_EQ(worked, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(answered, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_TRUE(offThread);
    EXPECT_TRUE(answersOnMain);
}

TEST(WorkerRunner, GoingAwayFinishesPostedWorkButDropsTheAnswers) {
    std::atomic<int> worked{0};
    int answered = 0;
    {
        WorkerRunner runner;
        for (int i = 0; i < 3; ++i) {
            runner.post(
                [&] {
                    QThread::msleep(20);
                    ++worked;
                },
                [&] { ++answered; });
        }
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(worked, 3);
    EXPECT_EQ(answered, 0);
}

TEST(DataLock, OneHolderAtATimeAndAKilledHolderLetsGo) {
    QTemporaryDir dir;
    const QString store = dir.filePath("data");
    {
        const Host first({"cellora"}, store);
        const Host second({"cellora"}, store);
        EXPECT_TRUE(first.data_lock("recovery.lock"));
        EXPECT_TRUE(first.data_lock("recovery.lock"));  // asking again while held
        EXPECT_FALSE(second.data_lock("recovery.lock"));
    }
    // Another process takes the lock and is killed without any chance to let go.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const Host holder({"cellora"}, store);
        const char ok = holder.data_lock("recovery.lock") ? 'y' : 'n';
        (void)!::write(ready[1], &ok, 1);
        for (;;) ::pause();
    }
    char ok = 0;
    ASSERT_EQ(::read(ready[0], &ok, 1), 1);
    EXPECT_EQ(ok, 'y');
    const Host third({"cellora"}, store);
    EXPECT_FALSE(third.data_lock("recovery.lock"));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    EXPECT_TRUE(third.data_lock("recovery.lock"));
    EXPECT_FALSE(Host({"cellora"}, store).data_lock("bad/name"));
}

}  // namespace
}  // namespace cellora
