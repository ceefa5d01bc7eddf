#pragma once

#include <string_view>

// The "system log": one line per diagnostic, never shown to the user. The program sends
// lines to stderr (and syslog); tests install a capturing sink to assert exact lines.
namespace diag {

class Sink {
public:
  virtual ~Sink() = default;
  virtual void write(std::string_view line) = 0;
};

// Writes one line. Safe to call from any thread.
void log(std::string_view line);

// Installs a sink and returns the previous one; nullptr restores the default stderr sink.
// The caller keeps ownership and must restore the previous sink before destroying its own.
Sink* setSink(Sink* sink);

} // namespace diag
