#pragma once

#include "core/common/error.h"
#include "core/common/text.h"
#include "enterprise/serialize/bytes.h"

namespace Serialization {

namespace Errors {
inline constexpr Common::ErrorCode BadSetting = 0x00FA0022;
}

// Keeps a text from standing in the clear inside serialized data.
//
// This hides a text from a casual look and does not protect a secret: one text always gives the
// same result, and nothing detects a changed one.
class Obscurer {
 public:
  virtual ~Obscurer() = default;

  virtual Common::String Obscure(const Common::String& text) const = 0;
  // Malformed input gives an empty text.
  virtual Common::String Unobscure(const Common::String& obscured) const = 0;

  // The result is as long as the input.
  virtual Bytes EncryptBytes(const Bytes& bytes) const = 0;
  virtual Bytes DecryptBytes(const Bytes& bytes) const = 0;
};

// The obscurer of the process, for any thread. It takes two settings from the environment, which
// must be the same wherever its texts are written and read:
//
//   TARVOLIN_OBSCURER_KEY  16 letters and digits
//   TARVOLIN_OBSCURER_IV   16 hexadecimal digits
//
// An operation that has something to encrypt or decrypt throws Errors::BadSetting while one of them
// is missing or malformed.
const Obscurer& GetObscurer();

}  // namespace Serialization
