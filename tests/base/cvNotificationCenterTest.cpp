/*
 * Tests a notification centre where send only queues and timerFired delivers. Sending arms a timer
 * through the callback given to setTimerArm, once until it fires; timerFired then hands each
 * queued notification, oldest first, to every listener still alive for its name, including posts
 * made during the pass. Posts no one listens for are dropped at once, and the centre does not keep
 * listeners alive. An std::out_of_range from a listener is logged and delivery goes on; other
 * exceptions leave timerFired with the rest still queued.
 */
#include "base/cvNotificationCenter.h"

#include "support/CapturingSink.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

namespace {

// One recorded delivery: which listener, which name, and the first value, or -1 when none came.
struct Received {
  std::string listener, name;
  int value1;
};

class RecordingListener : public cvNotificationListener {
public:
  RecordingListener(std::string id, std::vector<Received>& log) : mId(std::move(id)), mLog(log) {}
  void notificationReceived(const std::string& name, const std::any& value1,
                            const std::any&) override {
    // Every send in these tests posts an int, which any_cast<int> reads back.
    mLog.push_back({mId, name, value1.has_value() ? std::any_cast<int>(value1) : -1});
    // onReceive lets a test act in the middle of a delivery, by posting or by throwing.
    if (onReceive)
      onReceive(name);
  }
  std::function<void(const std::string&)> onReceive;

private:
  std::string mId;
  // A log owned by the test and shared by all its listeners, so the order across listeners is
  // recorded.
  std::vector<Received>& mLog;
};

TEST(cvNotificationCenter, PostingBeforeAnyRegistrationIsLost) {
  cvNotificationCenter centre;
  std::vector<Received> log;
  int arms = 0;
  centre.setTimerArm([&] { ++arms; });
  // With no listener for the name, the post is dropped, not queued, and no timer is armed.
  centre.send("early", 1);
  EXPECT_EQ(centre.pendingCount(), 0u);
  auto listener = std::make_shared<RecordingListener>("a", log);
  // Registering afterwards does not bring back the dropped post.
  centre.listen(listener, "early");
  centre.timerFired();
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(arms, 0);
}

TEST(cvNotificationCenter, DeliversInPostingOrderToEveryListenerInOnePass) {
  cvNotificationCenter centre;
  std::vector<Received> log;
  int arms = 0;
  centre.setTimerArm([&] { ++arms; });
  auto a = std::make_shared<RecordingListener>("a", log);
  auto b = std::make_shared<RecordingListener>("b", log);
  centre.listen(a, std::vector<std::string>{"one", "two"});
  centre.listen(b, "two");

  centre.send("two", 1);
  centre.send("one", 2);
  // No one listens to "nobody", so it is dropped like an early post.
  centre.send("nobody", 3);
  EXPECT_TRUE(log.empty()) << "send must never deliver synchronously";
  EXPECT_EQ(arms, 1) << "the timer is armed once until it fires";

  centre.timerFired();
  ASSERT_EQ(log.size(), 3u);
  // Delivery goes notification by notification: "two" reaches a and then b before "one" reaches a.
  EXPECT_EQ(log[0].listener + log[0].name, "atwo");
  EXPECT_EQ(log[1].listener + log[1].name, "btwo");
  EXPECT_EQ(log[2].listener + log[2].name, "aone");
  // After a pass the timer counts as not armed, so the next post arms it again.
  EXPECT_FALSE(centre.timerArmed());

  centre.send("one", 4);
  EXPECT_EQ(arms, 2) << "after the pass the next post arms the timer again";
}

TEST(cvNotificationCenter, FreedListenersAreSkippedAndDuplicatesDeliveredOnce) {
  cvNotificationCenter centre;
  std::vector<Received> log;
  auto kept = std::make_shared<RecordingListener>("kept", log);
  auto freed = std::make_shared<RecordingListener>("freed", log);
  centre.listen(freed, "n");
  centre.listen(kept, "n");
  // Registering the same listener twice for one name must still give one delivery.
  centre.listen(kept, "n");
  // Drops the only outside owner, so the centre must skip this listener rather than reach a freed
  // one.
  freed.reset();
  centre.send("n", 1);
  centre.timerFired();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].listener, "kept");
}

TEST(cvNotificationCenter, PostsMadeDuringAPassAreDeliveredInTheSamePass) {
  cvNotificationCenter centre;
  std::vector<Received> log;
  auto listener = std::make_shared<RecordingListener>("a", log);
  // Posts "second" from inside the delivery of "first".
  listener->onReceive = [&](const std::string& name) {
    if (name == "first")
      centre.send("second", 2);
  };
  centre.listen(listener, std::vector<std::string>{"first", "second"});
  centre.send("first", 1);
  centre.timerFired();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[1].name, "second");
  // The post made mid-pass was delivered in this same pass, so nothing is left queued.
  EXPECT_EQ(centre.pendingCount(), 0u);
}

TEST(cvNotificationCenter, OutOfRangeErrorsAreLoggedAndDeliveryGoesOn) {
  cvNotificationCenter centre;
  CapturingSink sink;
  std::vector<Received> log;
  auto thrower = std::make_shared<RecordingListener>("thrower", log);
  thrower->onReceive = [](const std::string&) { throw std::out_of_range("index 4"); };
  auto next = std::make_shared<RecordingListener>("next", log);
  centre.listen(thrower, "n");
  centre.listen(next, "n");
  centre.send("n", 1);
  centre.timerFired();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[1].listener, "next");
  // The sink captures the line the centre logs for the caught error, ending with the exception's
  // own text.
  EXPECT_EQ(sink.lines(),
            std::vector<std::string>{
                "cvNotificationCenter.timerFired error while distributing mail: index 4"});
}

TEST(cvNotificationCenter, OtherErrorsPropagateAndTheRestStaysQueued) {
  cvNotificationCenter centre;
  std::vector<Received> log;
  int arms = 0;
  centre.setTimerArm([&] { ++arms; });
  auto thrower = std::make_shared<RecordingListener>("thrower", log);
  thrower->onReceive = [](const std::string& name) {
    if (name == "bad")
      throw std::runtime_error("boom");
  };
  centre.listen(thrower, std::vector<std::string>{"bad", "good"});
  centre.send("bad", 1);
  centre.send("good", 2);
  // The runtime_error leaves timerFired; "bad" is off the queue, but "good" stays queued.
  EXPECT_THROW(centre.timerFired(), std::runtime_error);
  EXPECT_EQ(centre.pendingCount(), 1u);
  // Once by the first send, and once more when the pass is left with work still queued.
  EXPECT_EQ(arms, 2) << "the timer is armed again for what is left";
  centre.timerFired();
  EXPECT_EQ(log.back().name, "good");
}

TEST(cvNotificationCenter, PostingFromOtherThreadsLosesNothing) {
  cvNotificationCenter centre;
  std::vector<Received> log;
  auto listener = std::make_shared<RecordingListener>("a", log);
  centre.listen(listener, "n");
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&centre, t] {
      // Each value encodes its thread and index as t * 1000 + i, e.g. 2017 is post 17 of thread 2.
      for (int i = 0; i < 250; ++i)
        centre.send("n", t * 1000 + i);
    });
  for (auto& thread : threads)
    thread.join();
  centre.timerFired();
  // 4 * 250 = 1000 deliveries show that no send made from another thread was lost.
  ASSERT_EQ(log.size(), 1000u);
  // Each thread's notifications arrive in the order that thread posted them.
  std::vector<int> lastSeen(4, -1);
  for (const Received& r : log) {
    const int thread = r.value1 / 1000, index = r.value1 % 1000;
    EXPECT_GT(index, lastSeen[size_t(thread)]);
    lastSeen[size_t(thread)] = index;
  }
}

} // namespace
