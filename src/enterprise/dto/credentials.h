#pragma once

#include <cstdint>
#include <map>
#include <string_view>

#include "core/common/text.h"
#include "enterprise/serialize/codec.h"
#include "enterprise/serialize/meta_info.h"
#include "enterprise/serialize/serializer.h"

// A user name and a password, in the forms that the agent knows. A writer puts the members into the
// item that its caller has begun.

namespace Common {

struct Credentials {
  static const Serialization::MetaInfoList& TypeMetaInfo();

  String UserName;
  String Password;
};

Serialization::Serializer& SerializeCredentials(Serialization::Serializer& serializer,
                                                const Credentials& credentials);

}  // namespace Common

namespace AccessManagement {

struct Logon {
  static constexpr std::uint64_t kClassVersion = 1;
  static const Serialization::MetaInfoList& TypeMetaInfo();

  Common::String UserName;
  Common::String Password;
};

Serialization::Serializer& SerializeLogon(Serialization::Serializer& serializer,
                                          const Logon& logon);

}  // namespace AccessManagement

namespace Connectivity {

// By field name, what a writer of a Connectivity::Logon passes as that field's MemberMetaInfo.
using FieldMetaInfo = std::map<std::string_view, Serialization::MetaInfoList>;
const FieldMetaInfo& LogonFieldMetaInfo();

}  // namespace Connectivity

template <>
struct Serialization::Codec<AccessManagement::Logon>
    : RecordCodec<AccessManagement::Logon, AccessManagement::SerializeLogon> {};
