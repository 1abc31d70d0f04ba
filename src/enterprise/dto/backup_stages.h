#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/common/text.h"
#include "enterprise/dto/application_protection.h"
#include "enterprise/dto/data_object.h"
#include "enterprise/dto/exclusions_info.h"

// What the agent gives each backup stage, and what it gets back.
namespace AppAware {

// This and CommandResult are only declared, so that the agent knows their form.
class CommandMessage : public DataContracts::DataObject<CommandMessage> {
 public:
  using DataObject::DataObject;
  static constexpr char kTypeName[] = "AppAware::CommandMessage";
  using Keys = KeyList<           //
      Key<"ID", Common::String>,  //
      Key<"Parameters", DataContracts::AnyUnit>>;
};

class CommandResult : public DataContracts::DataObject<CommandResult> {
 public:
  using DataObject::DataObject;
  static constexpr char kTypeName[] = "AppAware::CommandResult";
  using Keys = KeyList<                                  //
      Key<"Output", DataContracts::AnyUnit>,             //
      Key<"InfoMessages", DataContracts::AnyContainer>,  //
      Key<"Warnings", DataContracts::AnyContainer>,      //
      Key<"Errors", DataContracts::AnyContainer>>;
};

class WriterMetadata : public DataContracts::DataObject<WriterMetadata> {
 public:
  using DataObject::DataObject;
  static constexpr char kTypeName[] = "AppAware::WriterMetadata";
  using Keys = KeyList<                //
      Key<"WriterID", std::uint32_t>,  //
      Key<"Meta", Por::Bytes>>;

  void SetWriterID(std::uint32_t id) { Set<"WriterID">(id); }
  void SetMeta(const Por::Bytes& meta) { Set<"Meta">(meta); }
};

// The parameters of the dismiss stage, and the base of the others.
class BackupStageParameters : public DataContracts::DataObject<BackupStageParameters> {
 public:
  using DataObject::DataObject;
  static constexpr char kTypeName[] = "AppAware::BackupStageParameters";
  using Keys = KeyList<                                            //
      Key<"ApplicationGroups", std::set<std::string>>,             //
      Key<"Exclusions", ConfigurationManagement::ExclusionsInfo>,  //
      Key<"ServerType", std::uint32_t>,                            //
      Key<"ApplicationOptions", Drel::Dto::ApplicationProtectionParameters>>;

  std::set<std::string> GetApplicationGroups() const { return Get<"ApplicationGroups">(); }
  ConfigurationManagement::ExclusionsInfo GetExclusions() const { return Get<"Exclusions">(); }
  bool HasServerType() const { return Has<"ServerType">(); }
  std::uint32_t GetServerType() const { return Get<"ServerType">(); }

  // A view into this object's tree.
  Drel::Dto::ApplicationProtectionParameters GetApplicationOptions() const {
    return Get<"ApplicationOptions">();
  }
};

class GatherMetadataStageParameters
    : public DataContracts::DataObject<GatherMetadataStageParameters, BackupStageParameters> {
 public:
  using DataObject::DataObject;
  static constexpr char kTypeName[] = "AppAware::GatherMetadataStageParameters";
  using Keys = KeyList<Key<"MetadataPath", Common::String>>;

  // The directory of the metadata archive.
  Common::String GetMetadataPath() const { return Get<"MetadataPath">(); }
};

class PrepareStageParameters
    : public DataContracts::DataObject<PrepareStageParameters, GatherMetadataStageParameters> {
 public:
  using DataObject::DataObject;
  static constexpr char kTypeName[] = "AppAware::PrepareStageParameters";
};

class AfterSnapshotStageParameters
    : public DataContracts::DataObject<AfterSnapshotStageParameters,
                                       GatherMetadataStageParameters> {
 public:
  using DataObject::DataObject;
  static constexpr char kTypeName[] = "AppAware::AfterSnapshotStageParameters";
  using Keys = KeyList<Key<"GatherVssMetadata", bool>>;

  bool HasGatherVssMetadata() const { return Has<"GatherVssMetadata">(); }
  bool GetGatherVssMetadata() const { return Get<"GatherVssMetadata">(); }
};

class CommitStageParameters
    : public DataContracts::DataObject<CommitStageParameters, BackupStageParameters> {
 public:
  using DataObject::DataObject;
  static constexpr char kTypeName[] = "AppAware::CommitStageParameters";
};

// The result of the dismiss stage, and the base of the others.
class BackupStageResult : public DataContracts::DataObject<BackupStageResult> {
 public:
  using DataObject::DataObject;
  static constexpr char kTypeName[] = "AppAware::BackupStageResult";
};

class PrepareStageResult : public DataContracts::DataObject<PrepareStageResult, BackupStageResult> {
 public:
  using DataObject::DataObject;
  static constexpr char kTypeName[] = "AppAware::PrepareStageResult";
  using Keys = KeyList<Key<"AdditionalContext", std::map<Common::String, Common::String>>>;

  void SetAdditionalContext(const std::map<Common::String, Common::String>& context) {
    Set<"AdditionalContext">(context);
  }
};

class AfterSnapshotStageResult
    : public DataContracts::DataObject<AfterSnapshotStageResult, BackupStageResult> {
 public:
  using DataObject::DataObject;
  static constexpr char kTypeName[] = "AppAware::AfterSnapshotStageResult";
  using Keys = KeyList<                   //
      Key<"BackupDocument", Por::Bytes>,  //
      Key<"WriterDocuments", std::vector<WriterMetadata>>>;

  void SetBackupDocument(const Por::Bytes& document) { Set<"BackupDocument">(document); }
  void SetWriterDocuments(const std::vector<WriterMetadata>& writers) {
    Set<"WriterDocuments">(writers);
  }
};

class CommitStageResult : public DataContracts::DataObject<CommitStageResult, BackupStageResult> {
 public:
  using DataObject::DataObject;
  static constexpr char kTypeName[] = "AppAware::CommitStageResult";
};

}  // namespace AppAware
