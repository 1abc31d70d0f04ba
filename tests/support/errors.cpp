#include "support/errors.h"

#include "host/libraries/controls.h"

std::ostream& Common::operator<<(std::ostream& out, const Error& error) {
  return out << Host::DescribeError(error);
}

namespace Testing {

std::vector<Common::ErrorCode> CodesOf(const Common::Error& error) {
  std::vector<Common::ErrorCode> codes;
  for (const auto* record = error.Head(); record; record = record->SubError) {
    codes.push_back(record->Code);
  }
  return codes;
}

Common::Error MakeError(Common::ErrorCode code, const char16_t* text) {
  return {code, text, Common::SourceFile("tests").At("MakeError", 1)};
}

}  // namespace Testing
