#pragma once

#include "base/diag.h"

#include <mutex>
#include <string>
#include <vector>

// Captures diagnostic lines while alive, so tests can assert the exact line.
class CapturingSink : public diag::Sink {
public:
  CapturingSink();
  ~CapturingSink() override;

  void write(std::string_view line) override;
  std::vector<std::string> lines() const;

private:
  mutable std::mutex mMutex;
  std::vector<std::string> mLines;
  diag::Sink* mPrevious;
};
