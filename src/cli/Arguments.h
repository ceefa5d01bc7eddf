#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

// Parses "--name value" options, "--flag" switches and positional arguments of a
// sub-command. Unknown options and missing values are errors with a message for the user.
class Arguments {
public:
  // `valued` options take a value (several times for those also in `repeatable`); `flags`
  // take none. "-o" is accepted for "--output" when "--output" is valued.
  Arguments(const std::vector<std::string>& args, const std::set<std::string>& valued,
            const std::set<std::string>& flags, const std::set<std::string>& repeatable = {});

  bool ok() const { return mError.empty(); }
  const std::string& error() const { return mError; }
  bool has(const std::string& name) const { return mValues.count(name) || mFlags.count(name); }
  std::optional<std::string> value(const std::string& name) const;
  std::vector<std::string> values(const std::string& name) const;
  const std::vector<std::string>& positional() const { return mPositional; }

  // A whole number within [low, high] or nullopt (with `error()` explaining it).
  std::optional<long> number(const std::string& name, long low, long high);

private:
  std::map<std::string, std::vector<std::string>> mValues;
  std::set<std::string> mFlags;
  std::vector<std::string> mPositional;
  std::string mError;
};
