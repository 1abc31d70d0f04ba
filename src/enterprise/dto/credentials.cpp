#include "enterprise/dto/credentials.h"

#include <memory>
#include <vector>

using Serialization::MetaInfoList;
using Serialization::Serializer;

namespace Common {

const MetaInfoList& Credentials::TypeMetaInfo() {
  return Serialization::TypeMetaInfo<"Common::Credentials">();
}

Serializer& SerializeCredentials(Serializer& serializer, const Credentials& credentials) {
  WriteItem(serializer, "UserName", credentials.UserName);
  WriteItem(serializer, "Password", credentials.Password);
  return serializer;
}

}  // namespace Common

namespace AccessManagement {

const MetaInfoList& Logon::TypeMetaInfo() {
  return Serialization::TypeMetaInfo<"AccessManagement::Logon">();
}

Serializer& SerializeLogon(Serializer& serializer, const Logon& logon) {
  return Common::SerializeCredentials(serializer, {logon.UserName, logon.Password});
}

}  // namespace AccessManagement

namespace Connectivity {
namespace {

MetaInfoList Obscured() {
  using Serialization::MetaInfoTrait;
  return std::make_shared<std::vector<MetaInfoTrait>>(
      1, MetaInfoTrait{Serialization::kObscuredTrait, Serialization::kNilValue, ""});
}

}  // namespace

const FieldMetaInfo& LogonFieldMetaInfo() {
  static const FieldMetaInfo fields{{"User", Obscured()}, {"Password", Obscured()}};
  return fields;
}

}  // namespace Connectivity
