#pragma once

#include <any>
#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// Anything that wants named notifications implements this. Values are whatever the sender
// posted (records travel as std::shared_ptr of their class).
class cvNotificationListener {
public:
  virtual ~cvNotificationListener() = default;
  virtual void notificationReceived(const std::string& name, const std::any& value1,
                                    const std::any& value2) = 0;
};

// Publish and subscribe by name. Listeners are held weakly: a listener that is freed stops
// receiving and never needs to unregister. `send` may be called from any thread and never
// delivers synchronously; delivery happens in posting order in `timerFired`, which the host
// runs on the main thread (the application from a 1 ms single-shot timer armed through
// `setTimerArm`; the command line and tests call it themselves).
class cvNotificationCenter {
public:
  // The application-wide centre: created on first use, never freed.
  static cvNotificationCenter& shared();

  cvNotificationCenter() = default;
  cvNotificationCenter(const cvNotificationCenter&) = delete;
  cvNotificationCenter& operator=(const cvNotificationCenter&) = delete;

  void listen(const std::shared_ptr<cvNotificationListener>& listener, const std::string& name);
  void listen(const std::shared_ptr<cvNotificationListener>& listener,
              const std::vector<std::string>& names);
  // Adds the listener under the name unless it is already registered there.
  void registerListener(const std::string& name,
                        const std::shared_ptr<cvNotificationListener>& listener);

  // Queues a notification. Before any listener was ever registered this does nothing: the
  // notification is lost, not queued.
  void send(const std::string& name, std::any value1 = {}, std::any value2 = {});

  // The delivery pass: delivers every queued notification, including those posted by
  // listeners during the pass. An out-of-range error raised by a listener is logged and
  // delivery goes on; any other error propagates, leaving the rest queued and the timer armed.
  void timerFired();

  // The host's hook that arms its single-shot timer; called from `send` whenever the timer is
  // not armed yet, possibly from another thread.
  void setTimerArm(std::function<void()> arm);
  bool timerArmed() const;
  size_t pendingCount() const;

private:
  struct Notification {
    std::string name;
    std::any value1, value2;
  };
  struct Registration {
    std::string name;
    std::vector<std::weak_ptr<cvNotificationListener>> listeners;
  };

  std::vector<std::shared_ptr<cvNotificationListener>> liveListeners(const std::string& name);
  void disarmOrRearm();

  mutable std::mutex mMutex;
  std::atomic<bool> mEverRegistered{false};
  std::vector<Registration> notificationSorter; // in registration order of names
  std::deque<Notification> dispatchQueue;
  bool mTimerArmed = false;
  std::function<void()> mArm;
};
