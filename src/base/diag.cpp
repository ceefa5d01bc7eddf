/*
 * Routes each log line to the installed sink, or to a stderr sink when none is installed, with one
 * mutex serializing writes and sink changes.
 */
#include "base/diag.h"

#include <cstdio>
#include <mutex>
#include <string>

namespace diag {
namespace {

class StderrSink final : public Sink {
public:
  void write(std::string_view line) override {
    std::fprintf(stderr, "%.*s\n", int(line.size()), line.data());
  }
};

// Function-local statics are built on first use, so logging works even during other files' static
// initialization.
std::mutex& sinkMutex() {
  static std::mutex m;
  return m;
}

StderrSink& defaultSink() {
  static StderrSink s;
  return s;
}

Sink*& currentSink() {
  static Sink* s = nullptr;
  return s;
}

} // namespace

void log(std::string_view line) {
  std::lock_guard lock(sinkMutex());
  Sink* sink = currentSink();
  (sink ? *sink : static_cast<Sink&>(defaultSink())).write(line);
}

Sink* setSink(Sink* sink) {
  std::lock_guard lock(sinkMutex());
  Sink* previous = currentSink();
  currentSink() = sink;
  return previous;
}

} // namespace diag
