#pragma once

#include "core/common/text.h"
#include "enterprise/dto/backup_options.h"
#include "enterprise/dto/data_object.h"

namespace Drel::Dto {

// What every protection plan says about how a machine is backed up.
class SpecificProtectionParameters
    : public DataContracts::DataObject<SpecificProtectionParameters> {
 public:
  using DataObject::DataObject;
  static constexpr char kTypeName[] = "Drel::Dto::SpecificProtectionParameters";
  using Keys = KeyList<                                   //
      Key<"BackupType", Common::String>,                  //
      Key<"DiskLevelOptions", DiskBackupOptions>,         //
      Key<"FileLevelOptions", FileBackupOptions>,         //
      Key<"InclusionRules", CentralizedProtectionRules>,  //
      Key<"CdpEnabled", bool>,                            //
      Key<"Meta", DataContracts::AnyContainer>>;
};

class FactoryConfigurationParameters
    : public DataContracts::DataObject<FactoryConfigurationParameters,
                                       SpecificProtectionParameters> {
 public:
  using DataObject::DataObject;
  static constexpr char kTypeName[] = "Drel::Dto::FactoryConfigurationParameters";
  using Keys = KeyList<Key<"IsFactoryConfiguration", bool>>;
};

}  // namespace Drel::Dto
