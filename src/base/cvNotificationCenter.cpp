/*
 * Queues named notifications and later delivers them in one pass to weakly held listeners. send
 * appends to dispatchQueue under mMutex, and when the timer is not yet armed it calls the host's
 * arm hook outside the lock. timerFired drains the queue in order, gathering the live listeners
 * for each notification, and disarmOrRearm settles mTimerArmed afterwards. registerListener keeps
 * one Registration per name and holds each listener there at most once.
 */
#include "base/cvNotificationCenter.h"

#include "base/diag.h"

#include <stdexcept>

namespace {

bool sameOwner(const std::weak_ptr<cvNotificationListener>& a,
               const std::shared_ptr<cvNotificationListener>& b) {
  // Compares control blocks rather than addresses, so a weak entry matches only that very object,
  // not a later one made at the same address.
  return !a.owner_before(b) && !b.owner_before(a);
}

} // namespace

cvNotificationCenter& cvNotificationCenter::shared() {
  // Leaked so the centre stays usable while other static objects are destroyed at exit.
  static cvNotificationCenter* centre = new cvNotificationCenter(); // never freed
  return *centre;
}

void cvNotificationCenter::listen(const std::shared_ptr<cvNotificationListener>& listener,
                                  const std::string& name) {
  registerListener(name, listener);
}

void cvNotificationCenter::listen(const std::shared_ptr<cvNotificationListener>& listener,
                                  const std::vector<std::string>& names) {
  for (const std::string& name : names)
    registerListener(name, listener);
}

void cvNotificationCenter::registerListener(
    const std::string& name, const std::shared_ptr<cvNotificationListener>& listener) {
  if (!listener)
    return;
  std::lock_guard lock(mMutex);
  Registration* registration = nullptr;
  for (Registration& r : notificationSorter)
    if (r.name == name)
      registration = &r;
  if (!registration)
    registration = &notificationSorter.emplace_back(Registration{name, {}});
  for (const auto& existing : registration->listeners)
    if (sameOwner(existing, listener))
      return;
  registration->listeners.emplace_back(listener);
  mEverRegistered = true;
}

void cvNotificationCenter::send(const std::string& name, std::any value1, std::any value2) {
  // An atomic read outside the lock; once set it never resets, so this return applies only before
  // the first registration.
  if (!mEverRegistered)
    return;
  std::function<void()> arm;
  {
    std::lock_guard lock(mMutex);
    dispatchQueue.push_back({name, std::move(value1), std::move(value2)});
    // Only the send that finds the timer unarmed calls the hook, so a burst of posts arms it once.
    if (!mTimerArmed) {
      mTimerArmed = true;
      arm = mArm;
    }
  }
  // The hook runs after the lock is released, so a hook that calls back into the centre does not
  // block on mMutex.
  if (arm)
    arm();
}

std::vector<std::shared_ptr<cvNotificationListener>>
cvNotificationCenter::liveListeners(const std::string& name) {
  std::vector<std::shared_ptr<cvNotificationListener>> out;
  std::lock_guard lock(mMutex);
  for (const Registration& r : notificationSorter) {
    if (r.name != name)
      continue;
    // Strong copies keep each listener alive through its call even if its owner drops it
    // meanwhile; expired entries are skipped.
    for (const auto& weak : r.listeners)
      if (auto listener = weak.lock())
        out.push_back(std::move(listener));
  }
  return out;
}

void cvNotificationCenter::disarmOrRearm() {
  std::function<void()> arm;
  {
    std::lock_guard lock(mMutex);
    // An empty queue marks the timer unarmed so the next send arms it again; notifications still
    // queued, as after a listener threw, arm it again at once.
    mTimerArmed = !dispatchQueue.empty();
    if (mTimerArmed)
      arm = mArm;
  }
  if (arm)
    arm();
}

void cvNotificationCenter::timerFired() {
  // Runs disarmOrRearm on every exit from the pass, whether a normal return or a propagating
  // exception.
  struct Rearm {
    cvNotificationCenter* centre;
    ~Rearm() { centre->disarmOrRearm(); }
  } rearm{this};

  for (;;) {
    Notification note;
    {
      std::lock_guard lock(mMutex);
      // Notifications that listeners post during the pass land in this same queue and are
      // delivered before the pass returns.
      if (dispatchQueue.empty())
        return;
      note = std::move(dispatchQueue.front());
      dispatchQueue.pop_front();
    }
    // Listeners run without the lock held, so they may post and register freely.
    for (const auto& listener : liveListeners(note.name)) {
      try {
        listener->notificationReceived(note.name, note.value1, note.value2);
      } catch (const std::out_of_range& error) {
        diag::log(std::string("cvNotificationCenter.timerFired error while distributing mail: ") +
                  error.what());
      }
    }
  }
}

void cvNotificationCenter::setTimerArm(std::function<void()> arm) {
  std::lock_guard lock(mMutex);
  mArm = std::move(arm);
}

bool cvNotificationCenter::timerArmed() const {
  std::lock_guard lock(mMutex);
  return mTimerArmed;
}

size_t cvNotificationCenter::pendingCount() const {
  std::lock_guard lock(mMutex);
  return dispatchQueue.size();
}
