/*
 * Sorts a sub-command's argument list, in one pass, into flags, valued options and positional
 * words. Parsing stops at the first problem, whose message is kept in mError, so callers must
 * check ok() before reading results. Each option's values are kept in the order they were given.
 */
#include "cli/Arguments.h"

#include <charconv>

Arguments::Arguments(const std::vector<std::string>& args, const std::set<std::string>& valued,
                     const std::set<std::string>& flags, const std::set<std::string>& repeatable) {
  for (size_t i = 0; i < args.size(); ++i) {
    std::string arg = args[i];
    // "-o" is renamed only when "--output" is valued, so it takes the same value and repeat
    // checks.
    if (arg == "-o" && valued.count("--output"))
      arg = "--output";
    // Words that do not start with "-", and a lone "-", are positional.
    if (arg.size() < 2 || arg[0] != '-') {
      mPositional.push_back(arg);
      continue;
    }
    std::optional<std::string> inlineValue;
    // Only "--" options are split at "=": "--size=32" becomes "--size" with "32", while "-s=3"
    // stays whole.
    if (const size_t equals = arg.find('=');
        equals != std::string::npos && arg.rfind("--", 0) == 0) {
      inlineValue = arg.substr(equals + 1);
      arg = arg.substr(0, equals);
    }
    // A flag given with "=value" is not taken as a flag; unless it is also valued, it ends as an
    // unknown option.
    if (flags.count(arg) && !inlineValue) {
      mFlags.insert(arg);
    } else if (valued.count(arg)) {
      std::string v;
      if (inlineValue) {
        v = *inlineValue;
      } else if (i + 1 < args.size()) {
        // The next argument is taken as the value even if it starts with "-".
        v = args[++i];
      } else {
        mError = "option " + arg + " needs a value";
        return;
      }
      auto& slot = mValues[arg];
      if (!slot.empty() && !repeatable.count(arg)) {
        mError = "option " + arg + " is given more than once";
        return;
      }
      slot.push_back(v);
    } else {
      mError = "unknown option '" + arg + "'";
      return;
    }
  }
}

std::optional<std::string> Arguments::value(const std::string& name) const {
  const auto found = mValues.find(name);
  if (found == mValues.end() || found->second.empty())
    return std::nullopt;
  return found->second.front();
}

std::vector<std::string> Arguments::values(const std::string& name) const {
  const auto found = mValues.find(name);
  return found == mValues.end() ? std::vector<std::string>{} : found->second;
}

std::optional<long> Arguments::number(const std::string& name, long low, long high) {
  const auto text = value(name);
  if (!text)
    return std::nullopt;
  long n = 0;
  // from_chars rejects a leading "+" or spaces; the end-pointer check rejects trailing text such
  // as "12abc". The function is not const because a bad value sets mError.
  const auto result = std::from_chars(text->data(), text->data() + text->size(), n);
  if (result.ec != std::errc() || result.ptr != text->data() + text->size() || n < low ||
      n > high) {
    mError = name + " must be a whole number from " + std::to_string(low) + " to " +
             std::to_string(high) + ", not '" + *text + "'";
    return std::nullopt;
  }
  return n;
}
