#pragma once

#include <map>
#include <string>
#include <vector>

#include "core/common/text.h"
#include "enterprise/dto/credentials.h"
#include "enterprise/dto/data_object.h"
#include "enterprise/dto/protection_parameters.h"

// What a protection plan says about applications. Keys without an accessor travel unchanged to the
// plug-ins.
namespace Drel::Dto {

class MsSqlProtectionParameters : public DataContracts::DataObject<MsSqlProtectionParameters> {
 public:
  using DataObject::DataObject;
  static constexpr char kTypeName[] = "Drel::Dto::MsSqlProtectionParameters";
  using Keys = KeyList<           //
      Key<"TruncateLogs", bool>,  //
      Key<"SqlAuthentication", AccessManagement::Logon>>;
};

class GuestSystemCredentials : public DataContracts::DataObject<GuestSystemCredentials> {
 public:
  using DataObject::DataObject;
  static constexpr char kTypeName[] = "Drel::Dto::GuestSystemCredentials";
  using Keys = KeyList<                        //
      Key<"SourceMachineID", Common::String>,  //
      Key<"Credentials", AccessManagement::Logon>>;
};

// The base of each application's own options.
class SpecificApplicationOptions : public DataContracts::DataObject<SpecificApplicationOptions> {
 public:
  using DataObject::DataObject;
  static constexpr char kTypeName[] = "Drel::Dto::SpecificApplicationOptions";
};

// The options for one plug-in.
class ApplicationOptions : public DataContracts::DataObject<ApplicationOptions> {
 public:
  using DataObject::DataObject;
  static constexpr char kTypeName[] = "Drel::Dto::ApplicationOptions";
  using Keys = KeyList<                                 //
      Key<"Credentials", DataContracts::AnyContainer>,  //
      Key<"Specific", SpecificApplicationOptions>,      //
      Key<"MachineSpecific", DataContracts::AnyContainer>>;
};

class ApplicationProtectionParameters
    : public DataContracts::DataObject<ApplicationProtectionParameters,
                                       SpecificProtectionParameters> {
 public:
  using DataObject::DataObject;
  static constexpr char kTypeName[] = "Drel::Dto::ApplicationProtectionParameters";
  using Keys = KeyList<                                             //
      Key<"Applications", std::vector<std::string>>,                //
      Key<"MsSqlOptions", MsSqlProtectionParameters>,               //
      Key<"IgnoreApplicationBackupErrors", bool>,                   //
      Key<"GuestSystemsCredentials", DataContracts::AnyContainer>,  //
      Key<"ApplicationOptions", std::map<std::string, ApplicationOptions>>>;

  // The names of the plug-ins that take part.
  std::vector<std::string> GetApplications() const { return Get<"Applications">(); }

  // By plug-in name. The objects are copies; one that was stored empty has no branch.
  std::map<std::string, ApplicationOptions> GetApplicationOptions() const {
    return Get<"ApplicationOptions">();
  }
  bool HasApplicationOptions() const { return Has<"ApplicationOptions">(); }
};

}  // namespace Drel::Dto
