#pragma once

#include "base/diag.h"

#include <cstddef>
#include <string>
#include <string_view>

// Collects the diagnostic lines logged while it lives instead of printing them, so that a
// command can say in one line what went wrong with a file rather than print a line per
// damaged element. Installed as the diagnostics sink; the previous one comes back when it
// ends.
class diagnosticSummary final : public diag::Sink {
public:
  diagnosticSummary() : mprevious(diag::setSink(this)) {}
  // Lines that begin with `expected` are not problems (what a reader reports otherwise, such
  // as a chunk of an unknown type, which is a warning): neither counted nor printed.
  explicit diagnosticSummary(std::string_view expected)
      : mprevious(diag::setSink(this)), mexpected(expected) {}
  ~diagnosticSummary() override { diag::setSink(mprevious); }
  diagnosticSummary(const diagnosticSummary&) = delete;
  diagnosticSummary& operator=(const diagnosticSummary&) = delete;

  void write(std::string_view line) override;

  std::size_t count() const { return mcount; }
  // The first line without the class and method that logged it ("corrupted element").
  const std::string& first() const { return mfirst; }
  // "1 problem (corrupted element)", "760 problems, the first: corrupted element".
  std::string describe() const;

private:
  diag::Sink* mprevious;
  std::string mexpected;
  std::size_t mcount = 0;
  std::string mfirst;
};
